#include "foundation/encoding/BinaryText.h"

#include "core/Hex.h"

#include <array>
#include <cstdint>

namespace lirvo::encoding {

namespace {

constexpr const char* kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kInvalid = 127;

// The reverse of the alphabet, made at compile time, so concurrent first
// uses have nothing to build.
constexpr std::array<std::uint8_t, 256> makeReverseTable() {
    std::array<std::uint8_t, 256> table{};
    for (auto& entry : table)
        entry = kInvalid;
    for (std::uint8_t i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kBase64Alphabet[i])] = i;
    return table;
}

constexpr std::array<std::uint8_t, 256> kBase64Reverse = makeReverseTable();

constexpr bool isAsciiSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

std::string stringWithHexBytes1(const core::Bytes& data) {
    return core::Hex::text(data);
}

std::string stringWithHexBytes2(const core::Bytes& data) {
    return core::Hex::text(data, core::Hex::Case::Upper);
}

std::string base16Encoding(const core::Bytes& data) {
    return core::Hex::text(data, core::Hex::Case::Upper);
}

std::optional<core::Bytes> dataFromHex16String(std::string_view text) {
    std::string digits;
    digits.reserve(text.size());
    for (char c : text) {
        if (c == ' ')
            continue;
        digits.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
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
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        std::uint32_t group = static_cast<std::uint32_t>(data[i]) << 16 | data[i + 1] << 8 | data[i + 2];
        out.push_back(kBase64Alphabet[group >> 18 & 0x3F]);
        out.push_back(kBase64Alphabet[group >> 12 & 0x3F]);
        out.push_back(kBase64Alphabet[group >> 6 & 0x3F]);
        out.push_back(kBase64Alphabet[group & 0x3F]);
    }
    std::size_t left = data.size() - i;
    if (left > 0) {
        std::uint32_t group = static_cast<std::uint32_t>(data[i]) << 16;
        if (left == 2)
            group |= static_cast<std::uint32_t>(data[i + 1]) << 8;
        out.push_back(kBase64Alphabet[group >> 18 & 0x3F]);
        out.push_back(kBase64Alphabet[group >> 12 & 0x3F]);
        out.push_back(left == 2 ? kBase64Alphabet[group >> 6 & 0x3F] : '=');
        out.push_back('=');
    }
    return out;
}

std::optional<core::Bytes> dataWithBase64EncodedString(std::string_view text) {
    core::Bytes out;
    if (text.empty())
        return out;
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return std::nullopt;
    }
    out.reserve((text.size() + 3) / 4 * 3);
    std::size_t pos = 0;
    for (;;) {
        std::uint8_t symbols[4] = {};
        int count = 0;
        while (count < 4 && pos < text.size()) {
            auto c = static_cast<unsigned char>(text[pos++]);
            if (isAsciiSpace(c) || c == '=')
                continue;
            std::uint8_t value = kBase64Reverse[c];
            if (value == kInvalid)
                return std::nullopt;
            symbols[count++] = value;
        }
        if (count == 0)
            return out;
        if (count == 1)
            return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(symbols[0] << 2 | symbols[1] >> 4));
        if (count >= 3)
            out.push_back(static_cast<std::uint8_t>((symbols[1] & 0x0F) << 4 | symbols[2] >> 2));
        if (count == 4)
            out.push_back(static_cast<std::uint8_t>((symbols[2] & 0x03) << 6 | symbols[3]));
    }
}

} // namespace lirvo::encoding
