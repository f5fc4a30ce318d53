#include "user/MenuPageViewController.h"

#include "shell/MyNavigationBar.h"
#include "shell/StackMoves.h"
#include "ui/Color.h"
#include "ui/Device.h"

#include <cmath>

namespace lirvo {

bool MenuPageViewController::isSystemSevenOrLater() {
    return ui::Device::currentDevice().systemVersionNumber() >= 7.0;
}

double MenuPageViewController::contentTop() {
    return isSystemSevenOrLater() ? kBarHeight : kOldBarHeight;
}

ui::Rect MenuPageViewController::contentFrame() {
    const double top = contentTop();
    return {0, top, 320, std::floor(view()->frame().size.height - top)};
}

void MenuPageViewController::buildPage(const std::string& title, bool withBack) {
    view()->setBackgroundColor(ui::Color::colorWithRGB255(247, 247, 247));
    m_navigationBar = MyNavigationBar::initWithBgImage();
    if (!title.empty())
        m_navigationBar->setTitle(title);
    if (withBack)
        m_navigationBar->addLeftItemWithStyle(MyNavigationBar::kLeftBack, weak_from_this(), "back",
                                              actionOf(&MenuPageViewController::back));
    view()->addSubview(m_navigationBar);
}

void MenuPageViewController::back() {
    popSelf();
}

void MenuPageViewController::popSelf() {
    stackMoves::pop(*this);
}

void MenuPageViewController::push(const std::shared_ptr<ui::ViewController>& screen) {
    stackMoves::push(*this, screen);
}

} // namespace lirvo
