#include "core/Hex.h"

namespace core {

namespace {

// lint allows hex-writer 2: the writer itself
constexpr char kLowerDigits[] = "0123456789abcdef";
constexpr char kUpperDigits[] = "0123456789ABCDEF";

} // namespace

char Hex::digit(unsigned value, Case letters) {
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

} // namespace core
