#pragma once

#include "imaging/Bitmap.h"
#include "imaging/Orientation.h"

#include <optional>

namespace lirvo {

// The share's preview picture fitted into maxWidth × maxHeight pixels: the
// shorter side is fitted and the longer one cropped around the centre; a
// picture already within both is returned as it is. Drawn turned by its
// orientation (mirroring is not applied). None for no picture or a negative
// maximum.
std::optional<imaging::Bitmap> KiteApiScaledPicture(const std::optional<imaging::Bitmap>& picture,
                                                    imaging::Orientation orientation, double maxWidth,
                                                    double maxHeight);

} // namespace lirvo
