/*
 * Puts two buttons side by side, each half the frame's width, and keeps them for the getters.
 * Neither tab is selected and no action is attached during construction.
 */
#include "search/MyListTabView.h"

namespace lirvo {

namespace {

// Selection shows only through the title colour, black to white, so the background behind a
// selected tab must be dark enough to read it.
std::shared_ptr<ui::Button> makeTab(const ui::Rect& frame, const char* title) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setTitle(std::string(title), ui::controlState::kNormal);
    button->setTitleColor(ui::Color::blackColor(), ui::controlState::kNormal);
    button->setTitleColor(ui::Color::whiteColor(), ui::controlState::kSelected);
    button->titleLabel().setFont(ui::Font::systemFontOfSize(14));
    return button;
}

} // namespace

MyListTabView::MyListTabView(const ui::Rect& frame)
    : ui::ImageView(frame) {
    setUserInteractionEnabled(true);
    const double w = frame.width();
    const double h = frame.height();
    m_tabButton0 = makeTab({0, 0, w / 2, h}, "全部");
    addSubview(m_tabButton0);
    m_tabButton1 = makeTab({w / 2, 0, w / 2, h}, "推荐");
    addSubview(m_tabButton1);
}

} // namespace lirvo
