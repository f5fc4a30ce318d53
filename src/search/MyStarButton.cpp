/*
 * Shows one value as centred text: by style the constructor makes either two half-height labels or
 * one full-height label, and setValue() writes to those that exist.
 */
#include "search/MyStarButton.h"

namespace lirvo {

MyStarButton::MyStarButton(const ui::Rect& frame, std::int32_t style)
    : ui::Button(frame)
    , m_style(style) {
    const double w = frame.width();
    const double h = frame.height();
    if (style == 1) {
        m_label1 = makeLabel({0, 0, w, h / 2});
        m_label2 = makeLabel({0, h / 2, w, h / 2});
    } else {
        m_label = makeLabel({0, 0, w, h});
    }
}

std::shared_ptr<ui::Label> MyStarButton::makeLabel(const ui::Rect& frame) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setBackgroundColor(ui::Color::clearColor());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(ui::Font::systemFontOfSize(12));
    label->setTextColor(ui::Color::colorWithRGB255(102, 102, 102));
    addSubview(label);
    return label;
}

void MyStarButton::setValue(const std::string& value) {
    if (value == m_value)
        return;
    m_value = value;
    // Must test the same style as the constructor does, since the other style's labels are null.
    if (m_style == 1) {
        // Only the first blank splits, so "a b c" becomes "a" over "b c". Without a blank substr()
        // takes the whole value and the second line is emptied.
        const std::size_t blank = value.find(' ');
        m_label1->setText(value.substr(0, blank));
        m_label2->setText(blank == std::string::npos ? std::string() : value.substr(blank + 1));
    } else {
        m_label->setText(value);
    }
}

} // namespace lirvo
