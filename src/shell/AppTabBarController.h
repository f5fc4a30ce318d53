#pragma once

#include "ui/ViewController.h"

#include <memory>
#include <vector>

namespace ui {
class Button;
class View;
} // namespace ui

namespace lirvo {

// The four tabs of the app: one navigation stack per tab, the selected
// stack's view above a bar of tab buttons whose icons come from each stack's
// root screen (`TabIconSource`). A container of the app: its appearance
// callbacks go on to the selected stack.
class AppTabBarController : public ui::ViewController {
public:
    static constexpr double kTabBarHeight = 49; // points

    AppTabBarController() = default;

    const std::vector<std::shared_ptr<ui::ViewController>>& viewControllers() const { return m_tabs; }
    void setViewControllers(std::vector<std::shared_ptr<ui::ViewController>> controllers);

    int selectedIndex() const { return m_selectedIndex; }
    // Shows another tab; the leaving stack hears it disappear, the arriving
    // one appear. Out-of-range indexes are ignored.
    void setSelectedIndex(int index);
    std::shared_ptr<ui::ViewController> selectedViewController() const;

    // The icon name of a tab: its stack's root screen's, or "".
    static std::string iconImageNameOf(const ui::ViewController& tab);
    // The tab buttons, in tab order (built with the view).
    const std::vector<std::shared_ptr<ui::Button>>& tabButtons() const { return m_buttons; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    ui::ViewController* visibleChildViewController() const override;

private:
    void loadTabs();
    void showSelected();
    ui::Rect contentFrame();

    std::vector<std::shared_ptr<ui::ViewController>> m_tabs;
    int m_selectedIndex{0};
    std::shared_ptr<ui::View> m_tabBar;
    std::vector<std::shared_ptr<ui::Button>> m_buttons;
};

} // namespace lirvo
