#pragma once

#include "core/Value.h"

#include <string>

namespace core {

// Deployment values: API hosts with their scheme, keys and salts kept out of
// code, and the like. They are read from Settings.plist in the bundle folder
// (a dictionary); the launcher and tests override single values in code. A
// caller passes the documented value as the fallback, so a missing file or key
// keeps the documented behaviour.
class Settings final {
public:
    // The text of the value (numbers as their description); the fallback when
    // the key has no value.
    static std::string string(const std::string& key, const std::string& fallback = "");
    // The value (the caller's own copy), or null.
    static Value value(const std::string& key);
    // Wins over the file until cleared. A null override hides the file's value.
    static void setOverride(const std::string& key, Value value);
    // The file's value (or none) again for this key.
    static void clearOverride(const std::string& key);
    static void clearOverrides();
    // Reads Settings.plist again on next use (it is also read again whenever
    // the bundle folder changes).
    static void reload();
};

} // namespace core
