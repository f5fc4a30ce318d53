#pragma once

#include "ui/Image.h"

#include <string>

namespace lirvo {

// The bundle picture stretched with the caps, or none when the bundle has no
// picture of that name.
inline ui::ImagePtr stretchedImage(const std::string& name, double leftCapWidth, double topCapHeight) {
    ui::ImagePtr image = ui::Image::imageNamed(name);
    return image ? image->stretchableImageWithLeftCapWidth(leftCapWidth, topCapHeight) : nullptr;
}

} // namespace lirvo
