/*
 * Builds a strip with a clear background and lays out its three children once, from the frame
 * passed in: the mark and the button are centred by height, while the label spans the full width.
 * The title text and the button's action are not set here; the getters give access for that.
 */
#include "search/LocationPanelView.h"

namespace lirvo {

LocationPanelView::LocationPanelView(const ui::Rect& frame)
    : ui::ImageView(frame) {
    setUserInteractionEnabled(true);
    setBackgroundColor(ui::Color::clearColor());
    setImage(ui::Image::imageNamed("list_location_bg.png"));
    const double w = frame.width();
    const double h = frame.height();

    m_iconView = std::make_shared<ui::ImageView>(ui::Rect{10, (h - 22) / 2, 22, 22});
    m_iconView->setImage(ui::Image::imageNamed("location_mark.png"));
    addSubview(m_iconView);

    m_titleLabel = std::make_shared<ui::Label>(ui::Rect{0, 10, w, h - 20});
    m_titleLabel->setBackgroundColor(ui::Color::clearColor());
    m_titleLabel->setFont(ui::Font::fontWithName("Helvetica", 12));
    m_titleLabel->setTextColor(ui::Color::whiteColor());
    m_titleLabel->setTextAlignment(ui::TextAlignment::Center);
    addSubview(m_titleLabel);

    // The right edge stays 15 points inside the strip: at width 320 the button runs from 273 to
    // 305.
    m_refreshButton = std::make_shared<ui::Button>(ui::Rect{w - 47, (h - 32) / 2, 32, 32});
    m_refreshButton->setBackgroundColor(ui::Color::clearColor());
    m_refreshButton->setBackgroundImage(ui::Image::imageNamed("location_refresh.png"),
                                        ui::controlState::kNormal);
    addSubview(m_refreshButton);
}

} // namespace lirvo
