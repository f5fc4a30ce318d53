#pragma once

#include "ui/Geometry.h"
#include "ui/Image.h"

// Fitting a picture to the size a view wants, in points.
namespace lirvo::imageScale {

// The image at `size` points, drawn into a scale-1 context of that many
// pixels on a scale-2 screen (the size is doubled there). The image itself
// comes back when it already has that size, when it has no width or height,
// and for no image.
ui::ImagePtr scaleToSize(const ui::ImagePtr& image, ui::Size size);

} // namespace lirvo::imageScale
