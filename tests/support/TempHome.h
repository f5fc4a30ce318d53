#pragma once

#include "support/TempDir.h"

#include <string>

namespace support {

// A fresh app home (Documents, Library, Library/Preferences, Library/Caches,
// tmp) in a temporary folder, installed as the FileSystem home while it lives.
// The shared user defaults are dropped on both ends, so they belong to this home.
class TempHome final {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& path() const { return m_dir.path(); }

private:
    TempDir m_dir;
};

} // namespace support
