#include "shell/AppTabBarController.h"

#include "shell/TabIconSource.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/NavigationController.h"
#include "ui/View.h"

#include <string>

namespace lirvo {

void AppTabBarController::setViewControllers(std::vector<std::shared_ptr<ui::ViewController>> controllers) {
    std::shared_ptr<ui::ViewController> leaving = selectedViewController();
    if (leaving && isVisible()) {
        leaving->viewWillDisappear(false);
        leaving->viewDidDisappear(false);
    }
    if (leaving && leaving->isViewLoaded())
        leaving->view()->removeFromSuperview();
    m_tabs = std::move(controllers);
    m_selectedIndex = 0;
    if (isViewLoaded()) {
        loadTabs();
        showSelected();
        if (auto arriving = selectedViewController(); arriving && isVisible()) {
            arriving->viewWillAppear(false);
            arriving->viewDidAppear(false);
        }
    }
}

std::shared_ptr<ui::ViewController> AppTabBarController::selectedViewController() const {
    if (m_selectedIndex < 0 || m_selectedIndex >= static_cast<int>(m_tabs.size()))
        return nullptr;
    return m_tabs[static_cast<std::size_t>(m_selectedIndex)];
}

void AppTabBarController::setSelectedIndex(int index) {
    if (index < 0 || index >= static_cast<int>(m_tabs.size()) || index == m_selectedIndex)
        return;
    std::shared_ptr<ui::ViewController> leaving = selectedViewController();
    const bool visible = isVisible() && isViewLoaded();
    if (visible && leaving)
        leaving->viewWillDisappear(false);
    if (leaving && leaving->isViewLoaded())
        leaving->view()->removeFromSuperview();
    m_selectedIndex = index;
    std::shared_ptr<ui::ViewController> arriving = selectedViewController();
    if (visible)
        arriving->viewWillAppear(false);
    if (isViewLoaded())
        showSelected();
    if (visible) {
        if (leaving)
            leaving->viewDidDisappear(false);
        arriving->viewDidAppear(false);
    }
}

std::string AppTabBarController::iconImageNameOf(const ui::ViewController& tab) {
    const ui::ViewController* root = &tab;
    if (const auto* stack = dynamic_cast<const ui::NavigationController*>(&tab)) {
        if (stack->viewControllers().empty())
            return {};
        root = stack->viewControllers().front().get();
    }
    if (const auto* source = dynamic_cast<const TabIconSource*>(root))
        return source->iconImageName();
    return {};
}

ui::Rect AppTabBarController::contentFrame() {
    ui::Rect bounds = view()->bounds();
    bounds.size.height -= kTabBarHeight;
    return bounds;
}

void AppTabBarController::loadView() {
    ui::ViewController::loadView();
    const ui::Rect bounds = view()->bounds();
    m_tabBar = std::make_shared<ui::View>(
        ui::Rect{0, bounds.size.height - kTabBarHeight, bounds.size.width, kTabBarHeight});
    view()->addSubview(m_tabBar);
    loadTabs();
    showSelected();
}

void AppTabBarController::loadTabs() {
    for (const auto& button : m_buttons)
        button->removeFromSuperview();
    m_buttons.clear();
    if (m_tabs.empty())
        return;
    const double width = m_tabBar->bounds().size.width / static_cast<double>(m_tabs.size());
    std::weak_ptr<ui::Responder> weak = weak_from_this();
    for (std::size_t i = 0; i < m_tabs.size(); ++i) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({width * static_cast<double>(i), 0, width, kTabBarHeight});
        button->setTag(static_cast<int>(i));
        const std::string icon = iconImageNameOf(*m_tabs[i]);
        if (!icon.empty())
            button->setImage(ui::Image::imageNamed(icon), ui::controlState::kNormal);
        button->addTarget(
            weak, "selectTab:",
            [weak](ui::Control& sender, const ui::Event*) {
                if (auto self = weak.lock())
                    static_cast<AppTabBarController&>(*self).setSelectedIndex(sender.tag());
            },
            ui::controlEvent::kTouchUpInside);
        m_tabBar->addSubview(button);
        m_buttons.push_back(button);
    }
}

void AppTabBarController::showSelected() {
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setSelected(static_cast<int>(i) == m_selectedIndex);
    std::shared_ptr<ui::ViewController> selected = selectedViewController();
    if (!selected)
        return;
    const std::shared_ptr<ui::View>& content = selected->view();
    content->setFrame(contentFrame());
    if (content->superview() != view().get())
        view()->insertSubviewBelowSubview(content, m_tabBar.get());
}

void AppTabBarController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto selected = selectedViewController())
        selected->viewWillAppear(animated);
}

void AppTabBarController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    if (auto selected = selectedViewController())
        selected->viewDidAppear(animated);
}

void AppTabBarController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (auto selected = selectedViewController())
        selected->viewWillDisappear(animated);
}

void AppTabBarController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    if (auto selected = selectedViewController())
        selected->viewDidDisappear(animated);
}

ui::ViewController* AppTabBarController::visibleChildViewController() const {
    return selectedViewController().get();
}

} // namespace lirvo
