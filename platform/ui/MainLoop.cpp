#include "ui/MainLoop.h"

#include "core/Clock.h"
#include "core/RunLoop.h"
#include "core/Timer.h"

namespace ui {

void MainLoop::performOnNextTurn(std::function<void()> work) {
    core::RunLoop::main().perform(std::move(work));
}

void MainLoop::performAfter(double seconds, std::function<void()> work) {
    auto timer = core::Timer::createSingleShot(seconds, [work = std::move(work)](core::Timer&) { work(); });
    core::RunLoop::main().addTimer(std::move(timer), core::RunLoop::kCommonModes);
}

double MainLoop::now() {
    return core::Clock::now().timeIntervalSince1970();
}

} // namespace ui
