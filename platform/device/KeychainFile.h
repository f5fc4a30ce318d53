#pragma once

#include "device/Keychain.h"

#include <string>
#include <vector>

namespace device {

// The on-disk form of a keychain: a binary property list in one file that
// only its owner can read. Writes replace the file atomically, so a failed
// write leaves the previous file whole.
class KeychainFile final {
public:
    explicit KeychainFile(std::string path)
        : m_path(std::move(path)) {}

    const std::string& path() const { return m_path; }

    // Reads every item. A missing file is an empty keychain. kDecodeError when
    // the file is damaged, kIOError when it cannot be read; the file is left
    // as it is either way. A file that others could read is narrowed to 0600.
    Keychain::Status load(std::vector<KeychainItem>* items) const;
    // Writes every item to a new file of mode 0600 next to the old one, then
    // renames it over. kIOError when any step fails.
    Keychain::Status save(const std::vector<KeychainItem>& items) const;

private:
    std::string m_path;
};

} // namespace device
