#pragma once

#include "core/Value.h"

#include <string>
#include <string_view>

namespace core {

// The text of a value that may be missing: "" for null (never "(null)"), else
// its stringValue() (a string as it is, anything else by its description).
// Replies, records and settings are read this way wherever a missing entry
// reads as empty text.
inline std::string textOrEmpty(const Value& value) {
    // lint allows null-to-text: the helper itself
    return value.isNull() ? std::string() : value.stringValue();
}

// The text of a value followed by `suffix` (a unit, a word: "4.5" and "分"),
// or "" for a missing value: a missing score shows nothing, never a bare "分".
inline std::string textOrEmptyWithSuffix(const Value& value, std::string_view suffix) {
    // lint allows null-to-text: the helper itself
    return value.isNull() ? std::string() : value.stringValue() + std::string(suffix);
}

} // namespace core
