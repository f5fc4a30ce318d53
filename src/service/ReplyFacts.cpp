/*
 * Reads integers out of reply values by a loose and a strict rule. isokForReads takes whatever
 * integerValue makes of a value that is not null, while isokForChanges goes through wholeNumber,
 * which branches on the value's kind and gives none when no branch fits.
 */
#include "service/ReplyFacts.h"

#include "core/Text.h"

#include <cmath>
#include <string>

namespace lirvo {

namespace {

// Digits alone, after an optional sign.
bool isWholeNumberText(const std::string& text) {
    // The sign is skipped only when something follows it, so "-5" passes and a lone "-" fails in
    // the loop.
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
    return wholeNumber(reply["isok"]);
}

std::optional<long long> ReplyFacts::wholeNumber(const core::Value& value) {
    if (value.isInteger())
        return value.integerValue();
    if (value.isDouble() || value.isDecimal()) {
        const double number = value.doubleValue();
        // These tests guard the cast, which is undefined for NaN, infinity or a double out of
        // range; 3.0 gives 3, 3.5 gives none.
        if (std::isfinite(number) && std::floor(number) == number && std::fabs(number) < 1e15)
            return static_cast<long long>(number);
        return std::nullopt;
    }
    if (value.isString()) {
        const std::string text = core::text::trimWhitespaceAndNewlines(value.asString());
        if (isWholeNumberText(text))
            return core::text::integerValue(text);
    }
    return std::nullopt;
}

} // namespace lirvo
