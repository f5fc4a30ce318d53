/*
 * Keeps the app's home and bundle folders and wraps the POSIX and std::filesystem calls that work
 * on files. The folder paths are shared by all threads behind one lock; home() settles on a
 * default and creates its subfolders on first use unless setHome() came earlier. Failures come
 * back as false or nullopt, with the errno value and a message in the optional Error. Writes go to
 * a temporary file that is renamed over the target, so a reader finds the old content or the new.
 */
#include "core/FileSystem.h"

#include "core/Hex.h"
#include "core/Log.h"
#include "core/Posix.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <random>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace core {

namespace {

constexpr unsigned kHomePermissions = 0700; // the sandbox belongs to the app alone
constexpr std::size_t kReadChunkBytes = 64 * 1024;

// Both strings are read and written with `lock` held; callers receive copies.
struct Folders {
    std::mutex lock;
    std::string home;           // empty until chosen or first asked for
    std::string bundleOverride; // empty: the project's resources/ folder
};

Folders& folders() {
    // Never destroyed: another thread can still use it while the process exits.
    static Folders& instance = *new Folders();
    return instance;
}

// A variable that is set but empty counts as unset. The last fallback is relative, so it depends
// on the working directory.
std::string defaultHome() {
    if (const char* fromEnvironment = std::getenv("LIRVO_HOME"); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    if (const char* userHome = std::getenv("HOME"); userHome && *userHome)
        return std::string(userHome) + "/.local/share/lirvo";
    return "lirvo-home";
}

void createLayout(const std::string& home) {
    std::error_code ec;
    for (const char* sub : {"Documents", "Library/Preferences", "Library/Caches", "tmp"})
        fs::create_directories(fs::path(home) / sub, ec);
    if (ec)
        Log::line("FileSystem: cannot create the app folders under " + home + ": " + ec.message());
    ::chmod(home.c_str(), kHomePermissions);
}

// Always returns false, so a caller can report and leave in one statement. An Error that is reused
// loses its former userInfo.
bool fail(Error* error, int code, const std::string& what) {
    if (error) {
        error->domain = FileSystem::kErrorDomain;
        error->code = code;
        error->message = what + ": " + std::strerror(code);
        error->userInfo = Value();
    }
    return false;
}

// Falls back to EIO so that a reported failure never carries the code 0.
bool failWith(Error* error, const std::error_code& ec, const std::string& what) {
    return fail(error, ec.value() != 0 ? ec.value() : EIO, what);
}

// "/a/b.txt" gives "/a"; a bare "b.txt" gives ".", so that appending "/" and a name doesn't lead
// to the root folder.
std::string parentOf(const std::string& path) {
    std::string parent = fs::path(path).parent_path().string();
    return parent.empty() ? "." : parent;
}

// Without `permissions`, an existing file keeps its mode and a new one gets the default. Each
// failure before the rename removes the temporary file and leaves the target untouched.
bool writeAtomicallyWithMode(const std::string& path, const Bytes& data, std::optional<unsigned> permissions,
                             Error* error) {
    if (path.empty())
        return fail(error, ENOENT, "write to an empty path");
    unsigned mode = permissions.value_or(FileSystem::kDefaultFilePermissions);
    struct stat existing {};
    if (!permissions && ::stat(path.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            return fail(error, EISDIR, "write " + path);
        // Drops the file type bits and keeps the permission bits: 0100644 becomes 0644.
        mode = existing.st_mode & 07777;
    }

    // The temporary file sits in the target's folder so that the rename never
    // crosses file systems; its name starts with a dot so listings skip it.
    std::string temporary = parentOf(path) + "/." + fs::path(path).filename().string() + ".XXXXXX";
    // Replaces the six X characters in place, so `temporary` holds the real name from here on.
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(error, errno, "create a temporary file for " + path);

    // Saves errno first, because close() and unlink() may overwrite it before the message is
    // built.
    auto abandon = [&](const std::string& step) {
        int code = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return fail(error, code, step + " " + path);
    };
    // mkostemp() creates the file with mode 0600. Setting the mode on the descriptor is not
    // subject to the umask, and doing it before the rename means the target never appears with the
    // wrong mode.
    if (::fchmod(fd, mode) != 0)
        return abandon("set permissions of");
    if (!Posix::writeAll(fd, data))
        return abandon("write");
    // Must come before the rename; otherwise a crash could leave the new name pointing at content
    // that never reached the disk.
    if (::fsync(fd) != 0)
        return abandon("flush");
    // Doesn't go through abandon(), which would close the descriptor a second time.
    if (::close(fd) != 0) {
        int code = errno;
        ::unlink(temporary.c_str());
        return fail(error, code, "close " + path);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        int code = errno;
        ::unlink(temporary.c_str());
        return fail(error, code, "rename into " + path);
    }
    // Make the rename itself durable; a failure here leaves a complete file.
    int folder = ::open(parentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

// Directory order is unspecified, so listings are put in byte order, where "B" comes before "a".
std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// Strips trailing slashes, "/data/app//" becoming "/data/app", but keeps a lone "/". The folders
// are created before the new path is published to other threads.
void FileSystem::setHome(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    createLayout(path);
    std::lock_guard guard(folders().lock);
    folders().home = std::move(path);
}

// The folders are created with the lock held, so no thread gets the default path before that was
// attempted. The mutex isn't recursive: nothing called from here may ask for home() again.
std::string FileSystem::home() {
    Folders& state = folders();
    std::lock_guard guard(state.lock);
    if (state.home.empty()) {
        state.home = defaultHome();
        createLayout(state.home);
    }
    return state.home;
}

std::string FileSystem::documentsDirectory() {
    return home() + "/Documents";
}
std::string FileSystem::libraryDirectory() {
    return home() + "/Library";
}
std::string FileSystem::preferencesDirectory() {
    return home() + "/Library/Preferences";
}
std::string FileSystem::cachesDirectory() {
    return home() + "/Library/Caches";
}
std::string FileSystem::tmpDirectory() {
    return home() + "/tmp";
}

// An override wins, then the source folder fixed at build time, then a path relative to the
// working directory.
std::string FileSystem::bundleDirectory() {
    std::lock_guard guard(folders().lock);
    if (!folders().bundleOverride.empty())
        return folders().bundleOverride;
#ifdef LIRVO_SOURCE_DIR
    // One literal: gcc 12 takes building this string at run time, once the precompiled
    // standard headers come first, for a write past it (-Warray-bounds).
    return LIRVO_SOURCE_DIR "/resources";
#else
    return "resources";
#endif
}

// An empty path brings back the default folder.
void FileSystem::setBundleDirectory(std::string path) {
    std::lock_guard guard(folders().lock);
    folders().bundleOverride = std::move(path);
}

bool FileSystem::writeAtomically(const std::string& path, const Bytes& data, Error* error) {
    return writeAtomicallyWithMode(path, data, std::nullopt, error);
}

bool FileSystem::writeAtomically(const std::string& path, const Bytes& data, unsigned permissions,
                                 Error* error) {
    // Passing a mode, even 0, overrides that of an existing file; bits above 07777 are dropped.
    return writeAtomicallyWithMode(path, data, permissions & 07777, error);
}

std::optional<Bytes> FileSystem::readFile(const std::string& path, Error* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fail(error, errno, "open " + path);
        return std::nullopt;
    }
    // A regular file is read straight into a buffer of its size, plus one byte
    // that the read ending at its end leaves unused. The size is only a hint (the
    // file may change as it is read): past it, and for anything else (a pipe, a
    // file of the system's that says 0), the buffer grows a chunk at a time.
    struct stat info {};
    std::size_t expected = 0;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        expected = static_cast<std::size_t>(info.st_size);
    // For a file of 100 bytes the buffer has 101: the first read fills 100, and the second has one
    // byte to offer and returns 0, which ends the loop without growing.
    Bytes bytes(expected + 1);
    std::size_t filled = 0;
    for (;;) {
        // A read into no space would return 0 and look like the end of the file. A pipe starts
        // with one byte and grows to 65537.
        if (filled == bytes.size())
            bytes.resize(filled + kReadChunkBytes);
        const ssize_t n = Posix::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n == 0)
            break;
        if (n < 0) {
            // Kept before close() can change errno.
            int code = errno;
            ::close(fd);
            fail(error, code, "read " + path);
            return std::nullopt;
        }
        filled += static_cast<std::size_t>(n);
    }
    bytes.resize(filled);
    ::close(fd);
    return bytes;
}

// Follows symbolic links, so a link whose target is gone doesn't exist here, although removeItem()
// and moveItem() still find it.
bool FileSystem::exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool FileSystem::isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<std::uint64_t> FileSystem::fileSize(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

std::optional<Date> FileSystem::modificationDate(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    // Joins both parts into one number: 5 s and 250000000 ns give 5.25. A double can't hold every
    // nanosecond of a present-day time.
    return Date(static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) / 1e9);
}

bool FileSystem::setModificationDate(const std::string& path, Date date, Error* error) {
    // Rounding down keeps the nanoseconds from being negative for dates before 1970: -1.25 becomes
    // -2 s and 750000000 ns.
    double seconds = std::floor(date.timeIntervalSince1970());
    long nanoseconds = std::lround((date.timeIntervalSince1970() - seconds) * 1e9);
    // Rounding can reach a full second, as 0.9999999999 does, and utimensat() rejects that many
    // nanoseconds, so it is carried over.
    if (nanoseconds >= 1000000000L) {
        seconds += 1;
        nanoseconds -= 1000000000L;
    }
    struct timespec times[2]{};
    times[0].tv_nsec = UTIME_OMIT; // leave the access time alone
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = nanoseconds;
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        return fail(error, errno, "set the modification date of " + path);
    return true;
}

bool FileSystem::setPermissions(const std::string& path, unsigned permissions, Error* error) {
    if (::chmod(path.c_str(), permissions & 07777) != 0)
        return fail(error, errno, "set permissions of " + path);
    return true;
}

bool FileSystem::removeItem(const std::string& path, Error* error) {
    std::error_code ec;
    // Looks at the item itself, so a dangling link can be removed. The test is needed because
    // remove_all() treats a missing path as success.
    if (!fs::exists(fs::symlink_status(path, ec)))
        return fail(error, ENOENT, "remove " + path);
    fs::remove_all(path, ec);
    if (ec)
        return failWith(error, ec, "remove " + path);
    return true;
}

bool FileSystem::moveItem(const std::string& from, const std::string& to, Error* error) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(from, ec)))
        return fail(error, ENOENT, "move " + from);
    // Refused up front, since a rename would silently replace an existing file.
    if (fs::exists(fs::symlink_status(to, ec)))
        return fail(error, EEXIST, "move " + from + " to " + to);
    fs::rename(from, to, ec);
    if (!ec)
        return true;
    // A rename can't cross file systems; that one failure is answered by copying and then removing
    // the source, the others are reported.
    if (ec != std::errc::cross_device_link)
        return failWith(error, ec, "move " + from + " to " + to);
    // Links are copied as links instead of pulling in what they point to.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        // A separate code, so cleaning up doesn't overwrite the reason the copy failed.
        std::error_code ignored;
        fs::remove_all(to, ignored); // no half copy left behind
        return failWith(error, ec, "copy " + from + " to " + to);
    }
    // The source goes only after a complete copy. If removing it fails, the copy stays at `to` and
    // the call reports failure.
    fs::remove_all(from, ec);
    if (ec)
        return failWith(error, ec, "remove " + from + " after copying it");
    return true;
}

bool FileSystem::createDirectories(const std::string& path, Error* error) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec)
        return failWith(error, ec, "create folder " + path);
    // Makes sure that success means a directory stands at the path.
    if (!isDirectory(path))
        return fail(error, ENOTDIR, "create folder " + path);
    return true;
}

// Returns bare names, not full paths; subfolders and names beginning with a dot are included, "."
// and ".." are not.
std::optional<std::vector<std::string>> FileSystem::contentsOfDirectory(const std::string& path,
                                                                        Error* error) {
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    if (ec) {
        failWith(error, ec, "list " + path);
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        names.push_back(it->path().filename().string());
    }
    // A failed increment can also end the loop by turning the iterator into the end iterator, so
    // this test is what tells a broken listing from a complete one.
    if (ec) {
        failWith(error, ec, "list " + path);
        return std::nullopt;
    }
    return sorted(std::move(names));
}

// Lists folders as well as their contents, as "a" and "a/b.txt", and doesn't descend into linked
// folders.
std::optional<std::vector<std::string>> FileSystem::subpathsOfDirectory(const std::string& path,
                                                                        Error* error) {
    std::error_code ec;
    fs::recursive_directory_iterator it(path, ec);
    if (ec) {
        failWith(error, ec, "list " + path);
        return std::nullopt;
    }
    std::vector<std::string> paths;
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        // Lexical, so a symbolic link is listed where it lies, never as the path it points to.
        paths.push_back(it->path().lexically_relative(path).string());
    }
    if (ec) {
        failWith(error, ec, "list " + path);
        return std::nullopt;
    }
    return sorted(std::move(paths));
}

// Puts 16 random bytes in hexadecimal behind the prefix and draws again if the path is taken.
// Nothing is created there; that is left to the caller.
std::string FileSystem::uniqueTemporaryPath(const std::string& prefix) {
    for (;;) {
        std::array<std::uint8_t, 16> random{};
        std::size_t filled = 0;
        while (filled < random.size()) {
            // May deliver fewer bytes than asked for, so the loop continues from `filled`; an
            // interrupted call is repeated.
            ssize_t n = ::getrandom(random.data() + filled, random.size() - filled, 0);
            if (n > 0) {
                filled += static_cast<std::size_t>(n);
            } else if (n < 0 && errno != EINTR) {
                // For other failures the standard generator supplies the bytes still needed, which
                // also ends the loop.
                std::random_device device;
                for (; filled < random.size(); ++filled)
                    random[filled] = static_cast<std::uint8_t>(device());
            }
        }
        std::string name = prefix + Hex::text(random.data(), random.size());
        std::string path = tmpDirectory() + "/" + name;
        if (!exists(path))
            return path;
    }
}

} // namespace core
