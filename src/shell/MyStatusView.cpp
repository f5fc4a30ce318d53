/*
 * Shows up to two badges with two image views: the first takes Wi-Fi or a lone parking badge, the
 * second only parking beside Wi-Fi.
 */
#include "shell/MyStatusView.h"

namespace lirvo {

MyStatusView::MyStatusView(const ui::Rect& frame)
    : ui::View(frame) {
    const double top = (frame.height() - kBadgeSize) / 2;
    m_first = std::make_shared<ui::ImageView>(ui::Rect{0, top, kBadgeSize, kBadgeSize});
    // Hidden to match the initial style 0, for which setStyle returns early.
    m_first->setHidden(true);
    addSubview(m_first);
    // 15 is the first badge's 10 points and a gap of 5.
    m_second = std::make_shared<ui::ImageView>(ui::Rect{15, top, kBadgeSize, kBadgeSize});
    m_second->setHidden(true);
    addSubview(m_second);
}

void MyStatusView::setStyle(int style) {
    if (style == m_style) {
        return;
    }
    m_style = style;
    // Each case sets both hidden flags, because any style can follow any other.
    switch (style) {
    case 1:
        m_first->setImage(ui::Image::imageNamed(kWifiImage));
        m_first->setHidden(false);
        m_second->setHidden(true);
        break;
    case 2:
        m_first->setImage(ui::Image::imageNamed(kParkImage));
        m_first->setHidden(false);
        m_second->setHidden(true);
        break;
    case 3:
        m_first->setImage(ui::Image::imageNamed(kWifiImage));
        m_first->setHidden(false);
        m_second->setImage(ui::Image::imageNamed(kParkImage));
        m_second->setHidden(false);
        break;
    default:
        m_first->setHidden(true);
        m_second->setHidden(true);
        break;
    }
}

} // namespace lirvo
