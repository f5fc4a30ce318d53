/*
 * A list cell with one centred text that turns from dark grey to white while the cell is selected,
 * so it stands out on the selection picture.
 */
#include "hotel/OrderPopViewCell.h"

#include "ui/ImageView.h"

namespace lirvo {

namespace {

ui::Color unselectedColor() {
    return ui::Color::colorWithRGBA(0.2, 0.2, 0.2, 1);
}

} // namespace

OrderPopViewCell::OrderPopViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    m_depositLabel = std::make_shared<ui::Label>(ui::Rect{0, 0, 320, 44});
    m_depositLabel->setTextAlignment(ui::TextAlignment::Center);
    m_depositLabel->setFont(ui::Font::systemFontOfSize(15));
    m_depositLabel->setBackgroundColor(ui::Color::clearColor());
    // The same helper serves setSelected, so a new cell and a deselected one look alike.
    m_depositLabel->setTextColor(unselectedColor());
    contentView().addSubview(m_depositLabel);
    setAccessoryType(ui::TableViewCellAccessoryType::None);
    auto selected = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 320, 43});
    selected->setImage(ui::Image::imageNamed("pop_window_cell_selected.png"));
    setSelectedBackgroundView(selected);
}

void OrderPopViewCell::setSelected(bool selected, bool animated) {
    // The base class must still run, as it handles the selection itself; only the text colour is
    // added here.
    ui::TableViewCell::setSelected(selected, animated);
    m_depositLabel->setTextColor(selected ? ui::Color::whiteColor() : unselectedColor());
}

} // namespace lirvo
