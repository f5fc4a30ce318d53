/*
 * Strokes an opaque white line along the view's bounds after the base drawing, and adds nothing
 * when no graphics context is current.
 */
#include "kiteui/DestRectView.h"

#include "ui/GraphicsContext.h"

namespace lirvo {

void DestRectView::drawRect(const ui::Rect& rect) {
    ui::View::drawRect(rect);
    ui::GraphicsContext* context = ui::GraphicsContext::current();
    if (context == nullptr)
        return;
    context->setStrokeColor(ui::Color::colorWithRGBA(1, 1, 1, 1));
    context->setLineWidth(kLineWidth);
    context->strokeRect({0, 0, bounds().width(), bounds().height()});
}

} // namespace lirvo
