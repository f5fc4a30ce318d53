#pragma once

#include "core/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// Bytes and numbers as hexadecimal text and hexadecimal digits read back: the
// one writer and the one digit reader of the platform, the app and the
// stand-ins (digests, keys, file names, MAC addresses, UUIDs, chunk sizes,
// percent escapes, app ids, \u escapes, nonce counts, addresses).
class Hex final {
public:
    Hex() = delete;

    enum class Case { Lower, Upper };

    // The digit for `value` (0...15).
    static char digit(unsigned value, Case letters = Case::Lower);

    // Two digits per byte, high nibble first, with `separator` between bytes
    // (":" for a MAC address; none by default).
    static std::string text(const std::uint8_t* bytes, std::size_t length, Case letters = Case::Lower,
                            std::string_view separator = {});
    static std::string text(const Bytes& bytes, Case letters = Case::Lower, std::string_view separator = {}) {
        return text(bytes.data(), bytes.size(), letters, separator);
    }
    static std::string text(std::string_view bytes, Case letters = Case::Lower,
                            std::string_view separator = {}) {
        return text(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), letters, separator);
    }

    // A number in hexadecimal digits, high digit first, with no sign or "0x": as many digits as it
    // needs, padded with zeros to `atLeast` ("%08x" is digits(n, 8), "%X" digits(n, 1, Case::Upper)).
    static std::string digits(std::uint64_t number, std::size_t atLeast = 1, Case letters = Case::Lower);

    // The value of a hexadecimal digit of either case, or -1 for any other
    // character (whatever the locale).
    // lint allows hex-reader 2: the reader itself
    static constexpr int digitValue(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }
    static constexpr int digitValue(unsigned char c) { return digitValue(static_cast<char>(c)); }
    static constexpr int digitValue(char16_t c) { return c < 0x80 ? digitValue(static_cast<char>(c)) : -1; }

    // The number 1 to 16 hexadecimal digits of either case write, high digit first; none for
    // empty text, a longer one or any other character (a sign, a blank, "0x").
    static constexpr std::optional<std::uint64_t> number(std::string_view digits) {
        if (digits.empty() || digits.size() > 16)
            return std::nullopt;
        std::uint64_t value = 0;
        for (char c : digits) {
            const int digit = digitValue(c);
            if (digit < 0)
                return std::nullopt;
            value = value << 4 | static_cast<std::uint64_t>(digit);
        }
        return value;
    }
};

} // namespace core
