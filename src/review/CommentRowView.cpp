/*
 * Builds the parts of one review row: a score badge, user and date labels, a bubble with the text
 * and a strip of sub-scores, and a photo tile. The constructor runs setUp once, and
 * CommentListViewController then fills the cell and sets its variable heights and positions each
 * time it is used for a row.
 */
#include "review/CommentRowView.h"

#include "hotel/CommentImgView.h"
#include "shell/HexColor.h"

namespace lirvo {

using hexColor::colorWithHexString;

namespace {

std::shared_ptr<ui::Label> greyLabel(const ui::Rect& frame, double size) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(ui::Font::systemFontOfSize(size));
    label->setTextColor(colorWithHexString("999999"));
    label->setBackgroundColor(ui::Color::clearColor());
    return label;
}

} // namespace

CommentRowView::CommentRowView(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    setUp();
}

void CommentRowView::setUp() {
    setSelected(false);
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);

    m_iconButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    m_iconButton->setFrame({8, 26, 30, 30});
    m_iconButton->setBackgroundImage(ui::Image::imageNamed("comment_rating_icon.png"),
                                     ui::controlState::kNormal);
    m_iconButton->titleLabel().setFont(ui::Font::systemFontOfSize(15));
    addSubview(m_iconButton);

    m_phoneLabel = greyLabel({49, 11, 120, 12}, 12);
    addSubview(m_phoneLabel);
    m_dateLabel = greyLabel({189, 11, 120, 12}, 12);
    m_dateLabel->setTextAlignment(ui::TextAlignment::Right);
    addSubview(m_dateLabel);

    // The zero height is a placeholder that the list replaces for each row. The top of 25 is part
    // of the list's row height sum.
    m_containerView = std::make_shared<ui::ImageView>(ui::Rect{44, 25, 268, 0});
    addSubview(m_containerView);

    m_bottomView = std::make_shared<ui::ImageView>(ui::Rect{0, 22, 269, 21});
    // From the second label on, the boxes are 60 wide but 50 apart, so neighbours overlap by 10
    // points; greyLabel's clear background keeps one from covering the other's text.
    m_environmentLabel = greyLabel({15, 0, 60, 21}, 10);
    m_serviceLabel = greyLabel({70, 0, 60, 21}, 10);
    m_facilityLabel = greyLabel({120, 0, 60, 21}, 10);
    m_sanitationLabel = greyLabel({170, 0, 60, 21}, 10);
    for (const auto& label : {m_environmentLabel, m_serviceLabel, m_facilityLabel, m_sanitationLabel})
        m_bottomView->addSubview(label);
    m_containerView->addSubview(m_bottomView);

    // Width and font size must stay equal to those in CommentListViewController::textHeight, which
    // measures the text for this label.
    m_commentView = std::make_shared<ui::Label>(ui::Rect{16, 10, kTextWidth, 0});
    m_commentView->setFont(ui::Font::systemFontOfSize(12));
    m_commentView->setTextColor(colorWithHexString("323232"));
    m_commentView->setBackgroundColor(ui::Color::clearColor());
    // Zero sets no limit on lines, so a long review can use its full measured height.
    m_commentView->setNumberOfLines(0);
    m_commentView->setLineBreakMode(ui::LineBreakMode::CharacterWrap);
    m_commentView->setUserInteractionEnabled(false);
    m_containerView->addSubview(m_commentView);

    // Added to the cell and not to the bubble, so its position counts from the top of the row;
    // coming later, it lies over the bubble.
    m_imageContainer = std::make_shared<CommentImgView>(ui::Rect{60, 0, 63, 65});
    addSubview(m_imageContainer);
}

} // namespace lirvo
