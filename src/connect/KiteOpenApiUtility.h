#pragma once

#include "core/Bytes.h"

#include <optional>
#include <string>
#include <string_view>

namespace lirvo {

// Helpers of the Kite share: Base64 as Kite reads it and URL opening.
class KiteOpenApiUtility final {
public:
    KiteOpenApiUtility() = delete;

    static bool canOpenURL(const std::optional<std::string>& url);
    // 0 when opened; -1 for none, a URL nobody opens (logged) or a failed open.
    static int openURL(const std::optional<std::string>& url);

    // The standard alphabet with "=" padding, no line breaks.
    static std::string base64EncodedStringWithData(const core::Bytes& data);
    static std::optional<std::string>
    base64EncodedStringWithUTF8String(const std::optional<std::string>& text);
    // Every byte outside the alphabet and "=" is skipped; none when what is
    // left is empty or not a multiple of 4. Each trailing "=" (two at most)
    // drops one byte.
    static std::optional<core::Bytes> dataWithBase64EncodedString(std::string_view text);
    static std::optional<std::string> UTF8StringWithBase64String(std::string_view text);
};

} // namespace lirvo
