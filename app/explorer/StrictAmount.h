#pragma once

#include "core/Value.h"

#include <cstdint>
#include <optional>
#include <string>

// The checks' own reading of an amount, kept apart from the app's reader so that a fault in the
// app's reading shows as a screen that differs from the reply. An amount is a whole number of at
// least 0, or a decimal one with digits on at least one side of a single point, given as a JSON
// number or as such a text with nothing around it; anything else (a sign, blanks, a word, an
// exponent, a second point) is no amount. Read amounts compare by value: "838", "0838" and
// "838.00" are the same amount.
namespace lirvo::explorer::strictAmount {

// The amount in its plainest spelling ("838.50" -> "838.5", "0838" -> "838", ".5" -> "0.5"); none
// when the text is no amount.
std::optional<std::string> ofText(const std::string& text);
// The same for a reply's value (a number or a text); none for any other kind or a negative number.
std::optional<std::string> of(const core::Value& value);
// The whole part of an amount (decimals cut off), when it fits 64 bits.
std::optional<std::int64_t> wholeOf(const core::Value& value);

} // namespace lirvo::explorer::strictAmount
