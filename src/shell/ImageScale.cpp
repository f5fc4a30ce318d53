/*
 * Redraws a picture to fill a given box exactly, without keeping its proportions.
 */
#include "shell/ImageScale.h"

#include "ui/GraphicsContext.h"
#include "ui/Screen.h"

namespace lirvo::imageScale {

ui::ImagePtr scaleToSize(const ui::ImagePtr& image, ui::Size size) {
    if (!image || image->size().width == 0 || image->size().height == 0)
        return image;
    if (ui::Screen::mainScreen().scale() == 2.0)
        size = {size.width * 2, size.height * 2};
    // Compared after the doubling: for 40 x 30 points at scale 2, an 80 x 60 image comes back
    // untouched while a 40 x 30 one is redrawn.
    if (image->size() == size)
        return image;
    ui::ImageContext context(size, false, 1);
    context.context().drawImage(image, {0, 0, size.width, size.height});
    return context.image();
}

} // namespace lirvo::imageScale
