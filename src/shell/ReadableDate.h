#pragma once

#include "core/Value.h"

#include <string>

// A day as a reply gives it (a stay's check-in, a booking's time), when it
// reads as one: a text that starts with a calendar day "yyyy-MM-dd", alone or
// followed by its time after a blank ("2013-05-01 10:22:08"). Anything else
// (a number, a word, a day no calendar has) reads as no day, and a screen
// leaves it out with its caption rather than show "入住日期：7".
namespace lirvo::readableDate {

// The text as it stands when it reads as a day, else the empty text.
std::string of(const core::Value& value);

} // namespace lirvo::readableDate
