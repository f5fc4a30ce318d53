/*
 * Creates the parts of an 85-point plan row at fixed places and gives them their fonts, colours
 * and pictures. The constructor does all the work; the texts, and the choice of which parts a row
 * shows, come later through the accessors. The badge and the button are placed from the right
 * edge, and the other parts from the left.
 */
#include "hotel/DetailViewCell.h"

#include "shell/HexColor.h"
#include "shell/MyBackView.h"
#include "shell/MyPriceView.h"

namespace lirvo {

using hexColor::colorWithHexString;

namespace {

// Without a colour the label keeps its default text colour.
std::shared_ptr<ui::Label> smallLabel(const ui::Rect& frame, double size, std::optional<ui::Color> color) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(ui::Font::systemFontOfSize(size));
    if (color)
        label->setTextColor(*color);
    label->setBackgroundColor(ui::Color::clearColor());
    return label;
}

} // namespace

DetailViewCell::DetailViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    // A cell that has no width yet is laid out for 320 points; otherwise w - 58 would be negative
    // and put the badge and button off the left edge.
    const double w = frame().width() > 0 ? frame().width() : 320;
    ui::View& content = contentView();

    // Added first so that the other parts are drawn over it.
    m_background = std::make_shared<ui::ImageView>(ui::Rect{0, 0, w, kRowHeight});
    m_background->setImage(ui::Image::imageNamed(kPlanBackground));
    content.addSubview(m_background);

    // Covers x 30 to 270 and y 20 to 60, across the name, size and price, so a row that shows a
    // message has to leave those empty or hidden.
    m_messageLabel = std::make_shared<ui::Label>(ui::Rect{30, 20, 240, 40});
    m_messageLabel->setFont(ui::Font::fontWithName("Helvetica", 16));
    m_messageLabel->setTextColor(ui::Color::colorWithRGB255(81, 81, 81));
    m_messageLabel->setTextAlignment(ui::TextAlignment::Center);
    m_messageLabel->setNumberOfLines(0);
    m_messageLabel->setLineBreakMode(ui::LineBreakMode::CharacterWrap);
    m_messageLabel->setBackgroundColor(ui::Color::clearColor());
    content.addSubview(m_messageLabel);

    m_nameLabel = smallLabel({8, 15, 150, 14}, 14, std::nullopt);
    content.addSubview(m_nameLabel);
    m_sizeLabel = smallLabel({8, 38, 160, 14}, 12, colorWithHexString("999999"));
    content.addSubview(m_sizeLabel);
    // Shares its line with the size label, which runs from 8 to 168. A size text wider than 62
    // points would run into the status, which starts at 70.
    m_statusLabel = smallLabel({70, 38, 95, 14}, 12, colorWithHexString("999999"));
    content.addSubview(m_statusLabel);
    m_surplusLabel = smallLabel({8, 60, 120, 14}, 12, colorWithHexString("F56A0C"));
    content.addSubview(m_surplusLabel);

    m_priceLabel = std::make_shared<MyPriceView>(ui::Rect{120, 32, 120, 24});
    m_priceLabel->setPriceFont(ui::Font::systemFontOfSize(21));
    m_priceLabel->setMarkFont(ui::Font::systemFontOfSize(13));
    m_priceLabel->setTextColor(colorWithHexString("F56A0C"));
    content.addSubview(m_priceLabel);

    // The badge spans y 20 to 39 and the book button starts at 39, so the two form one column. At
    // a width of 320 it runs from x 262 to 311, 9 points short of the edge.
    m_backView = std::make_shared<MyBackView>(ui::Rect{w - 58, 20, 49, 19});
    m_backView->bankBgView().setImage(ui::Image::imageNamed(kBackBadgeImage));
    m_backView->setFont(ui::Font::systemFontOfSize(12));
    m_backView->setTextColor(colorWithHexString("F56A0C"));
    content.addSubview(m_backView);

    m_orderButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    m_orderButton->setFrame({w - 58, 39, 49, 23});
    m_orderButton->setBackgroundImage(ui::Image::imageNamed(kOrderImage), ui::controlState::kNormal);
    content.addSubview(m_orderButton);
}

} // namespace lirvo
