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

void displayTree(View& view) {
    if (view.isHidden()) {
        return;
    }
    view.displayIfNeeded();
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
    MainLoop::performOnNextTurn([] { LayoutPass::run(); });
}

void LayoutPass::run() {
    scheduled() = false;
    auto windows = Application::shared().windows();
    for (auto& window : windows) {
        window->layoutIfNeeded();
    }
    for (auto& window : windows) {
        displayTree(*window);
    }
}

bool LayoutPass::isScheduled() {
    return scheduled();
}

} // namespace ui
