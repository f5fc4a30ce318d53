/*
 * Lays two clear, full-height labels side by side with one shared font. The value starts at x 37,
 * inside the title's 120-point width, so a title wider than 37 points would run into it.
 */
#include "hotel/RoomStatusView.h"

#include "shell/HexColor.h"

namespace lirvo {

using hexColor::colorWithHexString;

RoomStatusView::RoomStatusView(const ui::Rect& frame)
    : ui::View(frame) {
    const double h = frame.height();
    auto label = [h](double x, double width, const char* colour) {
        auto made = std::make_shared<ui::Label>(ui::Rect{x, 0, width, h});
        made->setBackgroundColor(ui::Color::clearColor());
        made->setFont(ui::Font::systemFontOfSize(13));
        made->setTextColor(colorWithHexString(colour));
        return made;
    };
    m_titleLabel = label(0, 120, "666666");
    addSubview(m_titleLabel);
    m_valueLabel = label(37, 100, "1A1A1A");
    addSubview(m_valueLabel);
}

} // namespace lirvo
