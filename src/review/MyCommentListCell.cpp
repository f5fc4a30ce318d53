/*
 * Builds the row of the comment list once, in the constructor, and leaves texts, images and hidden
 * flags to the code that fills it. The labels, icon and button sit inside the background image
 * view, so their frames count from its corner and move with it.
 */
#include "review/MyCommentListCell.h"

namespace lirvo {

namespace {

std::shared_ptr<ui::Label> label(const ui::Rect& frame, double size, const ui::Color& colour) {
    auto made = std::make_shared<ui::Label>(frame);
    made->setFont(ui::Font::systemFontOfSize(size));
    made->setTextColor(colour);
    made->setBackgroundColor(ui::Color::clearColor());
    return made;
}

} // namespace

MyCommentListCell::MyCommentListCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clearColor());
    setBackgroundView(nullptr);

    const ui::Color grey = ui::Color::colorWithWhite(0.6, 1);
    // The background starts 6.5 points down and is 112 high, so it ends at 118.5, the height the
    // list gives a waiting row.
    m_bgImageView = std::make_shared<ui::ImageView>(ui::Rect{14, 6.5, kBackgroundWidth, 112});
    contentView().addSubview(m_bgImageView);

    m_titleLabel = label({9, 10, 175, 14}, 14, ui::Color::blackColor());
    m_timeLabel = label({9, 45, 271, 12}, 13, grey);
    m_checkLabel = label({9, 69, 271, 12}, 13, grey);
    m_textView = label({9, 91, 271, 12}, 13, grey);
    m_textView->setNumberOfLines(1);
    m_textView->setLineBreakMode(ui::LineBreakMode::CharacterWrap);
    m_priceLabel =
        label({140, 69, 271, 12}, 13, ui::Color::colorWithRGBA(238.0 / 255, 77.0 / 255, 7.0 / 255, 1));
    // Icon (x 232), status text (x 254) and edit button (x 267) share the top right corner. They
    // overlap there, so whoever fills the cell has to show either the button or the other two.
    m_iconView = std::make_shared<ui::ImageView>(ui::Rect{kBackgroundWidth - 58, 10, 16.5, 16.5});
    m_statusLabel = label({kBackgroundWidth - 36, 12, 36, 13}, 13, ui::Color::colorWithWhite(0.2, 1));
    m_editButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    m_editButton->setFrame({kBackgroundWidth - 23, 9.5, 17, 15});
    m_editButton->setBackgroundImage(ui::Image::imageNamed("common_ecit_btn.png"), ui::controlState::kNormal);
    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             m_titleLabel, m_timeLabel, m_checkLabel, m_textView, m_priceLabel, m_iconView, m_statusLabel,
             m_editButton})
        m_bgImageView->addSubview(view);
}

} // namespace lirvo
