/*
 * Runs a stepped slider whose parts are all built from one list of labels. For a new list
 * setDataArray() removes the old parts and build() lays out new ones, whose taps and drags come
 * back to the handlers. A tap, the end of a drag and setResult() each settle m_selectedIndex,
 * animate the handle and bar to it and tell the delegate. A drag in progress moves only the parts
 * and the index.
 */
#include "search/MySliderView.h"

#include "ui/PanGestureRecognizer.h"
#include "ui/ViewAnimation.h"

#include <algorithm>
#include <cmath>

namespace lirvo {

namespace {

const ui::Color kOrange = ui::Color::colorWithRGB255(255, 133, 17);
const ui::Color kLabelGrey = ui::Color::colorWithRGB255(102, 102, 102);
constexpr double kHandleHalf = MySliderView::kHandleSize / 2;
constexpr double kDotSize = 15;       // points
constexpr double kDotTop = 5;         // points
constexpr double kLabelTop = 30;      // points
constexpr double kLabelHeight = 20;   // points
constexpr double kBarRadius = 4.5;    // points
constexpr double kFilledDotLeft = -5; // a dot further left than this never fills
constexpr double kFilledDotReach = 9; // a dot fills while it starts this close past the handle's left edge

} // namespace

std::shared_ptr<MySliderView> MySliderView::create(const ui::Rect& frame,
                                                   std::vector<std::string> dataItems) {
    auto slider = std::make_shared<MySliderView>(frame);
    slider->setDataArray(std::move(dataItems));
    return slider;
}

MySliderView::MySliderView(const ui::Rect& frame)
    : ui::Control(frame) {}

void MySliderView::setDataArray(std::vector<std::string> labels) {
    // m_background tells whether build() has run. Without that test a first call with an empty
    // list would equal the empty m_dataArray and leave the control without parts.
    if (m_background && labels == m_dataArray) {
        return;
    }
    m_dataArray = std::move(labels);
    removeBuiltParts();
    build();
}

// Before the first build the single parts are still null, hence the test in the loop. The result
// is cleared too, or setResult() would ignore a label that the old and new lists share.
void MySliderView::removeBuiltParts() {
    std::vector<std::shared_ptr<ui::View>> parts{m_background, m_slider, m_select, m_selectHandler};
    parts.insert(parts.end(), m_dotArray.begin(), m_dotArray.end());
    parts.insert(parts.end(), m_labels.begin(), m_labels.end());
    for (const auto& part : parts) {
        if (part) {
            part->removeFromSuperview();
        }
    }
    m_dotArray.clear();
    m_labels.clear();
    m_handlePan.reset();
    m_result.clear();
    m_selectedIndex = 0;
}

void MySliderView::build() {
    const double w = bounds().width();
    // getCenterPointForIndex() reads this margin and m_rangeWidth, so both must be set before the
    // loop below places the dots.
    m_marginBackground = kMarginBackground;
    m_marginSlider = kMarginSlider;
    const double trackWidth = w - 2 * m_marginBackground;

    m_background = std::make_shared<ui::ImageView>(ui::Rect{0, 5, w, 16});
    m_background->setImage(ui::Image::imageNamed(kTrackImage));
    addSubview(m_background);

    m_slider = ui::View::create({m_marginBackground, 12, trackWidth, 2});
    m_slider->setBackgroundColor(ui::Color::clearColor());
    m_slider->layer().setCornerRadius(kBarRadius);
    m_slider->setClipsToBounds(true);
    addSubview(m_slider);

    // The bar is centred on the track line: its top is 12 - 2.25 = 9.75 and half its height 3.25,
    // which gives y = 13, the middle of the 2-point line that starts at 12.
    m_select = ui::View::create({m_marginBackground, 7 + 5 + m_marginSlider, trackWidth, 6.5});
    m_select->setBackgroundColor(kOrange);
    m_select->layer().setCornerRadius(kBarRadius);
    m_select->setClipsToBounds(true);
    addSubview(m_select);

    const std::size_t steps = m_dataArray.size();
    // One step has no neighbour to measure against: it sits at the left end
    // and its label takes the track's width.
    m_rangeWidth = steps > 1 ? trackWidth / static_cast<double>(steps - 1) : 0;
    const double labelWidth = steps > 1 ? m_rangeWidth : trackWidth;
    for (std::size_t i = 0; i < steps; ++i) {
        // In a control 320 wide with four steps the track is 306 and one step 102, so the centres
        // fall at 7, 109, 211 and 313.
        const double centre = getCenterPointForIndex(static_cast<int>(i)).x;
        auto dot = std::make_shared<ui::Button>(ui::Rect{centre - 7, kDotTop, kDotSize, kDotSize});
        dot->layer().setCornerRadius(7);
        dot->setClipsToBounds(true);
        dot->setBackgroundColor(kOrange.colorWithAlphaComponent(0));
        // The control owns its dots, so their action may hold it plainly.
        dot->addAction(
            "buttonClicked:",
            [this](ui::Control& sender, const ui::Event*) {
                buttonClicked(static_cast<ui::Button&>(sender));
            },
            ui::controlEvent::kTouchUpInside);
        addSubview(dot);
        m_dotArray.push_back(dot);

        auto label = std::make_shared<ui::Label>(
            ui::Rect{steps > 1 ? centre - m_rangeWidth / 2 : centre, kLabelTop, labelWidth, kLabelHeight});
        label->setBackgroundColor(ui::Color::clearColor());
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setTextColor(kLabelGrey);
        label->setFont(ui::Font::systemFontOfSize(12));
        label->setText(m_dataArray[i]);
        addSubview(label);
        m_labels.push_back(label);
    }

    // Added last so that the handle lies over the dots and the bar. It starts centred on the left
    // end step, though m_result is still empty.
    m_selectHandler = std::make_shared<ui::Button>(
        ui::Rect{m_marginBackground - kHandleHalf, kHandleTop, kHandleSize, kHandleSize});
    m_selectHandler->setBackgroundImage(ui::Image::imageNamed(kHandleImage), ui::controlState::kNormal);
    m_handlePan = std::make_shared<ui::PanGestureRecognizer>();
    m_handlePan->addAction("gestureRecognizerHandler:", [this](ui::GestureRecognizer& r) {
        gestureRecognizerHandler(static_cast<ui::PanGestureRecognizer&>(r));
    });
    m_selectHandler->addGestureRecognizer(m_handlePan);
    addSubview(m_selectHandler);
}

ui::Point MySliderView::getCenterPointForIndex(int index) const {
    return {m_marginBackground + index * m_rangeWidth, bounds().height() / 2};
}

// Rounds to the nearest step and holds the index within the list. At width 320 with four steps, x
// = 160 gives (160 - 7) / 102 = 1.5 and so step 2, while an x left of the track gives 0. The early
// return covers an empty list and a single step, whose range of 0 cannot be divided by.
int MySliderView::getSelectedTitleInPoint(double x) const {
    if (m_dataArray.empty() || m_rangeWidth <= 0) {
        return 0;
    }
    const long nearest = std::lround((x - m_marginBackground) / m_rangeWidth);
    return static_cast<int>(std::clamp<long>(nearest, 0, static_cast<long>(m_dataArray.size()) - 1));
}

// Takes and returns the handle's left edge, though the limits are for its centre: at width 320 the
// origin stays between -23 and 283, which are centres 7 and 313.
ui::Point MySliderView::fixFinalHandler(const ui::View& /*handle*/, ui::Point origin) const {
    const double w = bounds().width();
    if (origin.x < m_marginBackground - kHandleHalf) {
        origin.x = m_marginBackground - kHandleHalf;
    } else if (origin.x + kHandleHalf > w - m_marginBackground) {
        origin.x = w - m_marginBackground - kHandleHalf;
    }
    return origin;
}

ui::Point MySliderView::getAnimatePointByHandler(const ui::View& handle, int index) const {
    return fixFinalHandler(handle, {getCenterPointForIndex(index).x - kHandleHalf, handle.frame().y()});
}

void MySliderView::animateSelectHandler() {
    if (!m_selectHandler) {
        return;
    }
    ui::ViewAnimation::animate(kSnapSeconds, [this] {
        const ui::Point origin = getAnimatePointByHandler(*m_selectHandler, m_selectedIndex);
        // The handle's frame is set first because the bar's width is read from its new centre. The
        // bar starts at the margin, so it ends 7 points past that centre, under the handle.
        m_selectHandler->setFrame({origin, {kHandleSize, kHandleSize}});
        const ui::Rect bar = m_select->frame();
        m_select->setFrame({m_marginBackground, bar.y(), m_selectHandler->center().x, bar.height()});
    });
}

// Fills by index, for a settled step: index 2 fills dots 0 and 1 and leaves the dot under the
// handle clear.
void MySliderView::fillDotsBelow(int index) {
    for (std::size_t i = 0; i < m_dotArray.size(); ++i) {
        m_dotArray[i]->setBackgroundColor(
            kOrange.colorWithAlphaComponent(static_cast<int>(i) < index ? 1 : 0));
    }
}

// Fills by position while the handle is dragged. A dot starts 7 points left of its centre and the
// handle 30, so a dot fills once the handle's centre is more than 14 points past its own: a dot
// centred at 100 is clear at 114 and filled at 115.
void MySliderView::calculateDot() {
    const double handleLeft = m_selectHandler->frame().x();
    for (const auto& dot : m_dotArray) {
        const double left = dot->frame().x();
        const bool filled = left > kFilledDotLeft && left < handleLeft + kFilledDotReach;
        dot->setBackgroundColor(kOrange.colorWithAlphaComponent(filled ? 1 : 0));
    }
}

// Needs m_selectedIndex to be a valid index into m_dataArray, which an empty list cannot give. The
// locked pointer keeps the delegate alive during the call.
void MySliderView::tellDelegate() {
    if (auto delegate = m_delegate.lock()) {
        delegate->sliderViewResult(m_dataArray[static_cast<std::size_t>(m_selectedIndex)]);
    }
}

// Finds the step by the dot's identity, so a button that is not one of the dots changes nothing.
// Tapping the chosen step again tells the delegate again. m_result is written after that call, so
// result() still gives the earlier label during it.
void MySliderView::buttonClicked(ui::Button& dot) {
    auto found = std::find_if(m_dotArray.begin(), m_dotArray.end(),
                              [&](const std::shared_ptr<ui::Button>& d) { return d.get() == &dot; });
    if (found == m_dotArray.end()) {
        return;
    }
    auto keep = weak_from_this().lock(); // the delegate may let the control go
    m_selectedIndex = static_cast<int>(found - m_dotArray.begin());
    fillDotsBelow(m_selectedIndex);
    animateSelectHandler();
    tellDelegate();
    m_result = m_dataArray[static_cast<std::size_t>(m_selectedIndex)];
}

void MySliderView::gestureRecognizerHandler(ui::PanGestureRecognizer& recognizer) {
    if (!m_selectHandler || m_dataArray.empty()) {
        return;
    }
    ui::View& handle = *m_selectHandler;
    const ui::Point translation = recognizer.translationInView(&handle);
    switch (recognizer.state()) {
    case ui::GestureRecognizerState::Began:
        gestureBegan(handle, translation);
        break;
    case ui::GestureRecognizerState::Changed:
        gestureChanged(handle, translation);
        break;
    case ui::GestureRecognizerState::Ended:
        gestureEnd(handle);
        break;
    default:
        break; // a cancelled or failed drag leaves the handle where it is and reports nothing
    }
}

// Keeps the translation less the handle's origin, so that gestureChanged() gets an absolute x by
// subtraction. From an origin of -23 with no translation the stored x is 23, and a later
// translation of 50 asks for 27.
void MySliderView::gestureBegan(ui::View& handle, ui::Point translation) {
    m_prevDiffPoint = translation - handle.frame().origin;
}

void MySliderView::gestureChanged(ui::View& handle, ui::Point translation) {
    const ui::Point wanted{translation.x - m_prevDiffPoint.x, handle.frame().y()};
    handle.setFrame({fixFinalHandler(handle, wanted), {kHandleSize, kHandleSize}});
    // The index follows the finger, while m_result and the delegate wait for gestureEnd().
    m_selectedIndex = getSelectedTitleInPoint(handle.center().x);
    const ui::Rect bar = m_select->frame();
    m_select->setFrame({m_marginBackground, bar.y(), handle.center().x, bar.height()});
    calculateDot();
}

void MySliderView::gestureEnd(ui::View& handle) {
    auto keep = weak_from_this().lock();
    // Read before the animation moves the handle, since the choice depends on where it was let go.
    m_selectedIndex = getSelectedTitleInPoint(handle.center().x);
    animateSelectHandler();
    tellDelegate();
    m_result = m_dataArray[static_cast<std::size_t>(m_selectedIndex)];
}

void MySliderView::setResult(const std::string& label) {
    if (label == m_result) {
        return;
    }
    auto found = std::find(m_dataArray.begin(), m_dataArray.end(), label);
    if (found == m_dataArray.end()) {
        return; // not a step: it has no place on the track
    }
    auto keep = weak_from_this().lock();
    // Set before the delegate is told, so a delegate that sets the same label again from its
    // callback stops at the first test.
    m_result = label;
    m_selectedIndex = static_cast<int>(found - m_dataArray.begin());
    fillDotsBelow(m_selectedIndex);
    animateSelectHandler();
    tellDelegate();
}

std::vector<std::string> MySliderView::dumpFields() const {
    auto fields = ui::Control::dumpFields();
    fields.push_back("result=\"" + m_result + "\"");
    return fields;
}

} // namespace lirvo
