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
    static bool isInvalidCodePoint(std::uint32_t codePoint);
    static void append(std::string& out, std::uint32_t codePoint);
};

} // namespace lirvo
