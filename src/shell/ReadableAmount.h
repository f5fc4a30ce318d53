#pragma once

#include "core/Value.h"

#include <string>

// An amount of money as a reply gives it, when it reads as one: a number of
// at least 0, or a text of digits with at most one decimal point. A price
// that is missing, negative or a word shows as no amount at all, rather than
// a yen sign before nothing, a minus or the word.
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

} // namespace lirvo::readableAmount
