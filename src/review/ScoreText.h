#pragma once

#include "core/Value.h"

#include <optional>
#include <string>

namespace lirvo::scoreText {

// A review score as the reply gives it, when it is one: a number (or its
// decimal text) from 0 to 10. Anything else (negative, past ten, a word,
// missing) is no score.
std::optional<double> valueOf(const core::Value& score);
// A review score as the comment screens print it: "10" for exactly ten,
// one decimal for anything else ("8.5", "9.0", "0.0"); nothing at all for
// what is no score, so no "-5.0" shows.
std::string text(const core::Value& score);
// The same after its label ("性价比:8.5"); label and score are left out
// together for what is no score.
std::string text(const std::string& label, const core::Value& score);

} // namespace lirvo::scoreText
