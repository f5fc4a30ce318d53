/*
 * Builds a table cell with a fixed layout and paints its touch state itself. The constructor
 * creates the subviews once, and layoutSubviews later moves the parts that depend on the cell's
 * width. Selection and highlight changes both go through showTouch, which derives the background
 * from the two flags together.
 */
#include "review/PhotoListCell.h"

#include "review/MyBadgeView.h"
#include "shell/UrlImageView.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace lirvo {

PhotoListCell::PhotoListCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    // The built-in selection look is switched off because showTouch supplies the grey.
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    m_photoBgView = std::make_shared<ui::ImageView>(ui::Rect{6, 8.5, 74.5, 74.5});
    m_photoBgView->setImage(ui::Image::imageNamed("photo_list_photo_bg.png"));
    contentView().addSubview(m_photoBgView);
    // These coordinates are relative to the frame picture, not the cell: 3.5 + 67.5 leaves 3.5 of
    // the 74.5 points free on the right, and 2 + 67.5 leaves 5 at the bottom.
    m_photoView = std::make_shared<UrlImageView>(ui::Rect{3.5, 2, 67.5, 67.5});
    m_photoBgView->addSubview(m_photoView);
    // Added after the frame picture so that it is drawn over it. The frame ends at x = 80.5 and
    // the badge spans 67 to 89, so it sticks out by 8.5 points, and by 4.5 at the top.
    m_badgeView = MyBadgeView::initWithFrame({kBadgeX, 4, 22, 22});
    contentView().addSubview(m_badgeView);
    m_titleLabel = std::make_shared<ui::Label>(ui::Rect{90.5, 17, 208, 14});
    m_titleLabel->setFont(ui::Font::systemFontOfSize(14));
    m_titleLabel->setBackgroundColor(ui::Color::clearColor());
    contentView().addSubview(m_titleLabel);
    m_dateLabel = std::make_shared<ui::Label>(ui::Rect{90.5, 44.5, 208, 10});
    m_dateLabel->setFont(ui::Font::systemFontOfSize(10));
    m_dateLabel->setTextColor(ui::Color::colorWithWhite(0.6, 1));
    m_dateLabel->setBackgroundColor(ui::Color::clearColor());
    contentView().addSubview(m_dateLabel);
    // The width at construction may not be the final one; layoutSubviews sets this frame and the
    // line's again with the same numbers, so change both places together.
    m_indicatorView = std::make_shared<ui::ImageView>(ui::Rect{frame().size.width - 16, 39.25, 7, 10});
    m_indicatorView->setImage(ui::Image::imageNamed("home_indicator_icon"));
    contentView().addSubview(m_indicatorView);
    m_line = std::make_shared<ui::View>(ui::Rect{0, 88, frame().size.width, 0.5});
    m_line->setBackgroundColor(ui::Color::colorWithWhite(219.0 / 255, 1));
    contentView().addSubview(m_line);
    showTouch();
}

// For a width of 320 the arrow goes to x = 304, clear of the labels, which end at 90.5 + 208 =
// 298.5.
void PhotoListCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double width = bounds().size.width;
    m_indicatorView->setFrame({width - 16, 39.25, 7, 10});
    m_line->setFrame({0, 88, width, 0.5});
}

void PhotoListCell::setSelected(bool selected, bool animated) {
    // The base class runs first so that isSelected() already gives the new state when showTouch
    // reads it.
    ui::TableViewCell::setSelected(selected, animated);
    showTouch();
}

void PhotoListCell::setHighlighted(bool highlighted, bool animated) {
    ui::TableViewCell::setHighlighted(highlighted, animated);
    showTouch();
}

// Either flag is enough for grey, so a cell that loses its highlight while still selected does not
// turn white.
void PhotoListCell::showTouch() {
    setBackgroundColor(isSelected() || isHighlighted() ? ui::Color::colorWithWhite(233.0 / 255, 1)
                                                       : ui::Color::whiteColor());
}

} // namespace lirvo
