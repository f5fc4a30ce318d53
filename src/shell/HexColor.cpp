#include "shell/HexColor.h"

#include "core/Hex.h"
#include "core/Text.h"

#include <optional>
#include <string>

namespace lirvo::hexColor {

namespace {

// One component from two characters, 0 to 255; 0 when either is no
// hexadecimal digit.
double component(char16_t high, char16_t low) {
    const int h = core::Hex::digitValue(high);
    const int l = core::Hex::digitValue(low);
    if (h < 0 || l < 0) {
        return 0;
    }
    return (h * 16 + l) / 255.0;
}

} // namespace

ui::Color colorWithHexString(std::string_view text) {
    // Counted in characters as the platform counts them, so a full-width
    // digit is one character (and no hexadecimal digit).
    std::u16string s =
        core::text::toUtf16(core::text::toUpperAscii(core::text::trimWhitespaceAndNewlines(text)));
    if (s.size() < 6) {
        return ui::Color::clearColor();
    }
    if (s.starts_with(u"0X")) {
        s.erase(0, 2);
    }
    if (s.starts_with(u"#")) {
        s.erase(0, 1);
    }
    if (s.size() != 6) {
        return ui::Color::clearColor();
    }
    return {component(s[0], s[1]), component(s[2], s[3]), component(s[4], s[5]), 1};
}

} // namespace lirvo::hexColor
