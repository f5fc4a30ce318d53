#pragma once

#include "core/Bytes.h"
#include "core/Date.h"
#include "core/Error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace core {

// The application's folders and the file operations the client needs.
//
// The app home is chosen once at start (the launcher passes one, tests use a
// fresh temporary folder) and holds Documents, Library, Library/Preferences,
// Library/Caches and tmp, as the phone lays out an application sandbox. The
// bundle is the project's resources/ folder.
//
// Every operation reports failure by its result and, where asked, an Error in
// the "NSPOSIXErrorDomain" with the errno value as code; nothing throws.
class FileSystem final {
public:
    static constexpr const char* kErrorDomain = "NSPOSIXErrorDomain";
    // Mode of files made by writeAtomically when the target does not exist
    // yet. The home folder itself is private to the owner (0700).
    static constexpr unsigned kDefaultFilePermissions = 0644;

    // Chooses the app home and creates its folders. Until a home is chosen,
    // $LIRVO_HOME is used, else ~/.local/share/lirvo.
    static void setHome(std::string path);
    static std::string home();
    static std::string documentsDirectory();
    static std::string libraryDirectory();
    static std::string preferencesDirectory();
    static std::string cachesDirectory();
    static std::string tmpDirectory();

    // The bundle's resource folder: the project's resources/ unless overridden
    // (an empty path restores the default).
    static std::string bundleDirectory();
    static void setBundleDirectory(std::string path);

    // Writes to a temporary file beside the target, flushes it to disk and
    // renames it over the target: a reader sees the old bytes or the new ones,
    // never a half-written file. An existing target keeps its permissions; a
    // new one gets kDefaultFilePermissions. The parent folder must exist.
    static bool writeAtomically(const std::string& path, const Bytes& data, Error* error = nullptr);
    // The same with the permissions given, set before the bytes become visible
    // under the target name (for files that hold secrets: 0600).
    static bool writeAtomically(const std::string& path, const Bytes& data, unsigned permissions,
                                Error* error);
    static std::optional<Bytes> readFile(const std::string& path, Error* error = nullptr);

    // Symbolic links are followed, as when opening the path.
    static bool exists(const std::string& path);
    static bool isDirectory(const std::string& path);
    static std::optional<std::uint64_t> fileSize(const std::string& path);
    static std::optional<Date> modificationDate(const std::string& path);
    static bool setModificationDate(const std::string& path, Date date, Error* error = nullptr);
    static bool setPermissions(const std::string& path, unsigned permissions, Error* error = nullptr);

    // Removes a file, or a folder with everything in it. A missing item is an
    // error (ENOENT), so a caller that does not care checks exists() first.
    static bool removeItem(const std::string& path, Error* error = nullptr);
    // Moves a file or folder; fails (EEXIST) when the destination exists.
    // Works across file systems by copying and removing the source.
    static bool moveItem(const std::string& from, const std::string& to, Error* error = nullptr);
    // Creates the folder and any missing parents; an existing folder is fine.
    static bool createDirectories(const std::string& path, Error* error = nullptr);
    // Names of the items directly in a folder (hidden ones included), sorted.
    static std::optional<std::vector<std::string>> contentsOfDirectory(const std::string& path,
                                                                       Error* error = nullptr);
    // Paths relative to the folder of every item below it, at any depth, sorted.
    static std::optional<std::vector<std::string>> subpathsOfDirectory(const std::string& path,
                                                                       Error* error = nullptr);

    // A path in tmpDirectory() whose last component starts with the prefix and
    // ends with 32 random hexadecimal digits; nothing exists there yet. The
    // file is not created.
    static std::string uniqueTemporaryPath(const std::string& prefix = "");
};

} // namespace core
