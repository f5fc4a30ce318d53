/*
 * Builds one timeline row from fixed frames and leaves its labels without text. The constructor
 * adds the column line, the date badge, two date labels, a hairline, the title and an empty
 * container to the content view in that order, and the class hands out references through which
 * they are filled later. Heights and widths taken from the cell's frame are the ones it has during
 * construction.
 */
#include "review/PhotoWallCell.h"

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace lirvo {

namespace {

std::shared_ptr<ui::Label> dateLabel(const ui::Rect& frame) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(ui::Font::systemFontOfSize(9));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setBackgroundColor(ui::Color::clearColor());
    return label;
}

} // namespace

PhotoWallCell::PhotoWallCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clearColor());
    // The line covers x 22 to 23, so its middle, 22.5, is also the middle of the date badge below:
    // 4.5 + 36 / 2. Move both together.
    m_colLineView = std::make_shared<ui::View>(ui::Rect{22, 0, 1, frame().size.height});
    m_colLineView->setBackgroundColor(ui::Color::colorWithWhite(219.0 / 255, 1));
    contentView().addSubview(m_colLineView);
    auto dateBg = std::make_shared<ui::ImageView>(ui::Rect{4.5, 12, 36, 36});
    dateBg->setImage(ui::Image::imageNamed("photo_wall_date_bg.png"));
    contentView().addSubview(dateBg);
    // The month frame is centred at y 25 and the day frame at y 35, five points either side of the
    // badge's centre at 30.
    m_monthLabel = dateLabel({4.5, 7, 36, 36});
    contentView().addSubview(m_monthLabel);
    m_dayLabel = dateLabel({4.5, 17, 36, 36});
    contentView().addSubview(m_dayLabel);
    auto hairline = std::make_shared<ui::View>(ui::Rect{49, 39, 250, 0.5});
    hairline->setBackgroundColor(ui::Color::colorWithWhite(0.8, 1));
    contentView().addSubview(hairline);
    m_titleLabel = std::make_shared<ui::Label>(ui::Rect{49, 19.5, 250, 15});
    m_titleLabel->setFont(ui::Font::systemFontOfSize(15));
    m_titleLabel->setBackgroundColor(ui::Color::clearColor());
    contentView().addSubview(m_titleLabel);
    m_containerView = std::make_shared<ui::View>(ui::Rect{0, 0, frame().size.width, frame().size.height});
    m_containerView->setBackgroundColor(ui::Color::clearColor());
    m_containerView->setUserInteractionEnabled(true);
    contentView().addSubview(m_containerView);
}

} // namespace lirvo
