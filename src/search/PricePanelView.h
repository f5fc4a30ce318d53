#pragma once

#include "search/MySliderView.h"
#include "search/MySliderViewDelegate.h"
#include "search/PricePanelViewDelegate.h"
#include "ui/ImageView.h"

#include <array>
#include <memory>
#include <string>

namespace lirvo {

// The hotel list's search-radius panel: a five-step slider from 500 metres
// to 10 kilometres. The chosen step reaches the delegate as metres; the
// panel keeps only the value its owner sets.
//
// Make it with create(): it is its slider's delegate.
class PricePanelView final : public ui::ImageView, public MySliderViewDelegate {
public:
    struct Step {
        const char* label;
        const char* value;
    };
    static constexpr std::array<Step, 5> kSteps{{
        {"500米内", "500"},
        {"1公里内", "1000"},
        {"3公里内", "3000"},
        {"5公里内", "5000"},
        {"10公里内", "10000"},
    }};

    static std::shared_ptr<PricePanelView> create(const ui::Rect& frame);
    explicit PricePanelView(const ui::Rect& frame);

    std::shared_ptr<PricePanelViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<PricePanelViewDelegate> delegate) { m_delegate = std::move(delegate); }

    const std::string& value() const { return m_value; }
    // Keeps the value and moves the slider to its step; a value that is no
    // step moves nothing. The value it holds changes nothing.
    void setValue(const std::string& value);

    // The slider's answer: the step's metres to the delegate, or the panel's
    // own value for a label that is no step.
    void sliderViewResult(const std::string& label) override;

    MySliderView& sliderView() { return *m_sliderView; }

private:
    std::weak_ptr<PricePanelViewDelegate> m_delegate;
    std::string m_value;
    std::shared_ptr<MySliderView> m_sliderView;
};

} // namespace lirvo
