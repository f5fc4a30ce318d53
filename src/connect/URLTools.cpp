/*
 * Escapes and unescapes URL text, appends parameters to a URL and reads a query back into a
 * dictionary. Both directions share the escape and unescape wrappers here, which report failure as
 * an empty optional, and each caller decides what to do then.
 */
#include "connect/URLTools.h"
#include "core/PercentEscape.h"
#include "core/Text.h"
#include "core/Url.h"

namespace lirvo {

bool URLTools::isValidUTF8(std::string_view text) {
    return core::text::isValidUtf8(text);
}

std::optional<std::string> URLTools::escape(std::string_view text, std::string_view escapeSet) {
    // A character stays as it is only if it is a printable URL character and not in escapeSet.
    // Text that is not UTF-8 is refused.
    return core::PercentEscape::escape(text,
                                       core::PercentEscape::Kept::printableUrlCharacters().minus(escapeSet),
                                       {.notUtf8 = core::PercentEscape::NotUtf8::kRefuse});
}

std::optional<std::string> URLTools::unescape(std::string_view text) {
    return core::Url::percentUnescape(text);
}

std::optional<std::string> URLTools::GetURLWithParam(const std::optional<std::string>& url,
                                                     const core::Value& params) {
    if (!url)
        return std::nullopt;
    std::string result = *url;
    if (!params.isDictionary())
        return result;
    // Parameters a=1 and b=2 turn "u" into "u?a=1&b=2". The first pair brings its own "?", so the
    // URL is expected to have no query yet.
    bool first = true;
    for (std::size_t i = 0; i < params.size(); ++i) {
        const core::Value& value = params.valueAt(i);
        const std::string text = value.isString() ? value.asString() : value.description();
        result += first ? "?" : "&";
        first = false;
        result += params.keyAt(i);
        result += "=";
        // A value that cannot be escaped leaves "name=" with nothing after it.
        if (std::optional<std::string> escaped = escape(text, kParameterEscapeSet))
            result += *escaped;
    }
    return result;
}

core::Value URLTools::parseQueryParams(const std::string& query) {
    core::Value params = core::Value::dictionary();
    for (auto& [name, rest] : core::Url::queryPairs(query)) {
        // The value ends at a further "=": a rest of "b=c" gives "b".
        const std::string value = rest.substr(0, rest.find('='));
        // A value whose escapes do not decode is kept as it stands.
        params.set(name, core::Value(unescape(value).value_or(value)));
    }
    return params;
}

} // namespace lirvo
