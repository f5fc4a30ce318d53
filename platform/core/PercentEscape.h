#pragma once

#include "core/Hex.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// Percent-escaping, written once for every caller: a byte stays when it is an
// ASCII character of the kept set, anything else becomes "%" and two
// upper-case hexadecimal digits. The callers differ on purpose, and say how
// in their kept set and options: which characters a query, a form or a vendor
// keeps; whether an escape the caller already made passes through; what
// becomes of text that is not UTF-8. Converting text into another encoding
// first (a form in GBK) is the caller's step; the escaper sees bytes.
class PercentEscape final {
public:
    // A set of ASCII characters, built at compile time from the characters
    // it holds (bytes beyond ASCII are never in it).
    class Kept final {
    public:
        constexpr Kept() = default;
        constexpr explicit Kept(std::string_view characters) { add(characters); }

        // ASCII letters and digits: kept by every caller.
        static constexpr Kept lettersAndDigits() {
            return Kept("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
        }
        // Every printable ASCII character but the ones a URL may never hold
        // ("\"%<>\\^`{|}"): what is left when a caller lists what it escapes.
        static constexpr Kept printableUrlCharacters() {
            Kept kept;
            for (int c = 0x21; c < 0x7f; ++c)
                kept.set(static_cast<unsigned char>(c));
            return kept.minus("\"%<>\\^`{|}");
        }

        constexpr Kept plus(std::string_view characters) const {
            Kept out = *this;
            out.add(characters);
            return out;
        }
        // Characters beyond ASCII in `characters` are ignored (they are never kept).
        constexpr Kept minus(std::string_view characters) const {
            Kept out = *this;
            for (char c : characters) {
                const auto byte = static_cast<unsigned char>(c);
                if (byte < 0x80)
                    out.m_bits[byte >> 6] &= ~(std::uint64_t{1} << (byte & 63));
            }
            return out;
        }
        constexpr bool contains(unsigned char byte) const {
            return byte < 0x80 && (m_bits[byte >> 6] >> (byte & 63) & 1) != 0;
        }

    private:
        constexpr void set(unsigned char byte) { m_bits[byte >> 6] |= std::uint64_t{1} << (byte & 63); }
        constexpr void add(std::string_view characters) {
            for (char c : characters) {
                const auto byte = static_cast<unsigned char>(c);
                if (byte < 0x80)
                    set(byte);
            }
        }

        std::uint64_t m_bits[2]{};
    };

    // What text that is not well-formed UTF-8 gets.
    enum class NotUtf8 {
        kEscapeBytes,     // nothing special: each byte by the kept set (the default)
        kRefuse,          // no result
        kEscapeEveryByte, // every byte escaped, kept ones too
    };

    struct Options {
        // A "%" followed by two hexadecimal digits passes as it is, so text
        // the caller escaped already goes out byte for byte.
        bool keepsValidEscapes = false;
        NotUtf8 notUtf8 = NotUtf8::kEscapeBytes;
    };

    PercentEscape() = delete;

    // The escaped text; none only when `options.notUtf8` refuses the text.
    static std::optional<std::string> escape(std::string_view text, const Kept& kept, Options options);
    // The same for options that never refuse.
    static std::string escapeBytes(std::string_view text, const Kept& kept, bool keepsValidEscapes = false);

    // 0-9, A-F or a-f: the digits of an escape, for readers of escaped text too.
    static constexpr bool isHexDigit(char c) { return Hex::digitValue(c) >= 0; }
};

} // namespace core
