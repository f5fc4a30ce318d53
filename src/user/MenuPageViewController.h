#pragma once

#include "ui/Control.h"
#include "ui/Geometry.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>

namespace ui {
class Color;
class TableView;
} // namespace ui

namespace lirvo {

class MyNavigationBar;

// What the pages of the side menu and the guide tab share: the grey page,
// the screen's own top bar with its back arrow, the page's top below the bar
// (64 points from system 7, else 44) and the app's push and pop.
class MenuPageViewController : public ui::ViewController {
public:
    static constexpr double kBarHeight = 64;    // points, from system 7
    static constexpr double kOldBarHeight = 44; // points, before

    const std::shared_ptr<MyNavigationBar>& navigationBar() const { return m_navigationBar; }

    // The back arrow: pops the page.
    virtual void back();

protected:
    MenuPageViewController() = default;

    // Where the page's content starts: just below the bar.
    static double contentTop();
    // The frame from the top of the content to the bottom of the view, 320 wide.
    ui::Rect contentFrame();

    // The grey (247) page and the standard bar with the title and, when
    // asked, the back arrow.
    void buildPage(const std::string& title, bool withBack);

    // A table of the page's own rows (the page is its data source and
    // delegate) at `frame` on `background`, separators from edge to edge from
    // system 7, fixed in place unless it `scrolls`; added to the view, not loaded.
    std::shared_ptr<ui::TableView> addTable(const ui::Rect& frame, const ui::Color& background, bool scrolls);

    // Pops the page from its stack with the app's slide.
    void popSelf();
    // Pushes a screen on the page's stack.
    void push(const std::shared_ptr<ui::ViewController>& screen);

    // A control action that runs `method` on the page while it lives.
    template <class Page> ui::Control::Action actionOf(void (Page::*method)()) {
        std::weak_ptr<ui::Responder> weak = weak_from_this();
        return [weak, method](ui::Control&, const ui::Event*) {
            if (auto alive = std::dynamic_pointer_cast<Page>(weak.lock()))
                ((*alive).*method)();
        };
    }
    template <class Page> ui::Control::Action senderActionOf(void (Page::*method)(ui::Control&)) {
        std::weak_ptr<ui::Responder> weak = weak_from_this();
        return [weak, method](ui::Control& sender, const ui::Event*) {
            if (auto alive = std::dynamic_pointer_cast<Page>(weak.lock()))
                ((*alive).*method)(sender);
        };
    }

private:
    std::shared_ptr<MyNavigationBar> m_navigationBar;
};

} // namespace lirvo
