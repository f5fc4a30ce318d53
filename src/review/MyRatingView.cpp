/*
 * Draws one score as a number and as a coloured bar laid over a white track. The constructor
 * builds the title, number, track and bar side by side, centring the bar vertically in the given
 * frame. Later changes go through setValue, which resizes the bar and rewrites the number
 * together.
 */
#include "review/MyRatingView.h"

#include "core/Value.h"
#include "shell/HexColor.h"

namespace lirvo {

using hexColor::colorWithHexString;

MyRatingView::MyRatingView(const ui::Rect& frame)
    : ui::View(frame) {
    const double h = frame.height();
    m_titleLabel = std::make_shared<ui::Label>(ui::Rect{0, 0, kTitleWidth, h});
    m_titleLabel->setFont(ui::Font::systemFontOfSize(13));
    m_titleLabel->setTextColor(colorWithHexString("666666"));
    m_titleLabel->setBackgroundColor(ui::Color::clearColor());
    addSubview(m_titleLabel);

    m_valueLabel = std::make_shared<ui::Label>(ui::Rect{95, 0, 32, h});
    m_valueLabel->setFont(ui::Font::systemFontOfSize(15));
    m_valueLabel->setTextColor(colorWithHexString("FF6A06"));
    m_valueLabel->setBackgroundColor(ui::Color::clearColor());
    addSubview(m_valueLabel);

    m_ratingBgView =
        std::make_shared<ui::ImageView>(ui::Rect{kTitleWidth, (h - kBarHeight) / 2, kBarWidth, kBarHeight});
    m_ratingBgView->setBackgroundColor(ui::Color::whiteColor());
    addSubview(m_ratingBgView);

    // Starts with zero width and is added after the track, so it draws over it once a score
    // arrives.
    m_ratingScoreView =
        std::make_shared<ui::ImageView>(ui::Rect{kTitleWidth, (h - kBarHeight) / 2, 0, kBarHeight});
    m_ratingScoreView->setBackgroundColor(colorWithHexString("FF6A06"));
    addSubview(m_ratingScoreView);
}

void MyRatingView::setValue(const std::string& value) {
    if (m_value == value)
        return;
    m_value = value;
    ui::Rect frame = m_ratingScoreView->frame();
    // Full scale is about half of 103 points, so "8.0" gives 8 * 103 * 0.5 / 10 = 41.2 points.
    frame.size.width = static_cast<double>(core::Value(value).floatValue()) * 103 * 0.5 / 10;
    m_ratingScoreView->setFrame(frame);
    m_valueLabel->setText(value);
}

} // namespace lirvo
