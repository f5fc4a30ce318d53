/*
 * Lays two picture buttons of fixed size over a bar background, centred at one and three quarters
 * of the width.
 */
#include "search/MyPriceBottomView.h"

namespace lirvo {

MyPriceBottomView::MyPriceBottomView(const ui::Rect& frame)
    : ui::ImageView(frame) {
    setUserInteractionEnabled(true);
    setImage(ui::Image::imageNamed("price_controller_bottom_bg"));
    const double w = frame.width();
    const double h = frame.height();
    auto make = [&](const char* image, double centreX) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame(
            {centreX - kButtonWidth / 2, h / 2 - kButtonHeight / 2, kButtonWidth, kButtonHeight});
        button->setBackgroundImage(ui::Image::imageNamed(image), ui::controlState::kNormal);
        addSubview(button);
        return button;
    };
    // At width 320 the buttons cover 0.5 to 159.5 and 160.5 to 319.5; below a width of 318 they
    // would overlap.
    m_cancelButton = make("price_cancel", w / 4);
    m_doneButton = make("price_done", 3 * w / 4);
}

} // namespace lirvo
