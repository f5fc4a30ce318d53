/*
 * Writes bytes and numbers as hexadecimal text, looking up four bits at a time in a digit table
 * picked by letter case.
 */
#include "core/Hex.h"

namespace core {

namespace {

// lint allows hex-writer 2: the writer itself
constexpr char kLowerDigits[] = "0123456789abcdef";
constexpr char kUpperDigits[] = "0123456789ABCDEF";

} // namespace

char Hex::digit(unsigned value, Case letters) {
    // The mask keeps the index inside the table: 0x1A gives the digit for 10.
    return (letters == Case::Upper ? kUpperDigits : kLowerDigits)[value & 0x0F];
}

std::string Hex::text(const std::uint8_t* bytes, std::size_t length, Case letters,
                      std::string_view separator) {
    const char* digits = letters == Case::Upper ? kUpperDigits : kLowerDigits;
    std::string out;
    out.reserve(length * (2 + separator.size()));
    for (std::size_t i = 0; i < length; ++i) {
        if (i > 0)
            out += separator;
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0F]);
    }
    return out;
}

std::string Hex::digits(std::uint64_t number, std::size_t atLeast, Case letters) {
    const char* table = letters == Case::Upper ? kUpperDigits : kLowerDigits;
    std::string out;
    // Tests after the first digit, so that 0 still gives "0".
    do {
        out.push_back(table[number & 0x0F]);
        number >>= 4;
    } while (number != 0);
    // Digits are gathered lowest first, so zeros appended here lead once reversed: 0x1F with
    // atLeast 4 goes "f1", "f100", "001f".
    if (out.size() < atLeast)
        out.append(atLeast - out.size(), '0');
    return std::string(out.rbegin(), out.rend());
}

} // namespace core
