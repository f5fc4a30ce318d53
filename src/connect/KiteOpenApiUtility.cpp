#include "connect/KiteOpenApiUtility.h"

#include "connect/KiteApiLog.h"
#include "core/Base64.h"
#include "core/Text.h"
#include "ui/Application.h"

namespace lirvo {

bool KiteOpenApiUtility::canOpenURL(const std::optional<std::string>& url) {
    return url && ui::Application::shared().canOpenURL(*url);
}

int KiteOpenApiUtility::openURL(const std::optional<std::string>& url) {
    if (!url)
        return -1;
    if (!canOpenURL(url)) {
        KITE_API_LOG("unable to open url:%s", url->c_str());
        return -1;
    }
    return ui::Application::shared().openURL(*url) ? 0 : -1;
}

std::string KiteOpenApiUtility::base64EncodedStringWithData(const core::Bytes& data) {
    return core::Base64::encode(data);
}

std::optional<std::string>
KiteOpenApiUtility::base64EncodedStringWithUTF8String(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    return base64EncodedStringWithData(core::bytesFromString(*text));
}

// The kit's reading: what is not of the alphabet is skipped, and whole groups of four must be left.
std::optional<core::Bytes> KiteOpenApiUtility::dataWithBase64EncodedString(std::string_view text) {
    return core::Base64::decode(text, core::Base64::Reading::WholeGroups);
}

std::optional<std::string> KiteOpenApiUtility::UTF8StringWithBase64String(std::string_view text) {
    std::optional<core::Bytes> data = dataWithBase64EncodedString(text);
    if (!data)
        return std::nullopt;
    std::string decoded = core::stringFromBytes(*data);
    // Bytes that are no UTF-8 are no text: nothing, as the platform's string
    // from such bytes is.
    if (!core::text::isValidUtf8(decoded))
        return std::nullopt;
    return decoded;
}

} // namespace lirvo
