#pragma once

#include "core/Value.h"

#include <cstdint>
#include <optional>
#include <string>

// A count or an amount as a reply gives it, when it reads as one: a number
// of at least 0, or a text of digits with at most one decimal point. Every
// screen that shows one (comments, rooms left, prices, order amounts, cash
// back, minutes and fares) reads it here and keeps its own format. One that
// is missing, negative or a word shows as nothing at all (the label left out
// as for a missing field), rather than a yen sign before nothing, a minus or
// the word. Values that decide behaviour (a guarantee rule's room count)
// keep their own rules.
namespace lirvo::readableAmount {

inline std::string ofText(const std::string& text) {
    bool digit = false;
    bool point = false;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return {};
    }
    return digit ? text : std::string();
}

inline std::string of(const core::Value& value) {
    if (value.isInteger() || value.isDouble())
        return value.doubleValue() >= 0 ? value.stringValue() : std::string();
    if (!value.isString() && !value.isDecimal())
        return {};
    return ofText(value.stringValue());
}

// The whole part (decimals cut off) of what `of` reads, when it fits 64 bits.
inline std::optional<std::int64_t> wholeOf(const core::Value& value) {
    if (value.isDouble()) {
        const double number = value.doubleValue();
        // 2^63 is the first double past the range.
        if (!(number >= 0) || number >= 9223372036854775808.0)
            return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    const std::string text = of(value);
    if (text.empty())
        return std::nullopt;
    std::int64_t whole = 0;
    for (char c : text) {
        if (c == '.')
            break;
        if (__builtin_mul_overflow(whole, 10, &whole) || __builtin_add_overflow(whole, c - '0', &whole))
            return std::nullopt;
    }
    return whole;
}

} // namespace lirvo::readableAmount
