/*
 * Resizes by redrawing: a 200 by 100 picture asked for at 50 by 50 comes out squeezed.
 */
#include "shell/UtilMethod.h"

#include "ui/GraphicsContext.h"

namespace lirvo {

ui::ImagePtr UtilMethod::imageWithImageSimple(const ui::ImagePtr& image, ui::Size size) {
    if (!image)
        return nullptr;
    ui::ImageContext context(size, false, 1);
    context.context().drawImage(image, {0, 0, size.width, size.height});
    return context.image();
}

} // namespace lirvo
