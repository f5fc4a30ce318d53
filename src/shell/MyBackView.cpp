/*
 * Lays a centred label over a full-size image view and passes text, colour and font on to the
 * label. The setters remember the last value given and skip the label when it comes again.
 */
#include "shell/MyBackView.h"

namespace lirvo {

MyBackView::MyBackView(const ui::Rect& frame)
    : ui::View(frame) {
    const double w = frame.width();
    const double h = frame.height();
    m_bankBgView = std::make_shared<ui::ImageView>(ui::Rect{0, 0, w, h});
    m_bankBgView->setBackgroundColor(ui::Color::clearColor());
    addSubview(m_bankBgView);
    // The label starts 13 points in and is 13 narrower, so its right edge still meets the frame's.
    m_backLabel = std::make_shared<ui::Label>(ui::Rect{13, 0, w - 13, h});
    m_backLabel->setTextColor(ui::Color::whiteColor());
    m_backLabel->setFont(ui::Font::systemFontOfSize(10));
    m_backLabel->setTextAlignment(ui::TextAlignment::Center);
    m_backLabel->setBackgroundColor(ui::Color::clearColor());
    addSubview(m_backLabel);
}

void MyBackView::setText(const std::string& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    m_backLabel->setText(text);
}

void MyBackView::setTextColor(ui::Color color) {
    // The remembered colour starts empty, so the first call reaches the label whatever the colour;
    // the font works the same way.
    if (m_textColor == color) {
        return;
    }
    m_textColor = color;
    m_backLabel->setTextColor(color);
}

void MyBackView::setFont(const ui::Font& font) {
    if (m_font == font) {
        return;
    }
    m_font = font;
    m_backLabel->setFont(font);
}

} // namespace lirvo
