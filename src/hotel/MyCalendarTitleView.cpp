/*
 * Stacks two centred labels on a button and recolours both with the selected state. The
 * constructor ends by applying the unselected state, which needs both labels to exist.
 */
#include "hotel/MyCalendarTitleView.h"

namespace lirvo {

namespace {

std::shared_ptr<ui::Label> tabLabel(const ui::Rect& frame) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setBackgroundColor(ui::Color::clearColor());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(ui::Font::systemFontOfSize(MyCalendarTitleView::kFontSize));
    return label;
}

} // namespace

MyCalendarTitleView::MyCalendarTitleView(const ui::Rect& frame)
    : ui::Button(frame) {
    const double width = frame.size.width;
    const double half = frame.size.height / 2;
    m_titleLabel = tabLabel({0, 2, width, half});
    addSubview(m_titleLabel);
    // The labels overlap slightly: at a height of 40 the title covers y 2 to 22 and the date 18 to
    // 38.
    m_dateLabel = tabLabel({0, half - 2, width, half});
    addSubview(m_dateLabel);
    setTitleSelected(false);
}

void MyCalendarTitleView::setTitleSelected(bool selected) {
    m_titleSelected = selected;
    setSelected(selected);
    const ui::Color color = selected ? ui::Color::whiteColor() : ui::Color::blackColor();
    m_titleLabel->setTextColor(color);
    m_dateLabel->setTextColor(color);
}

} // namespace lirvo
