/*
 * Builds a panel whose four parts are created once at construction, in fixed heights, with widths
 * and the close button's place taken from the frame.
 */
#include "hotel/HelpPopView.h"

namespace lirvo {

HelpPopView::HelpPopView(const ui::Rect& frame)
    : ui::View(frame) {
    const double width = frame.size.width;
    m_titleBar = std::make_shared<ui::ImageView>(ui::Rect{0, 0, width, 38});
    m_titleBar->setImage(ui::Image::imageNamed("pop_info_title_bg.png"));
    addSubview(m_titleBar);
    m_titleLabel = std::make_shared<ui::Label>(ui::Rect{10, 0, width - 40, 38});
    m_titleLabel->setFont(ui::Font::systemFontOfSize(13));
    m_titleLabel->setTextColor(ui::Color::colorWithRGBA(0.4, 0.4, 0.4, 1));
    m_titleLabel->setBackgroundColor(ui::Color::clearColor());
    addSubview(m_titleLabel);
    // Taller than the 38-point bar: starting at -3 with height 44 it ends at 41, overhanging by 3
    // points above and below.
    m_closeButton = std::make_shared<ui::Button>(ui::Rect{width - 42, -3, 44, 44});
    m_closeButton->setBackgroundImage(ui::Image::imageNamed("room_detail_close_580x191.png"),
                                      ui::controlState::kNormal);
    addSubview(m_closeButton);
    m_instructionView = std::make_shared<ui::ImageView>(ui::Rect{0, 38, width, 159});
    addSubview(m_instructionView);
}

} // namespace lirvo
