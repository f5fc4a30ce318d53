#pragma once

#include "core/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace lirvo {

// URL building of the Kite connect layer: percent escaping with an explicit
// escape set, and the one "URL plus parameters" builder every part of the
// layer uses (`HrApiTool` answers through it).
class URLTools final {
public:
    URLTools() = delete;

    // What the request object escapes in query and form values.
    static constexpr std::string_view kRequestEscapeSet = "!*'();:@&=+$,/?%#[]";
    // What the parameter builder escapes: the typographic apostrophe U+2019
    // stands where a plain one might be expected, and there is no "@", so a
    // plain apostrophe and "@" stay as they are.
    static constexpr std::string_view kParameterEscapeSet = "!*\u2019();:&=+$,/?%#[]";

    // Percent-escapes the UTF-8 text: controls, blanks, bytes beyond ASCII,
    // the characters a URL may never hold ("\"%<>\\^`{|}") and every ASCII
    // character of `escapeSet` (its characters beyond ASCII are escaped
    // anyway). None when the text is not valid UTF-8.
    static std::optional<std::string> escape(std::string_view text, std::string_view escapeSet);
    // Decodes every percent escape; none when an escape is malformed or the
    // decoded bytes are not valid UTF-8. "+" stays "+".
    static std::optional<std::string> unescape(std::string_view text);
    static bool isValidUTF8(std::string_view text);

    // The URL, then for each entry of the dictionary in its order "?" before
    // the first pair and "&" before every later one (also when the URL has a
    // query already), the key, "=" and the value's text escaped with
    // kParameterEscapeSet. A value that cannot be escaped leaves "key=".
    // None for no URL. Values that are not strings are written as their
    // description.
    // "a=1&b=x%20y" as a dictionary: each part with a "=" gives its key and
    // the unescaped value up to a second "=" (left escaped when it cannot be
    // unescaped); parts without "=" are skipped, a later key wins.
    static core::Value parseQueryParams(const std::string& query);
    static std::optional<std::string> GetURLWithParam(const std::optional<std::string>& url,
                                                      const core::Value& params);
};

} // namespace lirvo
