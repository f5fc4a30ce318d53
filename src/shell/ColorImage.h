#pragma once

#include "ui/Color.h"
#include "ui/Image.h"

// Plain-colour pictures for the selected and highlighted backgrounds of cells
// and buttons.
namespace lirvo::colorImage {

// A 1 x 1 point picture of the colour, at the screen's scale, not opaque (a
// colour with alpha keeps it).
ui::ImagePtr imageWithColor(ui::Color color);

} // namespace lirvo::colorImage
