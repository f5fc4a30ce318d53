#pragma once

#include "core/Value.h"

#include <string>

namespace core {

// The text of a value that may be missing: "" for null (never "(null)"), else
// its stringValue() (a string as it is, anything else by its description).
// Replies, records and settings are read this way wherever a missing entry
// reads as empty text.
inline std::string textOrEmpty(const Value& value) {
    return value.isNull() ? std::string() : value.stringValue();
}

} // namespace core
