/*
 * Lets the user pick a range between two stops of a label list. Setting the list builds the track,
 * dots, labels and handles, and fixes the stop spacing that later calculations share. A drag runs
 * through began, changed and end: it moves one handle, pushes the other when they come too close,
 * then snaps both to stops, tells the delegate and rewrites the result. A preset takes the same
 * snapping path but does not call the delegate. The handle frames are the source for the bar, the
 * dots and the final indices.
 */
#include "search/MyRangeSlider.h"

#include "ui/Label.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/ViewAnimation.h"

#include <algorithm>
#include <cmath>

namespace lirvo {

namespace {

// Handles are placed by their left edge but stops are known by their centre, so the code converts
// between them with this half width of 30.
constexpr double kHalfHandle = MyRangeSlider::kHandleSide / 2;

void setLeft(ui::View& view, double left) {
    ui::Rect frame = view.frame();
    frame.origin.x = left;
    view.setFrame(frame);
}

ui::Color orange() {
    return ui::Color::colorWithRGB255(255, 133, 17);
}

} // namespace

MyRangeSlider::MyRangeSlider(const ui::Rect& frame, std::vector<std::string> dataItems)
    : ui::Control(frame) {
    setDataArray(std::move(dataItems));
}

// Builds no children: the handles stay null and the stop spacing 0 until setDataArray receives a
// list that is not empty.
MyRangeSlider::MyRangeSlider(const ui::Rect& frame)
    : ui::Control(frame) {}

void MyRangeSlider::setDataArray(std::vector<std::string> labels) {
    if (labels == m_dataArray)
        return;
    // Iterates over a copy, because removing a view changes the parent's own list of subviews.
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>(subviews()))
        view->removeFromSuperview();
    m_dotArray.clear();
    m_dataArray = std::move(labels);
    const double ws = frame().width();
    const auto n = static_cast<int>(m_dataArray.size());

    m_container = std::make_shared<ui::View>(ui::Rect{(ws - kTrackWidth) / 2, 0, kTrackWidth, 40});
    m_container->setBackgroundColor(ui::Color::clearColor());
    addSubview(m_container);
    m_background = std::make_shared<ui::ImageView>(ui::Rect{0, 5, kTrackWidth, 16});
    m_background->setImage(ui::Image::imageNamed("price_slider_bg"));
    m_container->addSubview(m_background);
    m_slider =
        std::make_shared<ui::View>(ui::Rect{kMarginBackground, 12, kTrackWidth - 2 * kMarginBackground, 2});
    m_slider->setBackgroundColor(ui::Color::clearColor());
    m_slider->layer().setCornerRadius(4.5);
    m_slider->setClipsToBounds(true);
    m_container->addSubview(m_slider);
    // The vertical centre works out at 13 (9.75 plus half of 6.5), the same line on which the
    // track picture, the dots and the handles are centred.
    m_select = std::make_shared<ui::View>(ui::Rect{kMarginBackground, kMarginBackground + 5 + kMarginSlider,
                                                   kTrackWidth - 2 * kMarginBackground, 6.5});
    m_select->setBackgroundColor(orange());
    m_select->layer().setCornerRadius(4.5);
    m_select->setClipsToBounds(true);
    m_container->addSubview(m_select);

    // The container's left edge in slider coordinates. At width 320 it is 21.5, and with five
    // stops the spacing is 263 / 4 = 65.75. A single stop gets spacing 0, which avoids dividing by
    // zero.
    m_handerStartX = (ws - kTrackWidth) / 2;
    m_rangeWidth = n > 1 ? (kTrackWidth - 2 * kMarginBackground) / (n - 1) : 0;

    for (int i = 0; i < n; ++i) {
        auto dot = std::make_shared<ui::View>(ui::Rect{i * m_rangeWidth, 0.5, 15, 15});
        dot->layer().setCornerRadius(7);
        dot->setClipsToBounds(true);
        dot->setBackgroundColor(orange());
        // Dots start transparent and stay so until calculateDot first runs, on a preset or a drag.
        dot->setAlpha(0);
        m_background->addSubview(dot);
        m_dotArray.push_back(dot);

        auto label = std::make_shared<ui::Label>(
            ui::Rect{kMarginBackground - m_rangeWidth / 2 + i * m_rangeWidth, 45, m_rangeWidth, 20});
        label->setBackgroundColor(ui::Color::clearColor());
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setFont(ui::Font::systemFontOfSize(12));
        label->setTextColor(ui::Color::colorWithRGB255(102, 102, 102));
        label->setText(m_dataArray[static_cast<std::size_t>(i)]);
        m_container->addSubview(label);
    }

    auto makeHandle = [&](double left) {
        auto handle = ui::Button::buttonWithType(ui::ButtonType::Custom);
        handle->setFrame({left, -17, kHandleSide, kHandleSide});
        handle->setBackgroundImage(ui::Image::imageNamed("price_slider_handler"), ui::controlState::kNormal);
        auto pan = std::make_shared<ui::PanGestureRecognizer>();
        // The slider owns the handle that owns the recognizer.
        ui::View* self = this;
        pan->addAction("gestureRecognizerHandler:", [self](ui::GestureRecognizer& recognizer) {
            static_cast<MyRangeSlider*>(self)->gestureRecognizerHandler(recognizer);
        });
        handle->addGestureRecognizer(pan);
        // Handles are children of the slider and not of the container, so their x includes
        // m_handerStartX while the bar's x does not.
        addSubview(handle);
        return handle;
    };
    m_prevHandler = makeHandle(m_handerStartX + kMarginBackground - kHalfHandle);
    m_nextHandler = makeHandle(m_handerStartX + kTrackWidth - kMarginBackground - kHalfHandle);
    // A new list selects the full range but records no result: the result list stays empty until a
    // preset is taken or a drag ends.
    m_prevSelectedIndex = 0;
    m_nextSelectedIndex = std::max(0, n - 1);
    m_resultArray = core::Value::array();
}

// With width 320 and five stops, stop 2 lies at 21.5 + 7 + 2 × 65.75 = 160.
double MyRangeSlider::getCenterPointForIndex(int index) const {
    return m_handerStartX + kMarginBackground + index * m_rangeWidth;
}

int MyRangeSlider::getSelectedTitleInPoint(double x) const {
    if (m_rangeWidth <= 0)
        return 0;
    // std::round takes a point exactly half way to the stop further from stop 0.
    const int index = static_cast<int>(std::round((x - m_handerStartX - kMarginBackground) / m_rangeWidth));
    // The clamp keeps points beyond the ends on a real stop. With width 320 and five stops, x =
    // 190 gives 2.46 and so stop 2, while x = 193 gives 2.502 and so stop 3.
    return std::clamp(index, 0, std::max(0, static_cast<int>(m_dataArray.size()) - 1));
}

// Takes and returns a left edge, not a centre. At width 320 the limits are -1.5 and 261.5, which
// put the handle's centre on the first and last stop. The start offset dates from the last layout
// but the width is read now, so the two limits agree with the stops only while the width is
// unchanged.
double MyRangeSlider::fixFinalHandler(double left) const {
    const double ws = frame().width();
    return std::clamp(left, m_handerStartX + kMarginBackground - kHalfHandle,
                      ws - m_handerStartX - kMarginBackground - kHalfHandle);
}

void MyRangeSlider::setResultArray(core::Value labels) {
    if (!m_prevHandler || !labels.isArray() || labels.size() != 2)
        return;
    // Gives the first match when a label occurs twice, and -1 when it is absent.
    auto position = [&](const core::Value& label) {
        const auto found = std::find(m_dataArray.begin(), m_dataArray.end(), label.stringValue());
        return found == m_dataArray.end() ? -1 : static_cast<int>(found - m_dataArray.begin());
    };
    const int lower = position(labels.at(0));
    const int upper = position(labels.at(1));
    // A preset the handles cannot show (a label off the list, the two on one
    // stop or crossed) is not taken: the handles rest on different stops,
    // the lower one to the left.
    if (lower < 0 || upper < 0 || lower >= upper)
        return;
    m_resultArray = std::move(labels);
    m_prevSelectedIndex = lower;
    m_nextSelectedIndex = upper;
    animateSelectHandler();
    // Dots are worked out from the handle frames, so this follows the move.
    calculateDot();
}

void MyRangeSlider::animateSelectHandler() {
    ui::ViewAnimation::animate(kSnapSeconds, [this] {
        setLeft(*m_prevHandler, fixFinalHandler(getCenterPointForIndex(m_prevSelectedIndex) - kHalfHandle));
        setLeft(*m_nextHandler, fixFinalHandler(getCenterPointForIndex(m_nextSelectedIndex) - kHalfHandle));
        layoutBar();
    });
}

void MyRangeSlider::layoutBar() {
    const double lower = m_prevHandler->frame().x();
    const double upper = m_nextHandler->frame().x();
    ui::Rect bar = m_select->frame();
    // Converts from slider to container coordinates. Handles at -1.5 and 261.5 give x = 7 and
    // width 263, the bar's initial frame.
    bar.origin.x = lower + kHalfHandle - m_handerStartX;
    bar.size.width = upper - lower;
    m_select->setFrame(bar);
}

void MyRangeSlider::calculateDot() {
    const double lower = m_prevHandler->frame().x() + kHalfHandle;
    const double upper = m_nextHandler->frame().x() + kHalfHandle;
    for (std::size_t i = 0; i < m_dotArray.size(); ++i) {
        const double centre = getCenterPointForIndex(static_cast<int>(i));
        // With stops 65.75 apart and the handles resting on stops 1 and 3, dots 2 and 3 show: the
        // upper handle's own stop counts, the lower one's does not.
        m_dotArray[i]->setAlpha(centre - lower > 7 && centre - upper < 7.5 ? 1 : 0);
    }
}

void MyRangeSlider::gestureRecognizerHandler(ui::GestureRecognizer& recognizer) {
    auto* handle = dynamic_cast<ui::Button*>(recognizer.view());
    auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer);
    if (handle == nullptr || pan == nullptr)
        return;
    const double tx = pan->translationInView(this).x;
    switch (recognizer.state()) {
    case ui::GestureRecognizerState::Began:
        gestureBegan(*handle, tx);
        break;
    case ui::GestureRecognizerState::Changed:
        gestureChanged(*handle, tx);
        break;
    case ui::GestureRecognizerState::Ended:
        gestureEnd(*handle);
        break;
    default:
        break;
    }
}

// Stores the translation minus the handle's left edge, so that subtracting it later gives the new
// edge. A handle at -1.5 that begins at translation 0 stores 1.5; at translation 40 its edge
// becomes 38.5.
void MyRangeSlider::gestureBegan(ui::Button& handler, double translationX) {
    if (&handler == m_prevHandler.get())
        m_prevDiffPoint = translationX - handler.frame().x();
    else if (&handler == m_nextHandler.get())
        m_nextDiffPoint = translationX - handler.frame().x();
}

void MyRangeSlider::gestureChanged(ui::Button& handler, double translationX) {
    const double ws = frame().width();
    const bool lowerMoves = &handler == m_prevHandler.get();
    if (!lowerMoves && &handler != m_nextHandler.get())
        return;
    double left = fixFinalHandler(translationX - (lowerMoves ? m_prevDiffPoint : m_nextDiffPoint));
    if (lowerMoves) {
        // Stops the lower handle one stop short of the end, leaving room for the upper one. With
        // width 320 and five stops the limit is 195.75, and a pushed upper handle then lands at
        // 261.5.
        left = std::min(left, ws - m_rangeWidth - m_handerStartX - kMarginBackground - kHalfHandle);
        setLeft(*m_prevHandler, left);
        m_prevSelectedIndex = getSelectedTitleInPoint(left + kHalfHandle);
        // Pushes the other handle to keep one stop width between them. Only its frame moves here;
        // its index is brought up to date in gestureEnd.
        if (m_nextHandler->frame().x() - left < m_rangeWidth)
            setLeft(*m_nextHandler, left + m_rangeWidth);
    } else {
        // The mirror case: the upper handle goes no lower than stop 1, so a pushed lower handle
        // stays on the track.
        left = std::max(left, m_handerStartX + kMarginBackground + m_rangeWidth - kHalfHandle);
        setLeft(*m_nextHandler, left);
        m_nextSelectedIndex = getSelectedTitleInPoint(left + kHalfHandle);
        if (left - m_prevHandler->frame().x() < m_rangeWidth)
            setLeft(*m_prevHandler, left - m_rangeWidth);
    }
    layoutBar();
    calculateDot();
}

void MyRangeSlider::gestureEnd(ui::Button& handler) {
    if (&handler != m_prevHandler.get() && &handler != m_nextHandler.get())
        return;
    // Both indices are read again, since the drag may have pushed the handle that was not touched.
    m_prevSelectedIndex = getSelectedTitleInPoint(m_prevHandler->frame().x() + kHalfHandle);
    m_nextSelectedIndex = getSelectedTitleInPoint(m_nextHandler->frame().x() + kHalfHandle);
    animateSelectHandler();
    calculateDot();
    // Copies keep both labels valid even if the delegate replaces the stop list during the call.
    const std::string lower = m_dataArray[static_cast<std::size_t>(m_prevSelectedIndex)];
    const std::string upper = m_dataArray[static_cast<std::size_t>(m_nextSelectedIndex)];
    // The delegate is held weakly and skipped once it is gone; the result is still written. During
    // the call resultArray() still holds the earlier range, so the delegate should use its
    // arguments.
    if (auto delegate = m_delegate.lock())
        delegate->rangeSliderResult(lower, upper);
    fillResult();
}

void MyRangeSlider::fillResult() {
    if (!m_resultArray.isArray())
        m_resultArray = core::Value::array();
    // Refills the list already held instead of assigning a new one, lower label first, the order
    // setResultArray expects.
    m_resultArray.clear();
    m_resultArray.append(core::Value(m_dataArray[static_cast<std::size_t>(m_prevSelectedIndex)]));
    m_resultArray.append(core::Value(m_dataArray[static_cast<std::size_t>(m_nextSelectedIndex)]));
}

} // namespace lirvo
