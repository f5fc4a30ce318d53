/*
 * Stacks two text buttons over a background image; no action is attached here, so the owner adds
 * its own through the accessors.
 */
#include "search/MySelectView.h"

namespace lirvo {

namespace {

std::shared_ptr<ui::Button> makeChoice(const ui::Rect& frame, const char* title) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setBackgroundColor(ui::Color::clearColor());
    button->titleLabel().setFont(ui::Font::systemFontOfSize(14));
    button->setTitle(std::string(title), ui::controlState::kNormal);
    return button;
}

} // namespace

MySelectView::MySelectView(const ui::Rect& frame)
    : ui::ImageView(frame) {
    setUserInteractionEnabled(true);
    setImage(ui::Image::imageNamed("search_select_bg_17x200.png"));
    const double w = frame.width();
    // The rows span y = 12 to 37 and 40 to 65, so the 3 points between them belong to neither
    // button.
    m_button0 = makeChoice({0, 12, w, 25}, "酒店位置");
    addSubview(m_button0);
    m_button1 = makeChoice({0, 40, w, 25}, "酒店名称");
    addSubview(m_button1);
}

} // namespace lirvo
