#pragma once

#include "ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace lirvo {

// The top of the screen hierarchy: the root screen of the outer stack,
// holding the tab bar controller as its one child. It will draw the side menu
// under the tabs; for now it shows its child and offers the push dispatch its
// two ways in: an order's detail and a promotion page, both pushed on the
// outer stack above the tabs. A container of the app: its appearance
// callbacks go on to its child.
class HomeTabBarController : public ui::ViewController {
public:
    HomeTabBarController() = default;

    const std::vector<std::shared_ptr<ui::ViewController>>& viewControllers() const { return m_children; }
    // The first controller is the one shown.
    void setViewControllers(std::vector<std::shared_ptr<ui::ViewController>> controllers);

    // Pushes an "OrderDetailsViewController" that loads the order by id
    // (gotoType 1, orderId).
    void openOrderDetail(const std::string& orderId);
    // Pushes an "AppListActivityViewController" showing the page (url). The
    // number (1 for a notification that launched the app, 2 otherwise) is
    // not used.
    void openActivityView(int kind, const std::string& activityURL);

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    ui::ViewController* visibleChildViewController() const override;

private:
    std::shared_ptr<ui::ViewController> shown() const;
    void showChild();
    void push(const std::shared_ptr<ui::ViewController>& screen);

    std::vector<std::shared_ptr<ui::ViewController>> m_children;
};

} // namespace lirvo
