#pragma once

#include "core/Text.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

// Positions in a text field's or text view's UTF-8 text counted in UTF-16 units, as the
// editing calls (selection, replacement ranges, length limits) count them.
namespace ui::text_units {

inline int utf16Length(std::string_view text) {
    return static_cast<int>(core::text::utf16Length(text));
}

// The bytes of the UTF-8 character starting at `at`.
inline std::size_t characterBytes(std::string_view text, std::size_t at) {
    auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 1;
    return std::min(length, text.size() - at);
}

// The byte offset of a UTF-16 position; a position inside a character pair
// (or past the end) stops before that character (at the end).
inline std::size_t byteOffset(std::string_view text, int units) {
    std::size_t at = 0;
    int counted = 0;
    while (at < text.size()) {
        std::size_t bytes = characterBytes(text, at);
        int width = bytes == 4 ? 2 : 1;
        if (counted + width > units)
            break;
        counted += width;
        at += bytes;
    }
    return at;
}

} // namespace ui::text_units
