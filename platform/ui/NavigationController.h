#pragma once

#include "ui/NavigationBar.h"
#include "ui/ViewController.h"

#include <memory>
#include <vector>

namespace ui {

// A stack of screens, the top one shown below an optional bar. It owns its
// screens; each has it as parent. Its own appearance callbacks go on to the
// top screen; while it is visible, a push or pop gives the leaving screen
// will-disappear and the arriving one will-appear at once, and
// did-disappear / did-appear when the slide ends (at once when not animated,
// after kTransitionDurationSeconds by the clock when animated). The stack
// itself changes at once either way. A transition still sliding finishes
// before the next one starts. Its own view may load early; the top screen's
// view loads only when the stack is about to appear (its will-appear, or its
// view in a window), so a tab never shown never loads its screen.
class NavigationController : public ViewController {
public:
    explicit NavigationController(std::shared_ptr<ViewController> root = nullptr);
    ~NavigationController() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_stack; }
    // Replaces the stack (the top changes as by a push or pop). Refused
    // (logged, false) for an empty list, a repeated screen or a screen held
    // by another container.
    virtual bool setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                    bool animated = false);
    std::shared_ptr<ViewController> topViewController() const;
    // The top screen, or what it presents.
    std::shared_ptr<ViewController> visibleViewController() const;

    // Refused (logged, false) for nil, a screen already in a stack or shown
    // modally.
    virtual bool pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    // The removed screen; nullptr at the root (the root never leaves).
    virtual std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    // The removed screens, bottom first; empty at the root.
    virtual std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToViewController(const ViewController* controller,
                                                                     bool animated);

    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    NavigationBar& navigationBar() { return *m_bar; }

    // Where the top screen's view goes: the view's bounds below the bar when
    // the bar shows.
    Rect contentFrame();
    // Puts the top screen's view in place (the view's layout pass calls it);
    // loads it only while the stack appears or lies in a window.
    void layoutTopView();

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    ViewController* visibleChildViewController() const override;

private:
    bool canTake(const ViewController& controller) const;
    // Moves from `leaving` to the current top: views swapped at once,
    // callbacks as in the class comment.
    void showTop(std::shared_ptr<ViewController> leaving, bool animated, const char* name);
    void release(const std::shared_ptr<ViewController>& controller);

    std::vector<std::shared_ptr<ViewController>> m_stack;
    std::shared_ptr<NavigationBar> m_bar{std::make_shared<NavigationBar>()};
    bool m_barHidden{false};
};

} // namespace ui
