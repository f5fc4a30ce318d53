/*
 * Decodes one UTF-8 sequence and encodes one code point at a time. The decoder takes the length
 * and the range of the second byte from the lead byte, then gathers six bits from each byte after
 * it and reports how far it got on failure. The encoder picks its form by size alone and relies on
 * a code point of at most 0x10FFFF.
 */
#include "connect/HXJCUtf8.h"

namespace lirvo {

HXJCUtf8::Sequence HXJCUtf8::convertSingleCodePointInUTF8(const unsigned char* bytes, std::size_t available) {
    Sequence result;
    const unsigned char lead = bytes[0];
    std::size_t length = 0;
    unsigned char low = 0x80; // range of the second byte
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        result = {Status::Ok, lead, 1};
        if (isInvalidCodePoint(lead))
            result.status = Status::Illegal;
        return result;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        result.length = 1;
        return result;
    }
    std::uint32_t codePoint = lead & (length == 2 ? 0x1Fu : length == 3 ? 0x0Fu : 0x07u);
    for (std::size_t k = 1; k < length; ++k) {
        // The end of input is tested byte by byte, so a wrong byte before it wins: a final E0 80
        // is Illegal, a final E0 A0 is CutOff.
        if (k >= available) {
            result.status = Status::CutOff;
            result.length = k;
            return result;
        }
        const unsigned char c = bytes[k];
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) {
            // The offending byte is not counted, as it may begin a sequence of its own; the status
            // is still the initial Illegal.
            result.length = k;
            return result;
        }
        // For E2 82 AC the value goes from 2 to 0x82 to 0x20AC.
        codePoint = (codePoint << 6) | (c & 0x3Fu);
    }
    result = {isInvalidCodePoint(codePoint) ? Status::Illegal : Status::Ok, codePoint, length};
    return result;
}

void HXJCUtf8::append(std::string& out, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        // U+1F600 comes out as F0 9F 98 80.
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

} // namespace lirvo
