/*
 * Shows a short text aligned right with a pin before it. The label keeps the size given at
 * construction; each new text is measured in the label's font and the pin is moved to match.
 */
#include "search/MyLocationView.h"

#include "ui/Font.h"
#include "ui/TextMetrics.h"

namespace lirvo {

MyLocationView::MyLocationView(const ui::Rect& frame)
    : ui::View(frame) {
    setBackgroundColor(ui::Color::clearColor());
    m_markView = std::make_shared<ui::ImageView>();
    m_markView->setImage(ui::Image::imageNamed(kMarkImage));
    addSubview(m_markView);
    m_priceLabel = std::make_shared<ui::Label>(ui::Rect{0, 0, frame.width(), frame.height()});
    m_priceLabel->setBackgroundColor(ui::Color::clearColor());
    m_priceLabel->setFont(ui::Font::systemFontOfSize(10));
    m_priceLabel->setTextAlignment(ui::TextAlignment::Right);
    addSubview(m_priceLabel);
}

void MyLocationView::setText(const std::string& text) {
    // The optional separates "no text yet" from an empty text, so a first empty text still places
    // the pin.
    if (m_text && *m_text == text)
        return;
    m_text = text;
    m_priceLabel->setText(text);
    const ui::Size box = bounds().size;
    const ui::Size size =
        ui::TextMetrics::sizeOfText(text, m_priceLabel->font(), box, ui::LineBreakMode::WordWrap);
    // In a box 100 wide, a text 30 wide begins at 70 and the pin covers 58 to 65, leaving a gap of
    // 5.
    m_markView->setFrame(
        {box.width - size.width - kMarkOffset, (box.height - kMarkSide) / 2, kMarkSide, kMarkSide});
}

void MyLocationView::setTextColor(ui::Color color) {
    if (m_textColor && *m_textColor == color)
        return;
    m_textColor = color;
    m_priceLabel->setTextColor(color);
}

} // namespace lirvo
