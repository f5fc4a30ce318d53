/*
 * Draws a table row with a main text, a second label towards the right and a check image, all
 * switched together by the selected state.
 */
#include "hotel/BankViewCell.h"

#include "ui/Button.h"
#include "ui/Label.h"

namespace lirvo {

BankViewCell::BankViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    const double w = frame().size.width;
    const double h = frame().size.height;
    textLabel().setFont(ui::Font::systemFontOfSize(15));
    m_typeLabel = std::make_shared<ui::Label>(ui::Rect{w - 120, 0, 100, h});
    m_typeLabel->setFont(ui::Font::systemFontOfSize(15));
    m_typeLabel->setBackgroundColor(ui::Color::clearColor());
    contentView().addSubview(m_typeLabel);
    // Centred vertically: a height of 44 gives (44 - 11) / 2 = 16.5.
    m_button = std::make_shared<ui::Button>(ui::Rect{w - 30, (h - 11) / 2, 15, 11});
    m_button->setBackgroundImage(ui::Image::imageNamed(kCheckImage), ui::controlState::kSelected);
    // Touches are left to the row; the button only displays the state.
    m_button->setUserInteractionEnabled(false);
    contentView().addSubview(m_button);
    // Has to come last, because setSelected uses both the label and the button.
    setSelected(false, false);
}

void BankViewCell::setSelected(bool selected, bool animated) {
    ui::TableViewCell::setSelected(selected, animated);
    m_button->setSelected(selected);
    const ui::Color color =
        selected ? ui::Color::colorWithRGB255(31, 108, 3) : ui::Color::colorWithRGB255(102, 102, 102);
    textLabel().setTextColor(color);
    m_typeLabel->setTextColor(color);
}

} // namespace lirvo
