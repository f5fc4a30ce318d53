/*
 * Turns bytes into percent-escaped text. The function escape first settles what text that is not
 * well-formed UTF-8 gets, then hands the rest to escapeBytes, which walks the text once and copies
 * a byte, copies an escape already there, or has appendEscaped write three characters.
 */
#include "core/PercentEscape.h"

#include "core/Hex.h"
#include "core/Text.h"

namespace core {

namespace {

void appendEscaped(std::string& out, unsigned char byte) {
    out += '%';
    out += Hex::digit(byte >> 4, Hex::Case::Upper);
    out += Hex::digit(byte, Hex::Case::Upper);
}

} // namespace

std::optional<std::string> PercentEscape::escape(std::string_view text, const Kept& kept, Options options) {
    if (options.notUtf8 != NotUtf8::kEscapeBytes && !text::isValidUtf8(text)) {
        if (options.notUtf8 == NotUtf8::kRefuse)
            return std::nullopt;
        std::string out;
        out.reserve(text.size() * 3);
        for (char c : text)
            appendEscaped(out, static_cast<unsigned char>(c));
        return out;
    }
    return escapeBytes(text, kept, options.keepsValidEscapes);
}

std::string PercentEscape::escapeBytes(std::string_view text, const Kept& kept, bool keepsValidEscapes) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // With the option on, "%41" is copied whole. The "%" of "5%" or "%zz" falls through to the
        // kept set and becomes "%25" unless the set holds it.
        if (keepsValidEscapes && byte == '%' && i + 2 < text.size() && isHexDigit(text[i + 1]) &&
            isHexDigit(text[i + 2])) {
            out.append(text.substr(i, 3));
            i += 2;
        } else if (kept.contains(byte)) {
            out += static_cast<char>(byte);
        } else {
            appendEscaped(out, byte);
        }
    }
    return out;
}

} // namespace core
