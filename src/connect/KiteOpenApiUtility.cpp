#include "connect/KiteOpenApiUtility.h"

#include "connect/KiteApiLog.h"
#include "core/Text.h"
#include "ui/Application.h"

namespace lirvo {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int valueOf(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    if (c == '=')
        return 64;
    return -1;
}
} // namespace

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
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < data.size(); i += 3) {
        std::uint32_t group = static_cast<std::uint32_t>(data[i]) << 16;
        if (i + 1 < data.size())
            group |= static_cast<std::uint32_t>(data[i + 1]) << 8;
        if (i + 2 < data.size())
            group |= data[i + 2];
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += i + 1 < data.size() ? kAlphabet[(group >> 6) & 63] : '=';
        out += i + 2 < data.size() ? kAlphabet[group & 63] : '=';
    }
    return out;
}

std::optional<std::string>
KiteOpenApiUtility::base64EncodedStringWithUTF8String(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    return base64EncodedStringWithData(core::bytesFromString(*text));
}

std::optional<core::Bytes> KiteOpenApiUtility::dataWithBase64EncodedString(std::string_view text) {
    std::vector<int> values;
    for (unsigned char c : text)
        if (int value = valueOf(c); value >= 0)
            values.push_back(value);
    if (values.empty() || values.size() % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    for (auto it = values.rbegin(); it != values.rend() && *it == 64 && padding < 2; ++it)
        ++padding;
    core::Bytes out;
    out.reserve(values.size() / 4 * 3);
    for (std::size_t i = 0; i < values.size(); i += 4) {
        std::uint32_t group = 0;
        for (std::size_t j = 0; j < 4; ++j)
            group = (group << 6) | static_cast<std::uint32_t>(values[i + j] == 64 ? 0 : values[i + j]);
        out.push_back(static_cast<std::uint8_t>(group >> 16));
        out.push_back(static_cast<std::uint8_t>(group >> 8));
        out.push_back(static_cast<std::uint8_t>(group));
    }
    out.resize(out.size() - padding);
    return out;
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
