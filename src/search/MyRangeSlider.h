#pragma once

#include "core/Value.h"
#include "ui/Button.h"
#include "ui/Control.h"
#include "ui/ImageView.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class GestureRecognizer;
}

namespace lirvo {

// Told the two labels of the range at the end of each drag.
class MyRangeSliderDelegate {
public:
    virtual ~MyRangeSliderDelegate() = default;
    virtual void rangeSliderResult(const std::string& /*lower*/, const std::string& /*upper*/) {}
};

// The price page of the pop-up: a track over a row of stops with two
// handles, dragged by their pan recognizers. The handles always rest on
// different stops, the lower one to the left. The result list holds the two
// labels of the range; a list handed in through `setResultArray` is kept and
// rewritten in place at the end of every drag.
class MyRangeSlider final : public ui::Control {
public:
    static constexpr double kTrackWidth = 277;     // points
    static constexpr double kMarginBackground = 7; // points: stop 0 lies this far into the track
    static constexpr double kMarginSlider = -2.25; // points
    static constexpr double kHandleSide = 60;      // points
    static constexpr double kSnapSeconds = 0.1;

    MyRangeSlider(const ui::Rect& frame, std::vector<std::string> dataItems);
    explicit MyRangeSlider(const ui::Rect& frame);

    const std::vector<std::string>& dataArray() const { return m_dataArray; }
    // Lays the slider out again only when the list differs.
    void setDataArray(std::vector<std::string> labels);
    const core::Value& resultArray() const { return m_resultArray; }
    // A preset of two labels of the stop list, the lower left of the upper;
    // any other list is not taken (the handles stay where they were).
    void setResultArray(core::Value labels);

    std::weak_ptr<MyRangeSliderDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<MyRangeSliderDelegate> delegate) { m_delegate = std::move(delegate); }

    int prevSelectedIndex() const { return m_prevSelectedIndex; }
    int nextSelectedIndex() const { return m_nextSelectedIndex; }
    double rangeWidth() const { return m_rangeWidth; }
    const std::shared_ptr<ui::Button>& prevHandler() const { return m_prevHandler; }
    const std::shared_ptr<ui::Button>& nextHandler() const { return m_nextHandler; }
    const std::shared_ptr<ui::View>& selectBar() const { return m_select; }
    const std::vector<std::shared_ptr<ui::View>>& dotArray() const { return m_dotArray; }
    // The x of stop i's centre in the slider.
    double getCenterPointForIndex(int index) const;

    // The drag of a handle by its horizontal translation (the pan
    // recognizer's steps; the launcher and tests reach them through it).
    void gestureBegan(ui::Button& handler, double translationX);
    void gestureChanged(ui::Button& handler, double translationX);
    void gestureEnd(ui::Button& handler);

private:
    void gestureRecognizerHandler(ui::GestureRecognizer& recognizer);
    int getSelectedTitleInPoint(double x) const;
    double fixFinalHandler(double left) const;
    void animateSelectHandler();
    void layoutBar();
    void calculateDot();
    void fillResult();

    double m_prevDiffPoint{0};
    double m_nextDiffPoint{0};
    double m_rangeWidth{0};
    double m_handerStartX{0};
    std::shared_ptr<ui::View> m_container;
    std::shared_ptr<ui::ImageView> m_background;
    std::shared_ptr<ui::View> m_slider;
    std::shared_ptr<ui::View> m_select;
    std::shared_ptr<ui::Button> m_prevHandler;
    std::shared_ptr<ui::Button> m_nextHandler;
    std::vector<std::shared_ptr<ui::View>> m_dotArray;
    int m_prevSelectedIndex{0};
    int m_nextSelectedIndex{0};
    std::weak_ptr<MyRangeSliderDelegate> m_delegate;
    std::vector<std::string> m_dataArray;
    core::Value m_resultArray{core::Value::array()};
};

} // namespace lirvo
