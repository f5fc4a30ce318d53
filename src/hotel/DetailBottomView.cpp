/*
 * Lays out a bar of two buttons with a line between them. `barButton` gives both the same look,
 * and the constructor then adds a selected look to the favourite button alone. Nothing here
 * handles taps or changes the selected state; the owner does both through the accessors.
 */
#include "hotel/DetailBottomView.h"

#include "shell/HexColor.h"

namespace lirvo {

using hexColor::colorWithHexString;

namespace {

// Background and title are set for the normal state, while the pressed state gets a flat light
// grey picture in place of the background.
std::shared_ptr<ui::Button> barButton(const ui::Rect& frame, const char* background, const char* title) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(frame);
    button->setBackgroundImage(ui::Image::imageNamed(background), ui::controlState::kNormal);
    button->setBackgroundImage(ui::Image::imageWithColor(ui::Color::colorWithWhite(0.914, 1)),
                               ui::controlState::kHighlighted);
    button->setTitle(std::string(title), ui::controlState::kNormal);
    button->setTitleColor(colorWithHexString("666666"), ui::controlState::kNormal);
    button->titleLabel().setFont(ui::Font::systemFontOfSize(15));
    return button;
}

} // namespace

DetailBottomView::DetailBottomView(const ui::Rect& frame)
    : ui::View(frame) {
    const double h = frame.height();
    m_shareButton = barButton({0, 0, 159, h}, "hotel_detail_share_0x870.png", kShareTitle);
    addSubview(m_shareButton);

    // The widths are fixed and add up to 159 + 1 + 160 = 320, whatever the width of the frame; the
    // height alone follows it.
    m_divider = std::make_shared<ui::ImageView>(ui::Rect{159, 0, 1, h});
    m_divider->setImage(ui::Image::imageNamed("hotel_detail_line_319x870.png"));
    addSubview(m_divider);

    m_collectButton = barButton({160, 0, 160, h}, "hotel_detail_collect_320x870.png", kCollectTitle);
    // Picture, title and colour are all given for the selected state, so the owner switches the
    // whole look by changing that one state.
    m_collectButton->setBackgroundImage(ui::Image::imageNamed(kCollectSelectedImage),
                                        ui::controlState::kSelected);
    m_collectButton->setTitle(std::string(kCollectedTitle), ui::controlState::kSelected);
    m_collectButton->setTitleColor(ui::Color::colorWithRGB255(255, 106, 6), ui::controlState::kSelected);
    addSubview(m_collectButton);
}

} // namespace lirvo
