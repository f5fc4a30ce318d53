/*
 * Ties a slider to a table of label and value pairs: setValue turns a value into a label for the
 * slider, and sliderViewResult turns a label back into a value for the delegate. A slider choice
 * is passed on without being stored, so the held value changes only through setValue.
 */
#include "search/PricePanelView.h"

#include <algorithm>

namespace lirvo {

// The constructor has no shared pointer to the panel yet, so the slider's delegate is set here.
std::shared_ptr<PricePanelView> PricePanelView::create(const ui::Rect& frame) {
    auto panel = std::make_shared<PricePanelView>(frame);
    panel->m_sliderView->setDelegate(panel);
    panel->m_sliderView->setResult(kSteps[0].label);
    return panel;
}

PricePanelView::PricePanelView(const ui::Rect& frame)
    : ui::ImageView(frame) {
    setUserInteractionEnabled(true);
    setImage(ui::Image::imageNamed("list_price_panel_bg.png"));
    std::vector<std::string> labels;
    for (const Step& step : kSteps) {
        labels.emplace_back(step.label);
    }
    m_sliderView = MySliderView::create({21, 10, 277, 40}, std::move(labels));
    addSubview(m_sliderView);
}

void PricePanelView::setValue(const std::string& value) {
    if (value == m_value) {
        return;
    }
    m_value = value;
    auto step = std::find_if(kSteps.begin(), kSteps.end(), [&](const Step& s) { return value == s.value; });
    if (step != kSteps.end()) {
        m_sliderView->setResult(step->label);
    }
}

void PricePanelView::sliderViewResult(const std::string& label) {
    const auto& labels = m_sliderView->dataArray();
    auto found = std::find(labels.begin(), labels.end(), label);
    // The slider got its labels in kSteps order, so an index fits both: "3公里内" is at 2 and gives
    // "3000".
    const auto position = found - labels.begin();
    std::string chosen = m_value;
    if (found != labels.end() && position < static_cast<std::ptrdiff_t>(kSteps.size())) {
        chosen = kSteps[static_cast<std::size_t>(position)].value;
    }
    if (auto delegate = m_delegate.lock()) {
        delegate->priceSelectResult(chosen);
    }
}

} // namespace lirvo
