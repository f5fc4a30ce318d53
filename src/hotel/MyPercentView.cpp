/*
 * Shows a score from 0 to 10 as a ring with a number, driven by a step counter that falls from
 * 100, all orange, towards a target of 100 minus ten times the score. setPercent() either jumps to
 * that target or schedules ticks. Each tick draws one step through animate(), which updates the
 * layer first and then lays out the labels, since the text is read back from the layer.
 */
#include "hotel/MyPercentView.h"

#include "core/RunLoop.h"
#include "hotel/MyPercentLayer.h"
#include "ui/Screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace lirvo {

namespace {

ui::Color ringGreen() {
    return ui::Color::colorWithRGB255(31, 208, 3);
}

std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

} // namespace

MyPercentView::MyPercentView(const ui::Rect& frame, double radius)
    : ui::View(frame) {
    setup(radius);
}

MyPercentView::~MyPercentView() {
    stopCounting();
}

void MyPercentView::setup(double radius) {
    setUserInteractionEnabled(false);
    setBackgroundColor(ui::Color::clearColor());
    setClipsToBounds(false);
    m_num = 100;
    const double w = frame().width();
    const double h = frame().height();

    m_percentLabel = std::make_shared<ui::Label>(ui::Rect{0, 0, 0.625 * w, h});
    m_percentLabel->setFont(ui::Font::boldSystemFontOfSize(18));
    m_percentLabel->setTextColor(ringGreen());
    m_percentLabel->setTextAlignment(ui::TextAlignment::Right);
    m_percentLabel->setBackgroundColor(ui::Color::clearColor());
    m_percentLabel->setAdjustsFontSizeToFitWidth(true);
    addSubview(m_percentLabel);

    m_unitLabel = std::make_shared<ui::Label>(ui::Rect{0.625 * w, 1, w, h});
    m_unitLabel->setFont(ui::Font::systemFontOfSize(12));
    m_unitLabel->setTextColor(ringGreen());
    m_unitLabel->setTextAlignment(ui::TextAlignment::Left);
    m_unitLabel->setBackgroundColor(ui::Color::clearColor());
    m_unitLabel->setAdjustsFontSizeToFitWidth(true);
    addSubview(m_unitLabel);

    const double scale = ui::Screen::mainScreen().scale();
    m_thumbLayer = ui::Layer::create();
    m_thumbLayer->setContentsScale(scale);
    m_thumbLayer->setContents(m_thumb);
    m_thumbLayer->setFrame({w / 2, 0, 0, 0});
    m_thumbLayer->setHidden(true);

    m_percentLayer = std::make_shared<MyPercentLayer>();
    m_percentLayer->setContentsScale(scale);
    // The ring is 4 points thick; with a radius of 0 or less both radii stay at the layer's own 0.
    if (radius > 0) {
        m_percentLayer->setInnerRadius(radius - 4);
        m_percentLayer->setOuterRadius(radius);
    }
    m_percentLayer->setPercent(0);
    m_percentLayer->setFrame(bounds());
    m_percentLayer->setNeedsDisplay();
    layer().addSublayer(m_percentLayer);
    layer().addSublayer(m_thumbLayer);

    // Comes last because animate() uses the labels and both layers; a score of 0 gives step 100, a
    // fully orange ring.
    setPercent(0, false);
}

// The step the count-up ends on. A score outside 0 to 10 ends at the ring's
// edge: the count would never meet a step below 0 or above 100 and would tick on.
int MyPercentView::target() const {
    // A score of 8.7 gives 100 - 87 = 13.
    return std::clamp(100 - static_cast<int>(std::lround(10 * m_percent)), 0, 100);
}

void MyPercentView::setPercent(double score, bool animated) {
    m_hasScore = true;
    // Starting again from 100 keeps the counter at or above the target, which a count that only
    // goes down needs in order to meet it, even when a new score arrives in mid-count.
    m_num = 100;
    m_percent = score;
    if (score < 0)
        animate(m_num);
    if (animated) {
        if (m_counting)
            return; // the running count-up goes on to the new score
        m_counting = true;
        scheduleTick();
        return;
    }
    // A tick still pending finds the counter at the target and stops the count.
    m_num = target();
    animate(m_num);
}

void MyPercentView::setNoScore() {
    stopCounting();
    m_hasScore = false;
    m_percent = 0;
    m_num = 100;
    animate(m_num);
}

void MyPercentView::scheduleTick() {
    std::weak_ptr<MyPercentView> weak = std::static_pointer_cast<MyPercentView>(sharedView());
    m_tick = ui::MainLoop::performAfter(
        kTickSeconds,
        [weak] {
            auto alive = weak.lock();
            if (!alive)
                return;
            // Cleared before timeAction(), as this tick has already fired and stopCounting() must
            // not try to cancel it.
            alive->m_tick = 0;
            alive->timeAction();
            if (alive->m_counting)
                alive->scheduleTick();
        },
        ui::MainLoop::Kind::AnimationEnd, core::RunLoop::kDefaultMode);
}

void MyPercentView::stopCounting() {
    m_counting = false;
    if (m_tick != 0) {
        ui::MainLoop::cancel(m_tick);
        m_tick = 0;
    }
}

void MyPercentView::timeAction() {
    // The target step is drawn too: for a score of 9 the steps run from 100 to 10, 91 ticks or
    // about 1.8 seconds, and the counter is left at 9.
    if (m_num == target())
        stopCounting();
    animate(m_num);
    --m_num;
}

void MyPercentView::animate(int n) {
    const double percent = std::clamp(n / 100.0, 0.0, 1.0);
    m_percentLayer->setPercent(percent);
    setNeedsLayout();
    layoutIfNeeded();
    m_percentLayer->setNeedsDisplay();
    m_percentLayer->displayIfNeeded();
    const double angle = percent * 2 * std::numbers::pi - std::numbers::pi / 2 - std::numbers::pi / 2;
    const ui::Rect b = bounds();
    m_thumbLayer->setPosition({b.width() / 2 + kThumbDistance * std::cos(angle),
                               b.height() / 2 + kThumbDistance * std::sin(angle)});
}

void MyPercentView::layoutSubviews() {
    ui::View::layoutSubviews();
    if (!m_hasScore) {
        m_percentLabel->setText("");
        m_unitLabel->setText("");
        return;
    }
    if (m_percent < 0) {
        m_percentLabel->setText(format("%.1f ", m_percent));
    } else {
        // The small addition keeps a rounding error from dropping a step: 28.999999999999 would
        // otherwise be cut to 28. Step 13 gives k = 87 and the text 8.7; only 100 loses its
        // decimal, as 10.
        const int k = static_cast<int>(100 - 100 * m_percentLayer->percent() + 1e-9);
        m_percentLabel->setText(format(k == 100 ? "%.0f " : "%.1f ", k / 10.0));
    }
    m_unitLabel->setText(kUnitText);
}

} // namespace lirvo
