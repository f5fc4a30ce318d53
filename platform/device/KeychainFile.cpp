/*
 * Turns the keychain's item list into a binary property list and back. load tightens the
 * permissions of file and folder, parses the content and hands items over only when every entry is
 * well formed. save builds the whole list in memory, writes it to a temporary file beside the
 * target and renames that over the old one as its last step. Nothing here locks; Keychain makes
 * its calls while holding its own mutex.
 */
#include "device/KeychainFile.h"

#include "core/Log.h"
#include "core/Posix.h"
#include "core/PropertyList.h"
#include "core/Value.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace device {

namespace {

constexpr mode_t kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;
constexpr std::int64_t kFormatVersion = 1;

// Reads one item of the file; false when the entry is not a well-formed item.
bool readItem(const core::Value& entry, KeychainItem* item) {
    if (!entry.isDictionary() || !entry["service"].isString() || !entry["account"].isString() ||
        !entry["label"].isString())
        return false;
    item->service = entry["service"].asString();
    item->account = entry["account"].asString();
    item->label = entry["label"].asString();
    // Null data is an item without a value, for which save writes no "data" key. A value of
    // another type makes the entry malformed.
    const core::Value& data = entry["data"];
    if (data.isData())
        item->data = data.asData();
    else if (!data.isNull())
        return false;
    return true;
}

} // namespace

int KeychainFile::openTemporary(std::string* temporaryPath) const {
    // Created with mode 0600, so the secrets are never readable by others,
    // not even for the moment before the rename; close-on-exec, so a program
    // the process starts meanwhile never inherits the descriptor.
    std::string temporary = m_path + ".XXXXXX";
    // mkostemp overwrites the X's in place, hence the writable buffer. The file lies in the
    // keychain's own folder because rename cannot cross file systems.
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd >= 0)
        *temporaryPath = std::move(temporary);
    return fd;
}

void KeychainFile::narrowFolder() const {
    const std::string folder = std::filesystem::path(m_path).parent_path().string();
    // A bare file name such as "keychain.plist" has no parent part, so no folder is touched.
    if (folder.empty())
        return;
    // The mask 077 picks out the group and other bits: 0755 & 077 is 055, so the folder is
    // narrowed, while 0700 gives 0.
    struct stat info {};
    // Only a folder of our own that others may enter or list; a folder the
    // keychain shares with nobody stays as it is.
    if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
        (info.st_mode & 077) != 0)
        ::chmod(folder.c_str(), kFolderMode);
}

Keychain::Status KeychainFile::load(std::vector<KeychainItem>* items) const {
    // Emptied up front, so a failing load never leaves earlier items in the caller's list.
    items->clear();
    int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only a missing file or folder means an empty keychain. Treating a refused open the same
        // way would let the next save replace items that were never read.
        if (errno == ENOENT || errno == ENOTDIR)
            return Keychain::kSuccess;
        core::Log::line("keychain: cannot open " + m_path);
        return Keychain::kIOError;
    }
    // Works on the open descriptor, so the file being narrowed is the one being read. Mode 0644
    // leaves 044 under the mask and becomes 0600.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && (info.st_mode & 077) != 0)
        ::fchmod(fd, kFileMode);
    narrowFolder();
    std::optional<core::Bytes> bytes = core::Posix::readAll(fd);
    ::close(fd);
    if (!bytes) {
        core::Log::line("keychain: cannot read " + m_path);
        return Keychain::kIOError;
    }

    core::Value root = core::PropertyList::parse(*bytes);
    bool wellFormed = root.isDictionary() && root["items"].isArray();
    // Entries gather in a separate list: if the third of five is malformed, the first two are not
    // passed on as if they were the whole keychain.
    std::vector<KeychainItem> loaded;
    if (wellFormed) {
        for (const core::Value& entry : root["items"].items()) {
            KeychainItem item;
            if (!readItem(entry, &item)) {
                wellFormed = false;
                break;
            }
            loaded.push_back(std::move(item));
        }
    }
    if (!wellFormed) {
        core::Log::line("keychain: " + m_path +
                        " is damaged; it is left as it is and the keychain is unavailable");
        return Keychain::kDecodeError;
    }
    *items = std::move(loaded);
    return Keychain::kSuccess;
}

Keychain::Status KeychainFile::save(const std::vector<KeychainItem>& items) const {
    core::Value list = core::Value::array();
    for (const KeychainItem& item : items) {
        core::Value entry = core::Value::dictionary(
            {{"service", item.service}, {"account", item.account}, {"label", item.label}});
        if (item.data)
            entry.set("data", core::Value(*item.data));
        list.append(std::move(entry));
    }
    core::Value root = core::Value::dictionary({{"version", kFormatVersion}, {"items", list}});
    std::optional<core::Bytes> bytes =
        core::PropertyList::serialize(root, core::PropertyList::Format::Binary);
    if (!bytes)
        return Keychain::kIOError;

    std::filesystem::path target(m_path);
    std::error_code error;
    std::filesystem::path folder = target.parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
        std::filesystem::create_directories(folder, error);
        if (error) {
            core::Log::line("keychain: cannot create " + folder.string());
            return Keychain::kIOError;
        }
    }
    // Runs after the folder is created, since create_directories does not set the mode to 0700
    // itself.
    narrowFolder();

    std::string temporary;
    int fd = openTemporary(&temporary);
    if (fd < 0) {
        core::Log::line("keychain: cannot write next to " + m_path);
        return Keychain::kIOError;
    }
    // The chain stops at the first failure. fsync comes before the rename so that the new content
    // is on disk before it takes the old file's place.
    bool written = ::fchmod(fd, kFileMode) == 0 && core::Posix::writeAll(fd, *bytes) && ::fsync(fd) == 0;
    // close stands on the left so that it runs even when writing failed; its own error counts as a
    // failed write too.
    written = (::close(fd) == 0) && written;
    // A file not fully written is never renamed; it is unlinked and the previous keychain stays in
    // place.
    if (!written || ::rename(temporary.c_str(), m_path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        core::Log::line("keychain: cannot write " + m_path);
        return Keychain::kIOError;
    }
    return Keychain::kSuccess;
}

} // namespace device
