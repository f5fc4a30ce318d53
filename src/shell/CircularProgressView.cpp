#include "shell/CircularProgressView.h"

#include "ui/GraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace lirvo {

namespace {

constexpr double kRadiansPerDegree = 0.0174532925;
constexpr double kTopDegrees = 270;        // where the ring starts (the top)
constexpr double kFullTurnDegrees = 359.9; // a full pie would close into nothing
constexpr double kCapWidthOfRadius = 0.3;  // the ring's width
constexpr double kCapCentreOfRadius = 0.85;
constexpr double kHoleOfRadius = 0.7;
constexpr double kTrackAlpha = 0.3;

} // namespace

CircularProgressView::CircularProgressView()
    : CircularProgressView(ui::Rect{0, 0, kDefaultSide, kDefaultSide}) {}

CircularProgressView::CircularProgressView(const ui::Rect& frame)
    : ui::View(frame) {
    setBackgroundColor(ui::Color::clearColor());
}

void CircularProgressView::setProgress(float progress) {
    m_progress = progress;
    setNeedsDisplay();
}

void CircularProgressView::drawRect(const ui::Rect& rect) {
    ui::GraphicsContext* context = ui::GraphicsContext::current();
    if (context == nullptr)
        return;
    const double width = rect.size.width;
    const double height = rect.size.height;
    // Every user makes the ring square, so the swapped centre is the centre.
    const ui::Point centre{height / 2, width / 2};
    const double radius = std::min(width, height) / 2;

    // The faint full disc.
    const ui::Color track = ui::Color::colorWithWhite(1, kTrackAlpha);
    context->setFillColor(track);
    m_trackTintColor = track;
    context->moveToPoint(centre);
    context->addArc(centre, radius, kTopDegrees * kRadiansPerDegree, -90 * kRadiansPerDegree, false);
    context->closePath();
    context->fillPath();

    // The pie of what arrived, from the top.
    const ui::Color filled = ui::Color::whiteColor();
    context->setFillColor(filled);
    m_progressTintColor = filled;
    const double endDegrees = static_cast<double>(m_progress) * kFullTurnDegrees - 90;
    const double end = endDegrees * kRadiansPerDegree;
    context->moveToPoint(centre);
    context->addArc(centre, radius, kTopDegrees * kRadiansPerDegree, end, false);
    context->closePath();
    context->fillPath();

    // Round caps at the start (the top) and at the end of the pie.
    const double cap = radius * kCapWidthOfRadius;
    context->fillEllipseInRect({centre.x - cap / 2, 0, cap, cap});
    const ui::Point endCap{radius * (1 + kCapCentreOfRadius * std::cos(end)),
                           radius * (1 + kCapCentreOfRadius * std::sin(end))};
    context->fillEllipseInRect({endCap.x - cap / 2, endCap.y - cap / 2, cap, cap});

    // Cutting the middle out leaves the ring.
    context->setBlendMode(ui::BlendMode::Clear);
    const double hole = radius * kHoleOfRadius;
    context->fillEllipseInRect({centre.x - hole, centre.y - hole, 2 * hole, 2 * hole});
}

} // namespace lirvo
