#pragma once

#include "device/Keychain.h"

#include <string>
#include <vector>

namespace device {

// The on-disk form of a keychain: a binary property list in one file that
// only its owner can read, in a folder of its own ("Keychains") that only its
// owner can enter. Writes replace the file atomically, so a failed write
// leaves the previous file whole.
class KeychainFile final {
public:
    explicit KeychainFile(std::string path)
        : m_path(std::move(path)) {}

    const std::string& path() const { return m_path; }

    // Reads every item. A missing file is an empty keychain. kDecodeError when
    // the file is damaged, kIOError when it cannot be read; the file is left
    // as it is either way. A file that others could read is narrowed to 0600,
    // and its folder to 0700.
    Keychain::Status load(std::vector<KeychainItem>* items) const;
    // Writes every item to a new file of mode 0600 next to the old one, then
    // renames it over; the folder is made, or narrowed, to 0700. kIOError
    // when any step fails.
    Keychain::Status save(const std::vector<KeychainItem>& items) const;

    // Creates the file a save writes before it renames it over the keychain:
    // next to it, mode 0600, close-on-exec. The open descriptor (the caller
    // closes it and removes the file), or -1; the path goes to `temporaryPath`.
    int openTemporary(std::string* temporaryPath) const;

private:
    // Takes group and other access off the keychain's folder (when it is ours).
    void narrowFolder() const;

    std::string m_path;
};

} // namespace device
