/*
 * Sets up the common look of a menu page and moves between pages. A subclass calls buildPage() for
 * the background and bar and addTable() for its rows; contentFrame() takes its top from
 * contentTop(), so content begins where the bar ends. The back arrow runs the virtual back(),
 * which ends in popSelf() unless a subclass overrides it.
 */
#include "user/MenuPageViewController.h"

#include "shell/MyNavigationBar.h"
#include "shell/StackMoves.h"
#include "ui/Color.h"
#include "ui/SystemLook.h"
#include "ui/TableView.h"

#include <cmath>

namespace lirvo {

double MenuPageViewController::contentTop() {
    return ui::SystemLook::isSevenOrLater() ? kBarHeight : kOldBarHeight;
}

// The height is what the top leaves over, rounded down to whole points: a view 480.5 high with a
// top of 64 gives 416.
ui::Rect MenuPageViewController::contentFrame() {
    const double top = contentTop();
    return {0, top, 320, std::floor(view()->frame().size.height - top)};
}

std::shared_ptr<ui::TableView> MenuPageViewController::addTable(const ui::Rect& frame,
                                                                const ui::Color& background, bool scrolls) {
    auto table = std::make_shared<ui::TableView>(frame);
    table->setBackgroundColor(background);
    if (!scrolls)
        table->setScrollEnabled(false);
    if (ui::SystemLook::isSevenOrLater())
        table->setSeparatorInset({0, 0, 0, 0});
    // A page that lacks one of the two table interfaces gets a null pointer from its cast, so a
    // subclass must derive from both. shared_from_this() needs a page already owned by a
    // shared_ptr, which rules out calls from a constructor.
    auto self = std::static_pointer_cast<ui::Responder>(shared_from_this());
    table->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(table);
    return table;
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
