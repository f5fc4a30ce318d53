#include "user/MenuPageViewController.h"

#include "core/Log.h"
#include "shell/AppNavigationController.h"
#include "shell/MyNavigationBar.h"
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
    ui::NavigationController* navigation = navigationController();
    if (navigation == nullptr || navigation->topViewController().get() != this)
        return;
    if (auto* stack = dynamic_cast<AppNavigationController*>(navigation))
        stack->popViewController();
    else
        navigation->popViewControllerAnimated(true);
}

void MenuPageViewController::push(const std::shared_ptr<ui::ViewController>& screen) {
    if (auto* stack = dynamic_cast<AppNavigationController*>(navigationController())) {
        stack->pushViewController(screen);
        return;
    }
    if (ui::NavigationController* stack = navigationController()) {
        stack->pushViewController(screen, true);
        return;
    }
    core::Log::line(className() + " is in no stack: " + screen->className() + " is not shown");
}

} // namespace lirvo
