#pragma once

#include "core/Value.h"

#include <optional>

// A position as a reply gives it (a hotel's, a place's), when it reads as
// one: a latitude and a longitude, each a number or its decimal text (a
// sign allowed), within -90 to 90 and -180 to 180. Anything else (a word, a
// value missing, a figure past the poles) is no position: a map puts no pin
// for it, rather than a blank pin in the sea.
namespace lirvo::readablePosition {

struct Position {
    double latitude{0};
    double longitude{0};
};

std::optional<Position> of(const core::Value& latitude, const core::Value& longitude);

} // namespace lirvo::readablePosition
