#pragma once

#include "ui/Font.h"

#include <functional>
#include <string>

namespace lirvo {

// The height that a text wrapped within a box takes, as the list screens
// size their rows from it (comments, introductions, review notes). One
// function for all of them, from the kit's text metrics (word wrapping,
// whole lines that fit the box's height); tests may put another in its
// place to give a row a chosen height.
namespace measuredText {

using Measurer =
    std::function<double(const std::string& text, const ui::Font& font, double width, double maxHeight)>;

// The measured height in points (0 for an empty text).
double heightOfText(const std::string& text, const ui::Font& font, double width, double maxHeight);

// Replaces the measurer; an empty one brings back the kit's.
void setMeasurerForTesting(Measurer measurer);

} // namespace measuredText
} // namespace lirvo
