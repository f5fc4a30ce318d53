/*
 * Lays out a price and its mark as two labels in one view. The price label keeps the full frame
 * and aligns its text to the right, while placeMark moves the mark label to end where that text
 * begins. Both text setters and setPriceFont update their label first and then call placeMark,
 * which measures the labels as they stand.
 */
#include "shell/MyPriceView.h"

#include "ui/TextMetrics.h"

namespace lirvo {

MyPriceView::MyPriceView(const ui::Rect& frame)
    : ui::View(frame) {
    const double w = frame.width();
    const double h = frame.height();
    m_markLabel = std::make_shared<ui::Label>(ui::Rect{0, h - 10, w, 10});
    m_markLabel->setFont(ui::Font::systemFontOfSize(10));
    m_markLabel->setTextAlignment(ui::TextAlignment::Right);
    m_markLabel->setBackgroundColor(ui::Color::clearColor());
    addSubview(m_markLabel);
    m_priceLabel = std::make_shared<ui::Label>(ui::Rect{0, 0, w, h});
    m_priceLabel->setFont(ui::Font::systemFontOfSize(20));
    m_priceLabel->setTextAlignment(ui::TextAlignment::Right);
    m_priceLabel->setBackgroundColor(ui::Color::clearColor());
    addSubview(m_priceLabel);
}

ui::Size MyPriceView::measure(const ui::Label& label) const {
    const ui::Rect b = bounds();
    return ui::TextMetrics::sizeOfText(label.text(), label.font(), b.size, ui::LineBreakMode::WordWrap);
}

// The price label is right-aligned over the whole view, so its text begins
// at the width less the text's width; the mark ends there.
void MyPriceView::placeMark() {
    const ui::Rect b = bounds();
    const ui::Size price = measure(*m_priceLabel);
    const ui::Size mark = measure(*m_markLabel);
    // In a view of 100 x 30, a price of 40 x 24 and a mark of 10 x 12 put the mark at x = 100 - 40
    // - 10 = 50 and y = 30 - 12 = 18.
    m_markLabel->setFrame(
        {b.width() - price.width - mark.width, b.height() - mark.height, mark.width, mark.height});
}

void MyPriceView::setMark(const std::string& mark) {
    if (mark == m_mark) {
        return;
    }
    m_mark = mark;
    m_markLabel->setText(mark);
    placeMark();
}

void MyPriceView::setText(const std::string& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    m_priceLabel->setText(text);
    placeMark();
}

void MyPriceView::setTextColor(ui::Color color) {
    // The optional is empty at first and unequal to any colour, so the first call gets through.
    if (m_textColor == color) {
        return;
    }
    m_textColor = color;
    m_priceLabel->setTextColor(color);
    m_markLabel->setTextColor(color);
}

void MyPriceView::setMarkFont(const ui::Font& font) {
    if (m_markFont == font) {
        return;
    }
    m_markFont = font;
    m_markLabel->setFont(font);
    const ui::Size mark = measure(*m_markLabel);
    const ui::Rect f = m_markLabel->frame();
    // Keeps the mark's bottom edge on the view's; x and width stay as they were until placeMark
    // runs again.
    m_markLabel->setFrame({f.x(), bounds().height() - mark.height, f.width(), mark.height});
}

void MyPriceView::setPriceFont(const ui::Font& font) {
    if (m_priceFont == font) {
        return;
    }
    m_priceFont = font;
    m_priceLabel->setFont(font);
    placeMark();
}

} // namespace lirvo
