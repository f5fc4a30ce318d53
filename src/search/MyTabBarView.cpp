/*
 * Builds four buttons at fixed x offsets through one helper, which gives them the same font,
 * colours and pressed look. Titles and touch actions are left to the holder of the view, who
 * reaches the buttons through the accessors.
 */
#include "search/MyTabBarView.h"

namespace lirvo {

namespace {

// One picture serves both the selected and highlighted states, so a held button looks like a
// chosen one.
std::shared_ptr<ui::Button> makeImageTab(const ui::Rect& frame, const char* pressedImage) {
    auto button = std::make_shared<ui::Button>(frame);
    ui::ImagePtr pressed = ui::Image::imageNamed(pressedImage);
    button->setBackgroundImage(pressed, ui::controlState::kSelected);
    button->setBackgroundImage(pressed, ui::controlState::kHighlighted);
    button->setTitleColor(ui::Color::blackColor(), ui::controlState::kNormal);
    button->setTitleColor(ui::Color::whiteColor(), ui::controlState::kSelected);
    button->setTitleColor(ui::Color::whiteColor(), ui::controlState::kHighlighted);
    button->titleLabel().setFont(ui::Font::systemFontOfSize(14));
    return button;
}

} // namespace

MyTabBarView::MyTabBarView(const ui::Rect& frame)
    : ui::ImageView(frame) {
    setUserInteractionEnabled(true);
    const double h = frame.height();
    m_button0 = makeImageTab({0, 0, 79, 37}, "list_tab_0x214.png");
    addSubview(m_button0);
    m_button1 = makeImageTab({80.5, 0, 79, 37}, "list_tab_0x214.png");
    addSubview(m_button1);
    m_button2 = makeImageTab({160.3, 0, 79, 37}, "list_tab_161x214.png");
    // The icon sits in its button's coordinates but is centred by the bar's height: at 37 points,
    // (37 - 10) / 2 gives y 13.5.
    m_icon2 = std::make_shared<ui::ImageView>(ui::Rect{56, (h - 10) / 2, 7, 10});
    m_icon2->setImage(ui::Image::imageNamed("sift_up_icon_427x240.png"));
    m_button2->addSubview(m_icon2);
    addSubview(m_button2);
    m_button3 = makeImageTab({240.5, 0, 79, 37}, "list_tab_161x214.png");
    m_button3->setTag(kPriceButtonTag);
    m_icon3 = std::make_shared<ui::ImageView>(ui::Rect{56, (h - 11) / 2, 7, 11});
    m_icon3->setImage(ui::Image::imageNamed("price_icon_587x241.png"));
    m_button3->addSubview(m_icon3);
    addSubview(m_button3);
}

} // namespace lirvo
