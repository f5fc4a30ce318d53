/*
 * Turns bytes into base64 text and back. Encoding packs three bytes into a 24-bit group and cuts
 * it into four 6-bit symbols. Decoding runs through one reverse table and one group writer, shared
 * by two readers: one skips padding and blanks as it goes and accepts a short last group, the
 * other filters the text first, then decodes whole groups and trims the bytes that padding stood
 * for.
 */
#include "core/Base64.h"

#include <array>
#include <cstdint>

namespace core {

namespace {

// lint allows base64-codec: the codec itself
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kNoSymbol = 0xFF;
// One past the largest symbol value, 63, so padding cannot be mistaken for a symbol.
constexpr std::uint8_t kPadding = 64;

// The alphabet's reverse, with "=" as 64, made at compile time (so concurrent first uses need no
// guard); every other byte is no symbol.
constexpr std::array<std::uint8_t, 256> makeBase64Reverse() {
    std::array<std::uint8_t, 256> table{};
    for (auto& entry : table)
        entry = kNoSymbol;
    // Stops at 64 because the alphabet array has a 65th element, the string's terminating zero,
    // which must stay no symbol.
    for (std::uint8_t i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kBase64Alphabet[i])] = i;
    table['='] = kPadding;
    return table;
}

constexpr std::array<std::uint8_t, 256> kBase64Reverse = makeBase64Reverse();

constexpr bool isAsciiBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Writes the bytes of one group of `count` symbols (2 to 4): one, two or three bytes.
void appendGroup(Bytes& out, const std::uint8_t* symbols, std::size_t count) {
    // "TWFu" has symbols 19, 22, 5, 46: 19 << 2 | 22 >> 4 is 77 ("M"), 6 << 4 | 5 >> 2 is 97
    // ("a"), 1 << 6 | 46 is 110 ("n").
    out.push_back(static_cast<std::uint8_t>(symbols[0] << 2 | symbols[1] >> 4));
    if (count >= 3)
        out.push_back(static_cast<std::uint8_t>((symbols[1] & 0x0F) << 4 | symbols[2] >> 2));
    if (count >= 4)
        out.push_back(static_cast<std::uint8_t>((symbols[2] & 0x03) << 6 | symbols[3]));
}

std::optional<Bytes> decodeOptionalPadding(std::string_view text) {
    Bytes out;
    out.reserve((text.size() + 3) / 4 * 3);
    std::uint8_t symbols[4];
    std::size_t count = 0;
    for (const char character : text) {
        const auto c = static_cast<unsigned char>(character);
        if (c >= 0x80)
            return std::nullopt;
        if (isAsciiBlank(c) || c == '=')
            continue;
        const std::uint8_t value = kBase64Reverse[c];
        if (value == kNoSymbol)
            return std::nullopt;
        symbols[count++] = value;
        if (count == 4) {
            appendGroup(out, symbols, 4);
            count = 0;
        }
    }
    // One symbol carries 6 bits, too few for a byte.
    if (count == 1)
        return std::nullopt;
    // Two symbols give one byte and three give two; the bits left over are dropped without a
    // check.
    if (count > 1)
        appendGroup(out, symbols, count);
    return out;
}

std::optional<Bytes> decodeWholeGroups(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (const char character : text)
        if (kBase64Reverse[static_cast<unsigned char>(character)] != kNoSymbol)
            kept.push_back(character);
    // The count includes "=", so "TWE" is refused here though the other reading decodes it.
    if (kept.empty() || kept.size() % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    for (auto it = kept.rbegin(); it != kept.rend() && *it == '=' && padding < 2; ++it)
        ++padding;
    Bytes out;
    out.reserve(kept.size() / 4 * 3);
    for (std::size_t i = 0; i < kept.size(); i += 4) {
        std::uint8_t symbols[4];
        for (std::size_t j = 0; j < 4; ++j) {
            const std::uint8_t value = kBase64Reverse[static_cast<unsigned char>(kept[i + j])];
            // Padding reads as zero bits, so each group writes three bytes and the surplus is cut
            // at the end: "TQ==" gives 77, 0, 0, then 77 alone.
            symbols[j] = value == kPadding ? 0 : value;
        }
        appendGroup(out, symbols, 4);
    }
    // Cannot go below zero: at least one group was written, and padding is at most 2.
    out.resize(out.size() - padding);
    return out;
}

} // namespace

std::string Base64::encode(const std::uint8_t* bytes, std::size_t length) {
    std::string out;
    out.reserve((length + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16 |
                                    static_cast<std::uint32_t>(bytes[i + 1]) << 8 | bytes[i + 2];
        out.push_back(kBase64Alphabet[group >> 18 & 0x3F]);
        out.push_back(kBase64Alphabet[group >> 12 & 0x3F]);
        out.push_back(kBase64Alphabet[group >> 6 & 0x3F]);
        out.push_back(kBase64Alphabet[group & 0x3F]);
    }
    // One byte left gives two symbols and "==", two give three symbols and "=". For "M" (77) the
    // symbols are 19 and 16, so the text is "TQ==".
    if (const std::size_t left = length - i; left > 0) {
        std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (left == 2)
            group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        out.push_back(kBase64Alphabet[group >> 18 & 0x3F]);
        out.push_back(kBase64Alphabet[group >> 12 & 0x3F]);
        out.push_back(left == 2 ? kBase64Alphabet[group >> 6 & 0x3F] : '=');
        out.push_back('=');
    }
    return out;
}

std::optional<Bytes> Base64::decode(std::string_view text, Reading reading) {
    return reading == Reading::OptionalPadding ? decodeOptionalPadding(text) : decodeWholeGroups(text);
}

} // namespace core
