/*
 * Converts bytes to text and back through the core hex and Base64 helpers; only the hex reader
 * does work of its own, cleaning the text before pairing its digits.
 */
#include "foundation/encoding/BinaryText.h"

#include "core/Base64.h"
#include "core/Hex.h"

#include <cstdint>

namespace lirvo::encoding {

std::string stringWithHexBytes1(const core::Bytes& data) {
    return core::Hex::text(data);
}

std::string stringWithHexBytes2(const core::Bytes& data) {
    return core::Hex::text(data, core::Hex::Case::Upper);
}

std::string base16Encoding(const core::Bytes& data) {
    return core::Hex::text(data, core::Hex::Case::Upper);
}

// "4f 6B" becomes "4F6B" and then the bytes 0x4F and 0x6B. Spaces may even split a pair, and empty
// or all-space text gives empty bytes, not nullopt.
std::optional<core::Bytes> dataFromHex16String(std::string_view text) {
    std::string digits;
    digits.reserve(text.size());
    for (char c : text) {
        if (c == ' ')
            continue;
        digits.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    // Checked after the spaces are gone, so the loop below can read digits[i + 1] without passing
    // the end.
    if (digits.size() % 2 != 0)
        return std::nullopt;
    core::Bytes out;
    out.reserve(digits.size() / 2);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        int high = core::Hex::digitValue(digits[i]);
        int low = core::Hex::digitValue(digits[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return out;
}

std::string base64Encoding(const core::Bytes& data) {
    return core::Base64::encode(data);
}

std::optional<core::Bytes> dataWithBase64EncodedString(std::string_view text) {
    return core::Base64::decode(text, core::Base64::Reading::OptionalPadding);
}

} // namespace lirvo::encoding
