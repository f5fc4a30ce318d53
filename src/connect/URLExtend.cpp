/*
 * Trims, re-escapes and takes apart URL text. Percent decoding and escaping are left to core::Url
 * and URLTools, while the splitting is done here on views into the caller's text, and the results
 * are copies.
 */
#include "connect/URLExtend.h"

#include "connect/URLTools.h"
#include "core/Url.h"

#include <vector>

namespace lirvo::url_extend {

namespace {

bool isBlankOrBreak(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Empty pieces are kept: "a==b" gives "a", "" and "b", and empty text gives one empty piece. The
// count of exactly two parts below relies on this.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

} // namespace

std::string trim(std::string_view text) {
    // Blanks and line breaks beyond ASCII (U+00A0, U+2028 ...) are rare in
    // URLs; the ASCII ones are what the layer meets.
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlankOrBreak(text[begin]))
        ++begin;
    while (end > begin && isBlankOrBreak(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

std::string stringByEncodeUrl(std::string_view text) {
    // Decoding first turns "a%20b" into "a b", so the escape gives "a%20b" again and not
    // "a%2520b".
    const std::string plain = core::Url::percentUnescapedOrAsIs(text);
    std::optional<std::string> escaped = URLTools::escape(plain, URLTools::kRequestEscapeSet);
    return escaped ? *escaped : plain;
}

core::Value dictionaryByParseUrlFromSeparator(std::string_view text, std::string_view separator) {
    core::Value result = core::Value::dictionary();
    // An empty separator would match at position 0, so it is treated as not found.
    const std::size_t at = separator.empty() ? std::string_view::npos : text.find(separator);
    if (at == std::string_view::npos)
        return result;
    for (std::string_view piece : split(text.substr(at + separator.size()), '&')) {
        const std::vector<std::string_view> parts = split(piece, '=');
        if (parts.size() != 2 || parts[0].empty())
            continue;
        // Decoding comes after splitting, so an escaped "&" or "=" stays part of its name or
        // value.
        result.set(core::Url::percentUnescapedOrAsIs(parts[0]),
                   core::Value(core::Url::percentUnescapedOrAsIs(parts[1])));
    }
    return result;
}

} // namespace lirvo::url_extend
