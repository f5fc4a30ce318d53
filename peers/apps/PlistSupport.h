#pragma once

// What the peers' own property-list code (the plain codec and the keyed
// archive reader and writer) shares around libplist's node API.

#include "core/Value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <plist/plist.h>
#include <string>

namespace apps::plist_support {

// Property-list dates count from 2001-01-01; ours from 1970.
inline constexpr double kSecondsFrom1970To2001 = 978307200.0;

struct NodeDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
// A node owned here until it is handed to libplist (release()).
using Node = std::unique_ptr<void, NodeDeleter>;

// Records the first reason only; always false, so a failing step can return it.
inline bool fail(std::string* reason, std::string text) {
    if (reason && reason->empty())
        *reason = std::move(text);
    return false;
}

// Whole UTF-8 sequences only (libplist would write anything it is given).
inline bool isUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        std::size_t length = byte < 0x80           ? 1
                             : (byte >> 5) == 0x6  ? 2
                             : (byte >> 4) == 0xE  ? 3
                             : (byte >> 3) == 0x1E ? 4
                                                   : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

// A string node's text, whole: a string holding NUL (one of UTF-16, which the
// library converts with its NUL) makes the library's own reader stop the
// process on its check that the length is the C length.
inline std::string stringValueOf(plist_t node) {
    std::uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    return text ? std::string(text, static_cast<std::size_t>(length)) : std::string();
}

// A boolean, integer or real node as a value; nothing for any other kind.
inline std::optional<core::Value> scalarOf(plist_t node) {
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        return core::Value(flag != 0);
    }
    case PLIST_UINT: {
        std::uint64_t number = 0;
        plist_get_uint_val(node, &number);
        return core::Value(static_cast<long long>(number));
    }
    case PLIST_REAL: {
        double number = 0;
        plist_get_real_val(node, &number);
        return core::Value(number);
    }
    default:
        return std::nullopt;
    }
}

} // namespace apps::plist_support
