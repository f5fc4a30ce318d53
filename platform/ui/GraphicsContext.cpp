/*
 * Records drawing calls as operations and turns the record into an image value. Most calls format
 * their colours and parameters into a DrawOperation at once, while path calls build up a text and
 * a bounding box that fillPath records as one operation. Contexts form a stack through one shared
 * pointer: the constructor makes a context current and the destructor restores the one before, so
 * they must be destroyed in reverse order of creation. ImageContext reads the operations back to
 * choose how to describe the image.
 */
#include "ui/GraphicsContext.h"

#include "ui/Layer.h"
#include "ui/Screen.h"
#include "ui/View.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Shared by all contexts without synchronization, so they must be created and destroyed on one
// thread.
GraphicsContext*& currentContext() {
    static GraphicsContext* context = nullptr;
    return context;
}

std::string pointText(Point p) {
    return formatNumber(p.x) + " " + formatNumber(p.y);
}

} // namespace

std::string DrawOperation::description() const {
    std::string text = kind + " " + rect.shortDescription();
    if (!detail.empty()) {
        text += " " + detail;
    }
    return text;
}

GraphicsContext::GraphicsContext(Size size, double scale)
    : m_size(size)
    , m_scale(scale)
    , m_previous(currentContext()) {
    currentContext() = this;
}

GraphicsContext::~GraphicsContext() {
    currentContext() = m_previous;
}

GraphicsContext* GraphicsContext::current() {
    return currentContext();
}

void GraphicsContext::setBlendMode(BlendMode mode) {
    m_blend = mode;
    static const char* names[] = {"normal", "clear", "copy"};
    // The change is itself an operation, so a fill after it is no longer the sole entry and
    // ImageContext::image lists the steps instead of giving a solid image.
    record("blendMode", {}, names[static_cast<int>(mode)]);
}

DrawOperation& GraphicsContext::record(std::string kind, const Rect& rect, std::string detail) {
    // Callers use the returned reference to add a colour or image. It holds only until the next
    // record, which may reallocate the vector.
    m_operations.push_back({std::move(kind), rect, std::move(detail), std::nullopt, nullptr});
    return m_operations.back();
}

void GraphicsContext::fillRect(const Rect& rect) {
    DrawOperation& op = record("fillRect", rect, m_fill.description());
    // The detail names the colour in every mode, but only a normal fill keeps it as a value, which
    // a solid image needs.
    if (m_blend == BlendMode::Normal) {
        op.color = m_fill;
    }
}

void GraphicsContext::strokeRect(const Rect& rect) {
    record("strokeRect", rect, m_stroke.description() + " width " + formatNumber(m_lineWidth));
}

void GraphicsContext::fillEllipseInRect(const Rect& rect) {
    record("fillEllipse", rect, m_fill.description());
}

void GraphicsContext::moveToPoint(Point p) {
    m_path = "M " + pointText(p);
    includeInPath(p);
}

void GraphicsContext::addLineToPoint(Point p) {
    m_path += " L " + pointText(p);
    includeInPath(p);
}

void GraphicsContext::addArc(Point center, double radius, double startRadians, double endRadians,
                             bool clockwise) {
    // Angles in whole thousandths of a radian keep the record stable.
    auto angle = [](double r) { return formatNumber(std::round(r * 1000) / 1000); };
    // Around (50, 50) with radius 40, from 0 to pi clockwise, this adds "A 50 50 r 40 0 3.142 cw",
    // and the bounds take in (10, 10) and (90, 90).
    m_path += " A " + pointText(center) + " r " + formatNumber(radius) + " " + angle(startRadians) + " " +
              angle(endRadians) + (clockwise ? " cw" : " ccw");
    // The whole circle bounds the arc: enough to say where a pie or ring was drawn.
    includeInPath({center.x - radius, center.y - radius});
    includeInPath({center.x + radius, center.y + radius});
}

void GraphicsContext::closePath() {
    m_path += " Z";
}

void GraphicsContext::fillPath() {
    // The corners keep their old values after a fill, so they count only while m_pathHasPoints is
    // set.
    Rect bounds =
        m_pathHasPoints ? Rect{m_pathMin, {m_pathMax.x - m_pathMin.x, m_pathMax.y - m_pathMin.y}} : Rect{};
    record("fillPath", bounds, m_fill.description() + " " + m_path).color = m_fill;
    m_path.clear();
    m_pathHasPoints = false;
}

void GraphicsContext::includeInPath(Point p) {
    if (!m_pathHasPoints) {
        // The first point seeds both corners; starting from zero would stretch the box to the
        // origin.
        m_pathMin = m_pathMax = p;
        m_pathHasPoints = true;
        return;
    }
    m_pathMin = {std::min(m_pathMin.x, p.x), std::min(m_pathMin.y, p.y)};
    m_pathMax = {std::max(m_pathMax.x, p.x), std::max(m_pathMax.y, p.y)};
}

void GraphicsContext::drawImage(const ImagePtr& image, const Rect& rect) {
    // A null image is still recorded, as "(null)"; the null pointer keeps it from being taken for
    // a scaled copy.
    record("drawImage", rect, image ? image->description() : "(null)").image = image;
}

void GraphicsContext::drawText(const std::string& text, const Rect& rect, const Font& font,
                               TextAlignment alignment) {
    // Indexed by the alignment's value, so the order must match TextAlignment.
    static const char* names[] = {"left", "center", "right"};
    record("drawText", rect,
           "\"" + text + "\" " + font.description() + " " + names[static_cast<int>(alignment)] + " " +
               m_fill.description());
}

void GraphicsContext::renderLayer(const Layer& layer) {
    const View* view = layer.view();
    // The frame goes into the detail because image() builds its "rendering of" text from the
    // detail alone, without the bounds.
    record("renderLayer", layer.bounds(),
           (view ? view->className() : layer.className()) + " " + layer.frame().shortDescription());
}

// Negative scales take the screen's scale too. Constructing m_context makes it current, so code
// drawing through GraphicsContext::current() reaches this image.
ImageContext::ImageContext(Size size, bool opaque, double scale)
    : m_context(size, scale > 0 ? scale : Screen::mainScreen().scale())
    , m_opaque(opaque) {}

ImagePtr ImageContext::image() const {
    const auto& ops = m_context.operations();
    Size size = m_context.size();
    double scale = m_context.scale();
    Rect whole{0, 0, size.width, size.height};
    // One fill must cover the whole area: (0 0; 1 1) makes a 1 x 1 context solid, but in a 2 x 1
    // context it is described as an ordinary step.
    if (ops.size() == 1 && ops[0].kind == "fillRect" && ops[0].color && ops[0].rect.contains(whole)) {
        Color fill = *ops[0].color;
        if (m_opaque) {
            fill = fill.colorWithAlphaComponent(1);
        }
        return Image::drawnImage(size, scale, "solid " + fill.description(), fill);
    }
    // The rectangle must match exactly; an inset or oversized draw is described as a step.
    if (ops.size() == 1 && ops[0].kind == "drawImage" && ops[0].image && ops[0].rect == whole) {
        return Image::drawnImage(size, scale, "scaled copy of " + ops[0].image->description(), std::nullopt,
                                 ops[0].image);
    }
    std::string what;
    for (const auto& op : ops) {
        if (!what.empty()) {
            what += "; ";
        }
        what += op.description();
    }
    if (ops.size() == 1 && ops[0].kind == "renderLayer") {
        return Image::drawnImage(size, scale, "rendering of " + ops[0].detail);
    }
    // Several steps are joined by "; ", and a context nothing was drawn into gives "blank".
    return Image::drawnImage(size, scale, what.empty() ? "blank" : what);
}

} // namespace ui
