#pragma once

#include "ui/Geometry.h"
#include "ui/Image.h"

namespace lirvo {

// Small picture utilities the screens share.
class UtilMethod final {
public:
    UtilMethod() = delete;

    // The image drawn over the whole of a new scale-1 context of `size`
    // (the aspect is not kept); no image for no image.
    static ui::ImagePtr imageWithImageSimple(const ui::ImagePtr& image, ui::Size size);
};

} // namespace lirvo
