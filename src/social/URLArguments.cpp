#include "social/URLArguments.h"

#include "core/Hex.h"
#include "core/PercentEscape.h"

#include <string_view>

namespace lirvo::url_arguments {

namespace {

// Escapes what URL escaping escapes in any case (controls, blanks, bytes
// beyond ASCII, the characters a URL may not hold) and `alsoEscaped`, but
// never a character of `leftAlone`.
std::string escape(const std::string& text, std::string_view alsoEscaped, std::string_view leftAlone) {
    return core::PercentEscape::escapeBytes(
        text, core::PercentEscape::Kept::printableUrlCharacters().minus(alsoEscaped).plus(leftAlone));
}

// A "%" without two hexadecimal digits after it stays as it is.
std::string unescapePercent(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && core::Hex::digitValue(text[i + 1]) >= 0 &&
            core::Hex::digitValue(text[i + 2]) >= 0) {
            out += static_cast<char>(core::Hex::digitValue(text[i + 1]) * 16 +
                                     core::Hex::digitValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string plusToBlank(std::string text) {
    for (char& c : text) {
        if (c == '+')
            c = ' ';
    }
    return text;
}

} // namespace

std::string url_stringByEscapingForURLArgument(const std::string& text) {
    return escape(text, "!*'();:@&=+$,/?%#[]", "");
}

std::string url_stringByEscapingForURLArgumentOnly(const std::string& text) {
    return escape(text, "", ";/?:@=&$-_.+!*'(),%");
}

std::string url_stringByUnescapingFromURLArgument(const std::string& text) {
    return unescapePercent(plusToBlank(text));
}

std::string url_stringByEncodeByJsonAndUrlEncode(const std::string& text) {
    const std::string blanks = plusToBlank(text);
    std::string percent;
    percent.reserve(blanks.size());
    for (std::size_t i = 0; i < blanks.size(); ++i) {
        if (blanks[i] == '\\' && i + 1 < blanks.size() && (blanks[i + 1] == 'x' || blanks[i + 1] == 'X')) {
            percent += '%';
            ++i;
        } else {
            percent += blanks[i];
        }
    }
    return unescapePercent(percent);
}

} // namespace lirvo::url_arguments
