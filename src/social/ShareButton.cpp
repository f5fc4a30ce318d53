/*
 * Builds the two subviews of a share button, a rounded icon on top and a small centred caption
 * below, and leaves picture and text to the caller.
 */
#include "social/ShareButton.h"

#include "ui/Color.h"
#include "ui/Font.h"

namespace lirvo {

ShareButton::ShareButton(const ui::Rect& frame)
    : ui::Button(frame) {
    setBackgroundColor(ui::Color::clearColor());
    m_iconView = std::make_shared<ui::ImageView>(ui::Rect{8, 0, 46, 46});
    m_iconView->setBackgroundColor(ui::Color::clearColor());
    m_iconView->layer().setCornerRadius(8);
    m_iconView->layer().setMasksToBounds(true);
    addSubview(m_iconView);
    // The icon ends at y 46, so a caption starting at 51 leaves a gap of 5 points.
    m_titleLabel = std::make_shared<ui::Label>(ui::Rect{0, 51, 60, 10});
    m_titleLabel->setBackgroundColor(ui::Color::clearColor());
    m_titleLabel->setTextAlignment(ui::TextAlignment::Center);
    m_titleLabel->setFont(ui::Font::systemFontOfSize(10));
    m_titleLabel->setTextColor(ui::Color::colorWithRGBA(0.2, 0.2, 0.2, 1));
    addSubview(m_titleLabel);
}

} // namespace lirvo
