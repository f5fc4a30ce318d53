#pragma once

#include "core/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lirvo {

class KiteApiMessage;

// The vendor's web share page, used for a link share when Kite is missing or
// too old, and the return from it: the page opens
// "heron<app id>://<callback host>/...?#action=shareToKite&result=..." and
// that URL reads back as Kite's answer to the share (a type-6 message).
class KiteWebViewKit final {
public:
    static constexpr const char* kReturnSeparator = "?#";

    static KiteWebViewKit& instance();

    // The send result: 0 when the page was opened in the browser.
    int shareToFriend(const std::shared_ptr<KiteApiMessage>& message);

    static bool canHanleOpenUrlFromSafari(const std::optional<std::string>& url);
    static std::shared_ptr<KiteApiMessage> messageWithSafariUrl(const std::optional<std::string>& url);
    static std::optional<core::Value> JSONValue(const std::optional<std::string>& text);
    // The text after the first separator split at "&" and each part at "=";
    // parts of exactly two pieces with a non-empty key, percent-unescaped.
    static core::Value dictionaryByParseUrlFromSeparator(std::string_view text, std::string_view separator);
};

} // namespace lirvo
