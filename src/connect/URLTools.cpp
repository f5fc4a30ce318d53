#include "connect/URLTools.h"
#include "core/Url.h"

namespace lirvo {

namespace {

bool alwaysEscaped(unsigned char byte) {
    return byte <= 0x20 || byte >= 0x7f ||
           std::string_view("\"%<>\\^`{|}").find(static_cast<char>(byte)) != std::string_view::npos;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool URLTools::isValidUTF8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t code = 0;
        if (byte < 0x80) {
            ++i;
            continue;
        } else if ((byte & 0xe0) == 0xc0) {
            length = 2;
            code = byte & 0x1f;
        } else if ((byte & 0xf0) == 0xe0) {
            length = 3;
            code = byte & 0x0f;
        } else if ((byte & 0xf8) == 0xf0) {
            length = 4;
            code = byte & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3f);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[length] || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff)
            return false;
        i += length;
    }
    return true;
}

std::optional<std::string> URLTools::escape(std::string_view text, std::string_view escapeSet) {
    if (!isValidUTF8(text))
        return std::nullopt;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (alwaysEscaped(byte) || escapeSet.find(c) != std::string_view::npos) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> URLTools::unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    if (!isValidUTF8(out))
        return std::nullopt;
    return out;
}

std::optional<std::string> URLTools::GetURLWithParam(const std::optional<std::string>& url,
                                                     const core::Value& params) {
    if (!url)
        return std::nullopt;
    std::string result = *url;
    if (!params.isDictionary())
        return result;
    bool first = true;
    for (std::size_t i = 0; i < params.size(); ++i) {
        const core::Value& value = params.valueAt(i);
        const std::string text = value.isString() ? value.asString() : value.description();
        result += first ? "?" : "&";
        first = false;
        result += params.keyAt(i);
        result += "=";
        if (std::optional<std::string> escaped = escape(text, kParameterEscapeSet))
            result += *escaped;
    }
    return result;
}

core::Value URLTools::parseQueryParams(const std::string& query) {
    core::Value params = core::Value::dictionary();
    for (auto& [name, rest] : core::Url::queryPairs(query)) {
        const std::string value = rest.substr(0, rest.find('='));
        params.set(name, core::Value(unescape(value).value_or(value)));
    }
    return params;
}

} // namespace lirvo
