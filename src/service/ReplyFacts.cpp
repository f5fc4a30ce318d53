#include "service/ReplyFacts.h"

#include "core/Text.h"

#include <cmath>
#include <string>

namespace lirvo {

namespace {

// Digits alone, after an optional sign.
bool isWholeNumberText(const std::string& text) {
    std::size_t at = text.size() > 1 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (at == text.size())
        return false;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9')
            return false;
    }
    return true;
}

} // namespace

std::optional<long long> ReplyFacts::isokForReads(const core::Value& reply) {
    if (!reply.isDictionary())
        return std::nullopt;
    const core::Value& isok = reply["isok"];
    if (isok.isNull())
        return std::nullopt;
    return isok.integerValue();
}

std::optional<long long> ReplyFacts::isokForChanges(const core::Value& reply) {
    if (!reply.isDictionary())
        return std::nullopt;
    const core::Value& isok = reply["isok"];
    if (isok.isInteger())
        return isok.integerValue();
    if (isok.isDouble() || isok.isDecimal()) {
        const double value = isok.doubleValue();
        if (std::isfinite(value) && std::floor(value) == value && std::fabs(value) < 1e15)
            return static_cast<long long>(value);
        return std::nullopt;
    }
    if (isok.isString()) {
        const std::string text = core::text::trimWhitespaceAndNewlines(isok.asString());
        if (isWholeNumberText(text))
            return core::text::integerValue(text);
    }
    return std::nullopt;
}

} // namespace lirvo
