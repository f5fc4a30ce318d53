/*
 * Draws a ring as two filled sectors that share one percentage and meet at the same angle. Orange
 * sweeps one way from the top and green the other way, so together they close the circle.
 */
#include "hotel/MyPercentLayer.h"

#include "ui/GraphicsContext.h"

#include <numbers>

namespace lirvo {

namespace {

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

} // namespace

ui::Color MyPercentLayer::orangeColor() {
    return ui::Color::colorWithRGBA(1.0, 0.404, 0, 1);
}

ui::Color MyPercentLayer::greenColor() {
    return ui::Color::colorWithRGB255(31, 208, 3);
}

void MyPercentLayer::drawInContext(ui::GraphicsContext& context) {
    context.setLineWidth(1);
    DrawRight(context);
    DrawLeft(context);
}

// The part still to reach: from the top against the growing angles.
void MyPercentLayer::DrawRight(ui::GraphicsContext& context) const {
    const ui::Rect frame = this->frame();
    const ui::Point centre{frame.width() / 2, frame.height() / 2};
    const double theta = m_percent * 360.0;
    context.setFillColor(orangeColor());
    // The inner arc runs out from the top and the outer arc comes back, so the path encloses a
    // band, not a wedge. At percent 0.25 theta is 90 and orange spans -90 to -180 degrees.
    context.addArc(centre, m_innerRadius, radians(-90), radians(-90 - theta), true);
    context.addArc(centre, m_outerRadius, radians(-90 - theta), radians(-90), false);
    context.addLineToPoint({centre.x, centre.y - m_innerRadius});
    context.closePath();
    context.fillPath();
}

// The score's share: from the top along the growing angles.
void MyPercentLayer::DrawLeft(ui::GraphicsContext& context) const {
    const ui::Rect frame = this->frame();
    const ui::Point centre{frame.width() / 2, frame.height() / 2};
    // At percent 0.25 theta is 270, so green ends at 180 degrees, the same direction as orange's
    // -180.
    const double theta = (1 - m_percent) * 360.0;
    context.setFillColor(greenColor());
    context.addArc(centre, m_innerRadius, radians(-90), radians(theta - 90), false);
    context.addArc(centre, m_outerRadius, radians(theta - 90), radians(-90), true);
    context.addLineToPoint({centre.x, centre.y - m_innerRadius});
    context.closePath();
    context.fillPath();
}

} // namespace lirvo
