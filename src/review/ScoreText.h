#pragma once

#include "core/Value.h"

#include <string>

namespace lirvo::scoreText {

// A review score as the comment screens print it: "10" for exactly ten,
// one decimal for anything else ("8.5", "9.0", "0.0").
std::string text(const core::Value& score);
// The same inside a format with one float conversion ("性价比:%.1f"): the
// ".1" becomes ".0" for exactly ten.
std::string text(const std::string& label, const core::Value& score);

} // namespace lirvo::scoreText
