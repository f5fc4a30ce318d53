#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace lirvo {

// UTF-8 as the codec reads and writes it. A sequence is well-formed as the
// Unicode standard's table of well-formed byte sequences has it (no overlong
// forms, no surrogates, nothing past U+10FFFF); its code point is invalid
// when it is U+0000, a surrogate, in U+FDD0-FDEF, or ends in FFFE or FFFF.
class HXJCUtf8 final {
public:
    enum class Status { Ok, CutOff, Illegal };
    struct Sequence {
        Status status{Status::Illegal};
        std::uint32_t codePoint{0};
        std::size_t length{0}; // bytes looked at
    };

    // The sequence at `bytes` (at least one byte available): Ok for a
    // well-formed sequence of a valid code point, CutOff when the input ends
    // inside an otherwise well-formed one, Illegal otherwise.
    static Sequence convertSingleCodePointInUTF8(const unsigned char* bytes, std::size_t available);
    // The length of the sequence at `bytes` (a lead byte of 0x80 or more) when
    // it is Ok as above, else 0: the readers' quick check of text they pass.
    static std::size_t validSequenceLength(const unsigned char* bytes, std::size_t available) {
        const unsigned char lead = bytes[0];
        if (lead >= 0xE0 && lead <= 0xEF) {
            // Three bytes; E0 and ED narrow the second one (no overlong
            // form, no surrogate).
            if (available < 3 || bytes[1] < (lead == 0xE0 ? 0xA0 : 0x80) ||
                bytes[1] > (lead == 0xED ? 0x9F : 0xBF) || (bytes[2] & 0xC0) != 0x80)
                return 0;
            const std::uint32_t codePoint =
                ((lead & 0x0Fu) << 12) | ((bytes[1] & 0x3Fu) << 6) | (bytes[2] & 0x3Fu);
            return isInvalidCodePoint(codePoint) ? 0 : 3;
        }
        if (lead >= 0xC2 && lead <= 0xDF)
            return available >= 2 && (bytes[1] & 0xC0) == 0x80 ? 2 : 0; // U+0080-07FF are all valid
        if (lead >= 0xF0 && lead <= 0xF4) {
            if (available < 4 || bytes[1] < (lead == 0xF0 ? 0x90 : 0x80) ||
                bytes[1] > (lead == 0xF4 ? 0x8F : 0xBF) || (bytes[2] & 0xC0) != 0x80 ||
                (bytes[3] & 0xC0) != 0x80)
                return 0;
            const std::uint32_t codePoint = ((lead & 0x07u) << 18) | ((bytes[1] & 0x3Fu) << 12) |
                                            ((bytes[2] & 0x3Fu) << 6) | (bytes[3] & 0x3Fu);
            return isInvalidCodePoint(codePoint) ? 0 : 4;
        }
        return 0;
    }
    static bool isInvalidCodePoint(std::uint32_t codePoint) {
        return codePoint == 0 || (codePoint >= 0xD800 && codePoint <= 0xDFFF) ||
               (codePoint >= 0xFDD0 && codePoint <= 0xFDEF) || (codePoint & 0xFFFE) == 0xFFFE;
    }
    static void append(std::string& out, std::uint32_t codePoint);
};

} // namespace lirvo
