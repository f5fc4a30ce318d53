#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The scan the parser and the writer share: a run of plain string text,
// checked to be well-formed UTF-8 as it is measured.
namespace lirvo::jsontext {

static_assert(std::endian::native == std::endian::little, "the first byte of a word is its lowest");

// The bytes of `word` (eight, read little-endian) that are not plain ASCII
// text: the double quote, the backslash, a byte below 0x20 or one of 0x80
// and above. The lowest set flag is exact, so its position is the first
// such byte; flags above it may be false.
inline constexpr std::uint64_t specialBytes(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    auto zeros = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    std::uint64_t control = (word - ones * 0x20) & ~word & highs;
    return control | zeros(word ^ (ones * '"')) | zeros(word ^ (ones * '\\')) | (word & highs);
}

// The bytes that end a run of plain text: the double quote, the backslash
// and the control bytes (in JSON text, where a string ends or an escape
// starts; in a string being written, what gets escaped).
inline constexpr bool isStopByte(unsigned char c) {
    return c < 0x20 || c == '"' || c == '\\';
}

// Length of the well-formed multi-byte UTF-8 sequence starting at `p` (its
// first byte is 0x80 or above), or 0 when it is malformed: overlong forms,
// surrogates and anything above U+10FFFF are.
inline std::size_t multiByteLength(const unsigned char* p, std::ptrdiff_t left) {
    unsigned char b0 = p[0];
    auto continuation = [&](std::ptrdiff_t i) { return i < left && (p[i] & 0xC0) == 0x80; };
    if (b0 >= 0xC2 && b0 <= 0xDF)
        return continuation(1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (!continuation(1) || !continuation(2) || (b0 == 0xE0 && p[1] < 0xA0) ||
            (b0 == 0xED && p[1] > 0x9F))
            return 0;
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3) || (b0 == 0xF0 && p[1] < 0x90) ||
            (b0 == 0xF4 && p[1] > 0x8F))
            return 0;
        return 4;
    }
    return 0;
}

// Length of the run of plain string text starting at `text`: up to the
// first stop byte or the end. The run is checked to be well-formed UTF-8 in the
// same pass; `wellFormed` turns false at the first malformed sequence.
inline std::size_t measurePlainRun(const char* text, const char* textEnd, bool& wellFormed) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = reinterpret_cast<const unsigned char*>(textEnd);
    for (;;) {
        // Plain ASCII eight bytes at a time, then straight to the first
        // byte that is not.
        if (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            std::uint64_t special = specialBytes(word);
            if (special == 0) {
                p += 8;
                continue;
            }
            p += std::countr_zero(special) / 8;
        } else if (p == end) {
            break;
        }
        if (isStopByte(*p))
            break;
        if (*p < 0x80) {
            ++p;
            continue;
        }
        // A stretch of multi-byte characters. Most of them in replies are Chinese:
        // three bytes led by E1..EC, where any two continuation bytes are
        // well-formed.
        do {
            if (*p >= 0xE1 && *p <= 0xEC && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
                p += 3;
                continue;
            }
            std::size_t length = multiByteLength(p, end - p);
            if (length == 0) {
                wellFormed = false;
                return static_cast<std::size_t>(p - reinterpret_cast<const unsigned char*>(text));
            }
            p += length;
        } while (p < end && *p >= 0x80);
    }
    return static_cast<std::size_t>(p - reinterpret_cast<const unsigned char*>(text));
}

// The first byte from `p` on that is not an ASCII digit, or `end`. Long
// fractions (coordinates of 15 to 17 digits) go eight bytes at a time.
inline const char* skipDigits(const char* p, const char* end) {
    constexpr std::uint64_t zeros = 0x3030303030303030ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        // A digit byte becomes 0..9; adding 0x76 sets the high bit of any
        // byte of 10 or more. A carry only ever spoils bytes above the first
        // flagged one, and only the first one counts.
        const std::uint64_t x = word ^ zeros;
        const std::uint64_t others = ((x + 0x7676767676767676ULL) | x) & highs;
        if (others != 0)
            return p + std::countr_zero(others) / 8;
        p += 8;
    }
    while (p < end && *p >= '0' && *p <= '9')
        ++p;
    return p;
}

// `value` followed by the decimal digits of [p, end), which are all ASCII
// digits (at most 19 in all, so nothing overflows): eight at a time where
// there are eight.
inline std::uint64_t appendDigits(std::uint64_t value, const char* p, const char* end) {
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        word -= 0x3030303030303030ULL; // each byte 0..9, the first digit lowest
        // Pairs, then fours, then all eight: each step joins neighbouring
        // lanes, the lower lane being the more significant digits.
        word = (word * 10 + (word >> 8)) & 0x00FF00FF00FF00FFULL;
        word = (word * 100 + (word >> 16)) & 0x0000FFFF0000FFFFULL;
        word = (word * 10000 + (word >> 32)) & 0xFFFFFFFFULL;
        value = value * 100000000ULL + word;
        p += 8;
    }
    for (; p < end; ++p)
        value = value * 10 + static_cast<std::uint64_t>(*p - '0');
    return value;
}

} // namespace lirvo::jsontext
