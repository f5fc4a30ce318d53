#pragma once

#include "core/Value.h"

#include <optional>
#include <string>
#include <string_view>

// Every screen that shows a review score (the hotel list's rows and its
// map's pins, the favourites and frequent hotels, the hotel detail's ring,
// the comment list) reads it here, so a hotel the reply gives no score
// (null, absent, blank, a word) shows none rather than "0.0" or a bare unit.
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
// A hotel's score as its rows and the map's pin print it: the reply's own
// text of it followed by `unit` ("8.1分"); nothing at all for no score.
std::string withUnit(const core::Value& score, std::string_view unit);

} // namespace lirvo::scoreText
