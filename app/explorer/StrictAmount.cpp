/*
 * Turns a text or a reply's value into one plain spelling of an amount, so that equal amounts
 * compare as equal strings. Decimal numbers and texts all go through the same character scan,
 * while integers are printed directly, and the whole part is cut from that spelling. Input that is
 * no amount gives none, never a zero.
 */
#include "explorer/StrictAmount.h"

#include <cmath>
#include <cstdio>

namespace lirvo::explorer::strictAmount {

std::optional<std::string> ofText(const std::string& text) {
    // The whole part's digits without leading zeros, then the fraction's without trailing ones.
    std::string whole;
    std::string fraction;
    bool point = false;
    bool digit = false;
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        // Set for leading zeros too, though they are not stored: "0" and "000" become "0", while
        // "" and "." are refused.
        digit = true;
        if (point)
            fraction.push_back(c);
        else if (!whole.empty() || c != '0')
            whole.push_back(c);
    }
    if (!digit)
        return std::nullopt;
    // "838.00" loses its whole fraction here, so no point is written either.
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    std::string amount = whole.empty() ? std::string("0") : whole;
    if (!fraction.empty()) {
        amount.push_back('.');
        amount.append(fraction);
    }
    return amount;
}

std::optional<std::string> of(const core::Value& value) {
    if (value.isInteger()) {
        if (value.integerValue() < 0)
            return std::nullopt;
        return std::to_string(value.integerValue());
    }
    if (value.isDouble()) {
        const double number = value.doubleValue();
        if (!std::isfinite(number) || number < 0)
            return std::nullopt;
        char text[64];
        // Fixed notation keeps out the exponent that ofText would refuse: 838.5 prints as
        // "838.500000" and comes back as "838.5".
        std::snprintf(text, sizeof text, "%.6f", number);
        return ofText(text);
    }
    if (value.isString() || value.isDecimal())
        return ofText(value.stringValue());
    return std::nullopt;
}

std::optional<std::int64_t> wholeOf(const core::Value& value) {
    const std::optional<std::string> amount = of(value);
    if (!amount)
        return std::nullopt;
    std::int64_t whole = 0;
    // Without a point, find gives npos and substr takes the whole text.
    for (char c : amount->substr(0, amount->find('.'))) {
        if (__builtin_mul_overflow(whole, 10, &whole) || __builtin_add_overflow(whole, c - '0', &whole))
            return std::nullopt;
    }
    return whole;
}

} // namespace lirvo::explorer::strictAmount
