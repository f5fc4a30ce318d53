/*
 * Keeps a row of toggles in step with a list of chosen labels. setDataArray() builds a caption and
 * a toggle for each label, setResultArray() selects toggles from a list, and buttonClicked()
 * applies the choice rules to the toggles and then has the list written from them. Toggles and
 * labels share one index, and the last toggle stands for "any". Set the labels before the results,
 * because only toggles that exist can be selected.
 */
#include "search/MyStarView.h"

#include "search/MyStarButton.h"

namespace lirvo {

MyStarView::MyStarView(const ui::Rect& frame, std::vector<std::string> dataItems)
    : ui::View(frame) {
    setDataArray(std::move(dataItems));
}

MyStarView::MyStarView(const ui::Rect& frame)
    : ui::View(frame) {}

void MyStarView::setDataArray(std::vector<std::string> labels) {
    if (labels == m_dataArray)
        return;
    for (auto& view : m_captions)
        view->removeFromSuperview();
    for (auto& view : m_buttonArray)
        view->removeFromSuperview();
    m_captions.clear();
    m_buttonArray.clear();
    m_dataArray = std::move(labels);
    for (std::size_t i = 0; i < m_dataArray.size(); ++i) {
        const double x = static_cast<double>(i) * kColumnWidth;
        const bool last = i + 1 == m_dataArray.size();
        auto caption =
            std::make_shared<MyStarButton>(ui::Rect{x - 16.75, 39, kColumnWidth, 29}, last ? 0 : 1);
        caption->setValue(m_dataArray[i]);
        addSubview(caption);
        m_captions.push_back(caption);

        auto toggle = ui::Button::buttonWithType(ui::ButtonType::Custom);
        toggle->setFrame({x - 17, -16.5, 64, 64});
        toggle->setBackgroundImage(ui::Image::imageNamed("star_normal"), ui::controlState::kNormal);
        toggle->setBackgroundImage(ui::Image::imageNamed("star_selected"), ui::controlState::kHighlighted);
        toggle->setBackgroundImage(ui::Image::imageNamed("star_selected"), ui::controlState::kSelected);
        // The toggles live inside this view, so the action is owned with them.
        ui::View* self = this;
        toggle->addAction(
            "buttonClicked:",
            [self, i](ui::Control&, const ui::Event*) { static_cast<MyStarView*>(self)->buttonClicked(i); },
            ui::controlEvent::kTouchUpInside);
        addSubview(toggle);
        m_buttonArray.push_back(toggle);
    }
}

// Takes the labels as they come: one that matches no toggle selects nothing, and the choice rules
// of buttonClicked() are not applied.
void MyStarView::setResultArray(core::Value labels) {
    m_resultArray = std::move(labels);
    for (auto& toggle : m_buttonArray)
        toggle->setSelected(false);
    for (const core::Value& label : m_resultArray.items())
        for (std::size_t i = 0; i < m_dataArray.size(); ++i)
            if (label.stringValue() == m_dataArray[i])
                m_buttonArray[i]->setSelected(true);
}

void MyStarView::buttonClicked(std::size_t index) {
    // Also keeps the size() - 1 below from wrapping round when there are no toggles.
    if (index >= m_buttonArray.size())
        return;
    const std::size_t any = m_buttonArray.size() - 1;
    auto& anyToggle = *m_buttonArray[any];
    if (index == any) {
        if (!anyToggle.isSelected()) {
            for (std::size_t i = 0; i < any; ++i)
                m_buttonArray[i]->setSelected(false);
            anyToggle.setSelected(true);
        }
    } else {
        // The classes are counted before the tap takes effect. With two or more selected, a plain
        // flip still leaves at least one. With fewer, a selected class that is tapped must be the
        // only one, so "any" takes over from it.
        std::size_t selectedClasses = 0;
        for (std::size_t i = 0; i < any; ++i)
            selectedClasses += m_buttonArray[i]->isSelected() ? 1 : 0;
        auto& toggle = *m_buttonArray[index];
        if (selectedClasses >= 2) {
            toggle.setSelected(!toggle.isSelected());
            anyToggle.setSelected(false);
        } else if (toggle.isSelected()) {
            toggle.setSelected(false);
            anyToggle.setSelected(true);
        } else {
            toggle.setSelected(true);
            anyToggle.setSelected(false);
        }
        // Checked after the tap: with four classes, adding the fourth to the other three clears
        // them all and selects "any" instead.
        bool all = any > 0;
        for (std::size_t i = 0; i < any; ++i)
            all = all && m_buttonArray[i]->isSelected();
        if (all) {
            for (std::size_t i = 0; i < any; ++i)
                m_buttonArray[i]->setSelected(false);
            anyToggle.setSelected(true);
        }
    }
    refillResult();
}

// Clears and refills the same Value, and makes a fresh array only when it holds something else.
// The labels come out in toggle order, whatever the order of the taps.
void MyStarView::refillResult() {
    if (!m_resultArray.isArray())
        m_resultArray = core::Value::array();
    m_resultArray.clear();
    for (std::size_t i = 0; i < m_buttonArray.size(); ++i)
        if (m_buttonArray[i]->isSelected())
            m_resultArray.append(core::Value(m_dataArray[i]));
}

} // namespace lirvo
