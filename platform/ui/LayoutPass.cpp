/*
 * Gathers layout and display requests into one pass on the main loop's next turn. The first
 * request from a view in a window sets a shared flag and later ones return early until the pass
 * starts.
 */
#include "ui/LayoutPass.h"

#include "ui/Application.h"
#include "ui/MainLoop.h"
#include "ui/View.h"
#include "ui/Window.h"

#include <vector>

namespace ui {

namespace {

bool& scheduled() {
    static bool flag = false;
    return flag;
}

std::weak_ptr<View>& scheduler() {
    static std::weak_ptr<View> view;
    return view;
}

void displayTree(View& view) {
    if (view.isHidden()) {
        return;
    }
    view.displayIfNeeded();
    view.layer().displayIfNeeded(); // the layers added to it (a ring drawn by its own layer)
    // Iterates over a copy, as drawing may change the subviews.
    for (auto& subview : std::vector(view.subviews())) {
        displayTree(*subview);
    }
}

} // namespace

void LayoutPass::schedule(View& view) {
    if (scheduled() || !view.window()) {
        return;
    }
    scheduled() = true;
    scheduler() = std::static_pointer_cast<View>(view.weak_from_this().lock());
    MainLoop::performOnNextTurn([] { LayoutPass::run(); });
}

void LayoutPass::run() {
    // Cleared first, so a request made during layout or drawing queues another pass.
    scheduled() = false;
    auto windows = Application::shared().windows();
    for (auto& window : windows) {
        window->layoutIfNeeded();
    }
    // Drawing waits until all the windows are laid out, so it sees settled frames.
    for (auto& window : windows) {
        displayTree(*window);
    }
}

bool LayoutPass::isScheduled() {
    return scheduled();
}

std::shared_ptr<View> LayoutPass::scheduledBy() {
    return scheduled() ? scheduler().lock() : nullptr;
}

void LayoutPass::resetForTesting() {
    scheduled() = false;
    scheduler().reset();
}

} // namespace ui
