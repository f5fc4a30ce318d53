#include "world/ShownText.h"

#include "core/Hex.h"
#include "world/FormatCharacterTable.h"

#include <algorithm>
#include <cstdint>

namespace lirvo::world {

namespace {

// The fillers: letters and a symbol that print as nothing, though no format
// characters (the Hangul fillers, the blank Braille pattern).
constexpr char32_t kFillers[] = {0x115F, 0x1160, 0x2800, 0x3164, 0xFFA0};

bool isFormatCharacter(char32_t point) {
    const auto* run = std::upper_bound(std::begin(kFormatCharacters), std::end(kFormatCharacters), point,
                                       [](char32_t p, const auto& range) { return p < range.first; });
    return run != std::begin(kFormatCharacters) && point <= std::prev(run)->second;
}

// Whether a code point is one a terminal acts on, that turns text around,
// or that no one sees: the C1 controls, the line and paragraph separators,
// every format character (the bidirectional marks, embeddings, overrides and
// isolates among them, zero-width spaces and joiners, the byte-order mark,
// soft hyphens, tags) and the fillers.
bool isEscapedPoint(char32_t point) {
    return (point >= 0x80 && point <= 0x9F) || point == 0x2028 || point == 0x2029 ||
           isFormatCharacter(point) ||
           std::find(std::begin(kFillers), std::end(kFillers), point) != std::end(kFillers);
}

// The length of the well-formed UTF-8 sequence at `at` and its code point; 0 when there is none.
std::size_t sequenceAt(std::string_view text, std::size_t at, char32_t* point) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *point = value;
    return length;
}

std::string escapedText(std::string_view text, bool quoting) {
    std::string out;
    out.reserve(text.size() + 2);
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<std::uint8_t>(text[at]);
        if (c < 0x80) {
            ++at;
            if (c == '\n')
                out += "\\n";
            else if (c == '\r')
                out += "\\r";
            else if (c == '\t')
                out += "\\t";
            else if (c < 0x20 || c == 0x7F)
                out += "\\x" + core::Hex::digits(c, 2);
            else if (quoting && (c == '"' || c == '\\'))
                out += {'\\', static_cast<char>(c)};
            else
                out += static_cast<char>(c);
            continue;
        }
        char32_t point = 0;
        const std::size_t length = sequenceAt(text, at, &point);
        if (length == 0) {
            // A stray byte: 0x9B alone is a terminal's eight-bit CSI.
            out += "\\x" + core::Hex::digits(c, 2);
            ++at;
            continue;
        }
        if (isEscapedPoint(point))
            out += point > 0xFFFF ? "\\U" + core::Hex::digits(point, 8) : "\\u" + core::Hex::digits(point, 4);
        else
            out.append(text.substr(at, length));
        at += length;
    }
    return out;
}

} // namespace

std::string ShownText::escaped(std::string_view text) {
    return escapedText(text, false);
}

std::string ShownText::quoted(std::string_view text) {
    return "\"" + escapedText(text, true) + "\"";
}

} // namespace lirvo::world
