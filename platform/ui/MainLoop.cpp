#include "ui/MainLoop.h"

#include <vector>

namespace ui {

// Stand-in until the run loop is wired: work waits in a list.
namespace {
std::vector<std::function<void()>>& queue() {
    static std::vector<std::function<void()>> q;
    return q;
}
} // namespace

void MainLoop::performOnNextTurn(std::function<void()> work) {
    queue().push_back(std::move(work));
}

void MainLoop::performAfter(double, std::function<void()> work) {
    queue().push_back(std::move(work));
}

double MainLoop::now() {
    return 0;
}

} // namespace ui
