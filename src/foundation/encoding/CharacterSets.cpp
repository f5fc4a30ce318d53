/*
 * Decodes UTF-8 one character at a time and classifies the results as white space; kInvalid lies
 * outside the tested ranges, so malformed bytes never count as blank.
 */
#include "foundation/encoding/CharacterSets.h"

namespace lirvo::encoding::characters {

// `pos` must be below the text's size. A malformed sequence advances by one byte only, so the next
// call examines the byte after it.
char32_t decodeNext(std::string_view text, std::size_t& pos) {
    auto b0 = static_cast<unsigned char>(text[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int extra = b0 >= 0xC2 && b0 <= 0xDF   ? 1
                : b0 >= 0xE0 && b0 <= 0xEF ? 2
                : b0 >= 0xF0 && b0 <= 0xF4 ? 3
                                           : 0;
    if (extra == 0 || text.size() - pos <= static_cast<std::size_t>(extra)) {
        ++pos;
        return kInvalid;
    }
    // Keeps the lead byte's payload bits: for E2 80 89 the mask is 0x0F, leaving 2, and the two
    // following bytes make it U+2009.
    char32_t c = b0 & (0x7F >> (extra + 1));
    for (int i = 1; i <= extra; ++i) {
        auto b = static_cast<unsigned char>(text[pos + static_cast<std::size_t>(i)]);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return kInvalid;
        }
        c = c << 6 | (b & 0x3F);
    }
    // Smallest value for each count of extra bytes; anything lower is an overlong form, such as E0
    // 80 80.
    static constexpr char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    if (c < minimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return kInvalid;
    }
    pos += static_cast<std::size_t>(extra) + 1;
    return c;
}

bool isWhitespace(char32_t c) {
    switch (c) {
    case 0x09:
    case 0x20:
    case 0xA0:
    case 0x1680:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

bool isWhitespaceOrNewline(char32_t c) {
    return isWhitespace(c) || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

} // namespace lirvo::encoding::characters
