/*
 * Passes app id calls on to the static record in CHXAppidConvert, turning its result code and
 * empty texts into a bool and optionals.
 */
#include "connect/HXAppidConvert.h"

#include "connect/CHXAppidConvert.h"

namespace lirvo {

bool HXAppidConvert::InitWithAppId(const std::optional<std::string>& appId) {
    if (!appId) {
        CHXAppidConvert::clear();
        return false;
    }
    return CHXAppidConvert::InitWithAppId(*appId) == 1;
}

std::optional<std::string> HXAppidConvert::GetConnectionAppId() const {
    std::string text = CHXAppidConvert::connectionText();
    if (text.empty())
        return std::nullopt;
    return text;
}

std::optional<std::string> HXAppidConvert::GetMKiteAppId() const {
    // The connection text decides here too; the second text is returned without a test of its own.
    if (CHXAppidConvert::connectionText().empty())
        return std::nullopt;
    return CHXAppidConvert::mkiteText();
}

} // namespace lirvo
