#pragma once

#include "search/MySliderViewDelegate.h"
#include "ui/Button.h"
#include "ui/Control.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class PanGestureRecognizer;
}

namespace lirvo {

// A horizontal control with a few labelled steps: a track with a dot per
// step and its label beneath, an orange bar from the left end to the chosen
// step, and a large round handle. The handle is dragged, or jumps to a tapped
// dot; when it is let go it snaps to the nearest step, and that step's label
// is the result, told to the delegate.
//
// Step i lies at x = 7 + i x rangeWidth, rangeWidth = (width - 14) / (steps - 1).
// Main thread only.
class MySliderView final : public ui::Control {
public:
    static constexpr double kMarginBackground = 7; // points from either edge to the end steps
    static constexpr double kMarginSlider = -2.25; // the bar against the track line
    static constexpr double kHandleSize = 60;      // points
    static constexpr double kHandleTop = -17;      // points
    static constexpr double kSnapSeconds = 0.1;
    static constexpr const char* kTrackImage = "price_slider_bg";
    static constexpr const char* kHandleImage = "price_slider_handler";

    // Built with its labels (the labels set at once).
    static std::shared_ptr<MySliderView> create(const ui::Rect& frame, std::vector<std::string> dataItems);
    // Built only once labels are set.
    explicit MySliderView(const ui::Rect& frame);

    const std::vector<std::string>& dataArray() const { return m_dataArray; }
    // Builds the control for these labels. A different list takes the built
    // parts away and builds again, with no step chosen; the same list again
    // changes nothing.
    void setDataArray(std::vector<std::string> labels);

    // The chosen step's label ("" before any).
    const std::string& result() const { return m_result; }
    // Chooses a step in code and tells the delegate; nothing for the label
    // already chosen or one that is not among the steps.
    void setResult(const std::string& label);
    int selectedIndex() const { return m_selectedIndex; }

    std::shared_ptr<MySliderViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<MySliderViewDelegate> delegate) { m_delegate = std::move(delegate); }

    double marginBackground() const { return m_marginBackground; }
    double marginSlider() const { return m_marginSlider; }
    double rangeWidth() const { return m_rangeWidth; }

    // ---- parts (nullptr until built) ----
    const std::shared_ptr<ui::ImageView>& background() const { return m_background; }
    const std::shared_ptr<ui::View>& slider() const { return m_slider; }
    const std::shared_ptr<ui::View>& select() const { return m_select; }
    const std::shared_ptr<ui::Button>& selectHandler() const { return m_selectHandler; }
    const std::vector<std::shared_ptr<ui::Button>>& dotArray() const { return m_dotArray; }
    const std::vector<std::shared_ptr<ui::Label>>& labels() const { return m_labels; }
    ui::PanGestureRecognizer* handlePan() const { return m_handlePan.get(); }

    // ---- handlers ----
    void buttonClicked(ui::Button& dot);
    void gestureRecognizerHandler(ui::PanGestureRecognizer& recognizer);
    void gestureBegan(ui::View& handle, ui::Point translation);
    void gestureChanged(ui::View& handle, ui::Point translation);
    void gestureEnd(ui::View& handle);
    // Moves the handle onto the chosen step and the bar up to it, over 0.1 s.
    void animateSelectHandler();
    // Fills the dots the handle has passed.
    void calculateDot();

    // ---- geometry ----
    ui::Point getCenterPointForIndex(int index) const;
    // The step nearest to an x (halves go to the right).
    int getSelectedTitleInPoint(double x) const;
    // A handle origin held so that the handle's centre stays between the end steps.
    ui::Point fixFinalHandler(const ui::View& handle, ui::Point origin) const;
    ui::Point getAnimatePointByHandler(const ui::View& handle, int index) const;

    std::vector<std::string> dumpFields() const override;

private:
    void build();
    void removeBuiltParts();
    void fillDotsBelow(int index);
    void tellDelegate();

    std::vector<std::string> m_dataArray;
    std::string m_result;
    std::weak_ptr<MySliderViewDelegate> m_delegate;
    double m_marginBackground{0};
    double m_marginSlider{0};
    double m_rangeWidth{0};
    ui::Point m_prevDiffPoint;
    std::shared_ptr<ui::ImageView> m_background;
    std::shared_ptr<ui::View> m_slider;
    std::shared_ptr<ui::View> m_select;
    std::shared_ptr<ui::Button> m_selectHandler;
    std::shared_ptr<ui::PanGestureRecognizer> m_handlePan;
    std::vector<std::shared_ptr<ui::Button>> m_dotArray;
    std::vector<std::shared_ptr<ui::Label>> m_labels;
    int m_selectedIndex{0};
};

} // namespace lirvo
