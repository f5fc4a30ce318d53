#pragma once

#include "core/Value.h"

#include <string_view>

namespace lirvo {

// Reply values as the search, detail and order services keep them in their
// items (null for a key the reply did not have), and the callers' inputs.
// The "isok" verdicts are ReplyFields'.
class ReplyValues final {
public:
    ReplyValues() = delete;

    // The value as text: strings as they are, numbers and anything else by
    // their description; null stays null (the field was not in the reply).
    static core::Value text(const core::Value& value);
    // The text under `key` of a dictionary; null when absent.
    static core::Value text(const core::Value& object, std::string_view key);
    // The value under `key` only when it is a string (null otherwise).
    static core::Value stringOnly(const core::Value& object, std::string_view key);
    // The value under `key` only when it is an array (null otherwise).
    static core::Value arrayOnly(const core::Value& object, std::string_view key);
    // True for an array with at least one item.
    static bool isNonEmptyArray(const core::Value& value) { return value.isArray() && !value.empty(); }
    // A caller's dictionary holds a value under `key` (null counts as none).
    static bool has(const core::Value& dic, std::string_view key) { return !dic[key].isNull(); }
    // A word the user typed, percent-encoded for a query (the service base keeps the escapes).
    static core::Value percentEncoded(const core::Value& value);
    // The caller's value under `key`, or `fallback` when the dictionary holds none.
    static core::Value valueOr(const core::Value& dic, std::string_view key, const core::Value& fallback);
};

} // namespace lirvo
