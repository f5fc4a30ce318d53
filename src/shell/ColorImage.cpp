/*
 * Fills a single point offscreen and returns it as a picture.
 */
#include "shell/ColorImage.h"

#include "ui/GraphicsContext.h"

namespace lirvo::colorImage {

ui::ImagePtr imageWithColor(ui::Color color) {
    const ui::Rect pixel{0, 0, 1, 1};
    // False keeps alpha; 0 takes the screen's scale.
    ui::ImageContext context(pixel.size, false, 0);
    context.context().setFillColor(color);
    context.context().fillRect(pixel);
    return context.image();
}

} // namespace lirvo::colorImage
