/*
 * Joins the parts of a URL into one string, adding a query only when there is at least one pair.
 */
#include "connect/KiteApiURLEncoder.h"

namespace lirvo {

std::optional<std::string> KiteApiURLEncoder::urlWithScheme(const std::string& scheme,
                                                            const std::optional<std::string>& host,
                                                            const std::optional<std::string>& path,
                                                            const core::Value& queryItem) {
    if (scheme.empty())
        return std::nullopt;
    std::string text = scheme + "://" + host.value_or("") + path.value_or("");
    if (!queryItem.isDictionary() || queryItem.size() == 0)
        return text;
    text += "?";
    for (const auto& key : queryItem.keys())
        text += key + "=" + queryItem.get(key).stringValue() + "&";
    text.pop_back();
    return text;
}

} // namespace lirvo
