#pragma once

#include <stdexcept>
#include <string>

namespace lirvo {

// Raised by DownloadCache when its folders cannot be made or emptied: the
// cache cannot keep anything there, and the caller decides what to do about
// it. The lock of the cache is released before any of these leaves it.
class DownloadCacheException : public std::runtime_error {
public:
    const char* name() const { return m_name; }
    const char* reason() const { return what(); }

protected:
    DownloadCacheException(const char* name, const std::string& reason)
        : std::runtime_error(reason)
        , m_name(name) {}

private:
    const char* m_name; // a literal
};

// A file (not a folder) stands where a folder of the cache belongs.
class FileExistsAtCachePath final : public DownloadCacheException {
public:
    static constexpr const char* kName = "FileExistsAtCachePath";
    explicit FileExistsAtCachePath(const std::string& path)
        : DownloadCacheException(kName, "Cannot create a directory for the cache at '" + path +
                                            "', because a file already exists") {}
};

class FailedToCreateCacheDirectory final : public DownloadCacheException {
public:
    static constexpr const char* kName = "FailedToCreateCacheDirectory";
    explicit FailedToCreateCacheDirectory(const std::string& path)
        : DownloadCacheException(kName, "Failed to create a directory for the cache at '" + path + "'") {}
};

class FailedToTraverseCacheDirectory final : public DownloadCacheException {
public:
    static constexpr const char* kName = "FailedToTraverseCacheDirectory";
    explicit FailedToTraverseCacheDirectory(const std::string& path)
        : DownloadCacheException(kName, "Listing cache directory failed at path '" + path + "'") {}
};

class FailedToRemoveCacheFile final : public DownloadCacheException {
public:
    static constexpr const char* kName = "FailedToRemoveCacheFile";
    explicit FailedToRemoveCacheFile(const std::string& path)
        : DownloadCacheException(kName, "Failed to remove cached data at path '" + path + "'") {}
};

} // namespace lirvo
