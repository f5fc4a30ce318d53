/*
 * Draws the switch's two states with two stacked fills over a tinted background. Changing state
 * sets the upper fill's opacity and scales the lower one, and the animated form wraps that same
 * change in an animation. The constructor leaves the upper fill opaque although the state starts
 * as off, so the off look needs a setOn(false) call first.
 */
#include "shell/ToggleSwitchTrack.h"

#include "ui/ViewAnimation.h"

namespace lirvo {

namespace {

// Scaled this far down, the contrast fill no longer shows; a scale of 0
// would make its transform impossible to invert.
constexpr double kHiddenScale = 0.0001;

} // namespace

ToggleSwitchTrack::ToggleSwitchTrack(const ui::Rect& frame, ui::Color onColor, ui::Color offColor,
                                     ui::Color contrastColor)
    : ui::View(frame)
    , m_onTintColor(onColor)
    , m_tintColor(offColor)
    , m_contrastColor(contrastColor) {
    const double w = frame.width();
    const double h = frame.height();
    const ui::Point middle{w / 2, h / 2};
    layer().setCornerRadius(h / 2);
    setBackgroundColor(offColor);

    // A 51 by 31 track gets a 49 by 29 fill, which leaves a rim of 1 point on each side once
    // centred. The origin given here does not matter, because setCenter replaces it.
    m_contrastView = ui::View::create({frame.x(), frame.y(), w - 2, h - 2});
    m_contrastView->setBackgroundColor(contrastColor);
    m_contrastView->setCenter(middle);
    m_contrastView->layer().setCornerRadius((h - 2) / 2);
    addSubview(m_contrastView);

    m_onView = ui::View::create({frame.x(), frame.y(), w, h});
    m_onView->setBackgroundColor(onColor);
    m_onView->setCenter(middle);
    m_onView->layer().setCornerRadius(h / 2);
    addSubview(m_onView);
}

void ToggleSwitchTrack::setOn(bool on) {
    m_on = on;
    if (on) {
        m_onView->setAlpha(1);
        shrinkContrastView();
    } else {
        m_onView->setAlpha(0);
        growContrastView();
    }
}

void ToggleSwitchTrack::setOn(bool on, bool animated) {
    if (!animated) {
        setOn(on);
        return;
    }
    // The block holds `on` by reference, so it relies on being run before this call returns.
    ui::ViewAnimation::animate(kAnimationSeconds, 0, ui::animationOptions::kCurveEaseOut, [&] { setOn(on); });
}

void ToggleSwitchTrack::growContrastView() {
    m_contrastView->setTransform(ui::AffineTransform::identity());
}

void ToggleSwitchTrack::shrinkContrastView() {
    m_contrastView->setTransform(ui::AffineTransform::makeScale(kHiddenScale, kHiddenScale));
}

void ToggleSwitchTrack::setOnTintColor(ui::Color color) {
    m_onTintColor = color;
    m_onView->setBackgroundColor(color);
}

void ToggleSwitchTrack::setTintColor(ui::Color color) {
    m_tintColor = color;
    setBackgroundColor(color);
}

void ToggleSwitchTrack::setContrastColor(ui::Color color) {
    m_contrastColor = color;
    m_contrastView->setBackgroundColor(color);
}

} // namespace lirvo
