#include "shell/HomeTabBarController.h"

#include "core/Log.h"
#include "shell/ScreenFactory.h"
#include "ui/NavigationController.h"
#include "ui/View.h"

namespace lirvo {

std::shared_ptr<ui::ViewController> HomeTabBarController::shown() const {
    return m_children.empty() ? nullptr : m_children.front();
}

void HomeTabBarController::setViewControllers(std::vector<std::shared_ptr<ui::ViewController>> controllers) {
    std::shared_ptr<ui::ViewController> leaving = shown();
    if (leaving && isVisible()) {
        leaving->viewWillDisappear(false);
        leaving->viewDidDisappear(false);
    }
    if (leaving && leaving->isViewLoaded())
        leaving->view()->removeFromSuperview();
    m_children = std::move(controllers);
    if (!isViewLoaded())
        return;
    showChild();
    if (auto arriving = shown(); arriving && isVisible()) {
        arriving->viewWillAppear(false);
        arriving->viewDidAppear(false);
    }
}

void HomeTabBarController::loadView() {
    ui::ViewController::loadView();
    showChild();
}

void HomeTabBarController::showChild() {
    std::shared_ptr<ui::ViewController> child = shown();
    if (!child)
        return;
    child->view()->setFrame(view()->bounds());
    if (child->view()->superview() != view().get())
        view()->addSubview(child->view());
}

void HomeTabBarController::openOrderDetail(const std::string& orderId) {
    push(ScreenFactory::shared().create(
        "OrderDetailsViewController",
        ScreenValues().set("gotoType", core::Value(1)).set("orderId", orderId)));
}

void HomeTabBarController::openActivityView(int /*kind*/, const std::string& activityURL) {
    push(ScreenFactory::shared().create("AppListActivityViewController",
                                        ScreenValues().set("url", activityURL)));
}

void HomeTabBarController::push(const std::shared_ptr<ui::ViewController>& screen) {
    ui::NavigationController* outer = navigationController();
    if (outer == nullptr) {
        core::Log::line("the side-menu container is in no stack: " + screen->className() + " is not shown");
        return;
    }
    outer->pushViewController(screen, true);
}

void HomeTabBarController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto child = shown())
        child->viewWillAppear(animated);
}

void HomeTabBarController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    if (auto child = shown())
        child->viewDidAppear(animated);
}

void HomeTabBarController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (auto child = shown())
        child->viewWillDisappear(animated);
}

void HomeTabBarController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    if (auto child = shown())
        child->viewDidDisappear(animated);
}

ui::ViewController* HomeTabBarController::visibleChildViewController() const {
    return shown().get();
}

} // namespace lirvo
