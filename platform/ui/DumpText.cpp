/*
 * Makes one pass over the bytes of a text, replacing those that would end the line or the quotes
 * and copying the others, so ordinary multi-byte UTF-8 characters come through byte by byte.
 */
#include "ui/DumpText.h"

#include "core/Hex.h"

#include <cstdio>

namespace ui {

std::string quotedForDump(std::string_view text) {
    std::string out = "\"";
    out.reserve(text.size() + 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\n':
            out += "\\n";
            continue;
        case '\r':
            out += "\\r";
            continue;
        case '\t':
            out += "\\t";
            continue;
        case '"':
            out += "\\\"";
            continue;
        case '\\':
            out += "\\\\";
            continue;
        default:
            break;
        }
        // Plain char may be signed; without the cast, bytes from 0x80 up could compare below 0x20
        // and be escaped as control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            out += "\\u" + core::Hex::digits(byte, 4, core::Hex::Case::Upper);
            continue;
        }
        // U+2028 and U+2029 (E2 80 A8 / E2 80 A9) break lines too.
        if (byte == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
             static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            // Skips the two bytes after 0xE2; the loop's own increment passes 0xE2 itself.
            i += 2;
            continue;
        }
        out += c;
    }
    out += '"';
    return out;
}

} // namespace ui
