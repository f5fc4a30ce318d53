/*
 * Builds one row's fixed set of views in its constructor: title, value and arrow in the upper 43
 * points, and below them a band with an icon and a read-only text. It fills in no texts and hides
 * nothing; that is left to whoever holds the view, through the accessors.
 */
#include "hotel/IntroductView.h"

namespace lirvo {

namespace {

ui::Color rgb(double red, double green, double blue) {
    return ui::Color::colorWithRGBA(red / 255, green / 255, blue / 255, 1);
}

} // namespace

IntroductView::IntroductView(const ui::Rect& frame)
    : ui::View(frame) {
    const double w = frame.width();
    m_titleLabel = std::make_shared<ui::Label>(ui::Rect{10, 13, 180, 15});
    m_titleLabel->setFont(ui::Font::systemFontOfSize(13));
    m_titleLabel->setTextColor(ui::Color::colorWithWhite(0.4, 1));
    m_titleLabel->setBackgroundColor(ui::Color::clearColor());
    addSubview(m_titleLabel);

    // The right edge is at w - 30, which leaves 11 points before the arrow at w - 19; at a width
    // of 320 that is 290 and 301.
    m_valueLabel = std::make_shared<ui::Label>(ui::Rect{w - 180, 13, 150, 15});
    m_valueLabel->setFont(ui::Font::systemFontOfSize(15));
    m_valueLabel->setTextColor(rgb(26, 26, 26));
    m_valueLabel->setTextAlignment(ui::TextAlignment::Right);
    m_valueLabel->setBackgroundColor(ui::Color::clearColor());
    addSubview(m_valueLabel);

    m_arrowView = std::make_shared<ui::ImageView>(ui::Rect{w - 19, 18, 9, 6});
    m_arrowView->setImage(ui::Image::imageNamed("hotel_introduce_done.png"));
    addSubview(m_arrowView);

    // Starts where the closed part ends, so the view needs 43 + 36 = 79 points to show it whole.
    // Its subviews are placed in the band's own coordinates.
    m_moreBgView = std::make_shared<ui::View>(ui::Rect{0, kClosedHeight, w, kBandHeight});
    m_moreBgView->setBackgroundColor(rgb(247, 247, 247));
    auto shadow = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 320, 1.5});
    shadow->setImage(ui::Image::imageNamed("hotel_introduce_shadow.png"));
    m_moreBgView->addSubview(shadow);
    m_iconView = std::make_shared<ui::ImageView>(ui::Rect{10, 10, 12, 11});
    m_iconView->setImage(ui::Image::imageNamed("hotel_introduce_car_icon.png"));
    m_moreBgView->addSubview(m_iconView);
    m_detailView = std::make_shared<ui::TextView>(ui::Rect{22, 0, w - 22, kBandHeight});
    m_detailView->setEditable(false);
    m_detailView->setBackgroundColor(ui::Color::clearColor());
    m_detailView->setTextColor(rgb(26, 26, 26));
    m_detailView->setFont(ui::Font::systemFontOfSize(12));
    m_moreBgView->addSubview(m_detailView);
    addSubview(m_moreBgView);
}

} // namespace lirvo
