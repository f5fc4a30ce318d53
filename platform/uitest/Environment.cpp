#include "uitest/Environment.h"

#include "compose/MailComposeViewController.h"
#include "compose/MessageComposeViewController.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/RunLoop.h"
#include "ui/Application.h"
#include "ui/DelayedPerform.h"
#include "ui/Device.h"
#include "ui/ImageManifest.h"
#include "ui/Keyboard.h"
#include "ui/LayoutPass.h"
#include "ui/MainLoop.h"
#include "ui/Popup.h"
#include "ui/Screen.h"
#include "ui/View.h"
#include "ui/ViewAnimation.h"

#include <chrono>

namespace ui::test {

namespace {

std::vector<std::string>& unsettled() {
    static std::vector<std::string> reports;
    return reports;
}

void reportUnsettled(std::string what) {
    core::Log::line("ui::test: " + what);
    unsettled().push_back(std::move(what));
}

// A date's last digit is worth at most this many of the clock's nanoseconds
// within the dates the clock holds (about 2 us near the year 2260).
constexpr int kMaxNanosecondSteps = 4096;

// Moves the manual clock to `when` (never back), landing on it or just after
// it: a fire date close to 1970 can fall between two of the clock's whole
// nanoseconds, and a clock left a hair short would never see it due.
void moveClockTo(core::Date when) {
    const double ahead = when.timeIntervalSinceDate(core::Clock::now());
    if (!(ahead > 0))
        return;
    core::Clock::advance(ahead);
    // The rest a nanosecond at a time (a few at most, more only where a date's
    // last digit is worth hundreds of them), until the clock reads the date.
    for (int steps = 0; core::Clock::now() < when && steps < kMaxNanosecondSteps; ++steps)
        core::Clock::advance(1e-9);
}

std::optional<core::Date> nextDue() {
    return core::RunLoop::main().nextTimerFireDate(core::RunLoop::kDefaultMode);
}

} // namespace

void resetKit() {
    DelayedPerform::resetForTesting();
    MainLoop::resetForTesting();
    LayoutPass::resetForTesting();
    Keyboard::resetForTesting();
    Popup::resetForTesting();
    Responder::resetFirstResponderForTesting();
    Screen::mainScreen().reset();
    Device::currentDevice().reset();
    Application::resetForTesting();
    ImageManifest::shared().resetForTesting();
    ViewAnimation::resetForTesting();
    device::MessageComposeViewController::resetForTesting();
    device::MailComposeViewController::resetForTesting();
    unsettled().clear();
}

void useShortScreen() {
    Screen::mainScreen().configureShort();
}

void useTallScreen() {
    Screen::mainScreen().configureTall();
}

void useScreenWithoutCurrentMode(Size points) {
    Screen::mainScreen().configure(points, 2, false);
}

void useSystemVersion(std::string version) {
    Device::currentDevice().setSystemVersion(std::move(version));
}

void useDeviceModel(std::string model, std::string machine) {
    Device::currentDevice().setModel(std::move(model));
    Device::currentDevice().setMachine(std::move(machine));
}

int settle() {
    auto& loop = core::RunLoop::main();
    int handled = 0;
    while (loop.runModeWithin(core::RunLoop::kDefaultMode, std::chrono::seconds(0))) {
        if (++handled < kMaxItemsPerSettle) {
            continue;
        }
        if (auto view = LayoutPass::scheduledBy()) {
            reportUnsettled("layout never settles: a pass marks " + view->description() +
                            " again every time (cut off after " + std::to_string(handled) + " items)");
        } else {
            reportUnsettled("the main loop never settles: work due now keeps queueing more (cut off after " +
                            std::to_string(handled) + " items)");
        }
        break;
    }
    return handled;
}

int advance(double seconds) {
    return advance(seconds, {});
}

int advance(double seconds, const std::function<bool()>& atEachStop) {
    if (!core::Clock::isManual()) {
        core::Log::line("ui::test::advance needs the manual clock; only settling");
        return settle();
    }
    const core::Date target = core::Clock::now().addingTimeInterval(seconds > 0 ? seconds : 0);
    int handled = settle();
    for (int stops = 0;; ++stops) {
        auto next = nextDue();
        if (!next || *next > target) {
            break;
        }
        if (stops >= kMaxStopsPerAdvance) {
            reportUnsettled("timers kept coming due: advance stopped at " + std::to_string(stops) +
                            " stops and jumped to its end");
            break;
        }
        moveClockTo(*next);
        handled += settle();
        if (atEachStop && !atEachStop())
            return handled;
    }
    moveClockTo(target);
    handled += settle();
    return handled;
}

std::optional<double> secondsUntilNextDue() {
    auto next = nextDue();
    if (!next) {
        return std::nullopt;
    }
    return std::max(0.0, next->timeIntervalSinceDate(core::Clock::now()));
}

std::optional<double> secondsUntilNextAnimationEnd() {
    auto end = MainLoop::nextAnimationEnd();
    if (!end) {
        return std::nullopt;
    }
    return std::max(0.0, *end - MainLoop::now());
}

double finishAnimations(double limitSeconds) {
    settle();
    const double start = MainLoop::now();
    for (int stops = 0; auto wait = secondsUntilNextAnimationEnd(); ++stops) {
        double used = MainLoop::now() - start;
        if (used >= limitSeconds) {
            break;
        }
        if (stops >= kMaxStopsPerAdvance) {
            reportUnsettled("animations kept ending: finishAnimations stopped after " +
                            std::to_string(stops) + " stops");
            break;
        }
        // A hair past the end, should the clock's rounding land just short of it.
        advance(std::min(*wait + 1e-9, limitSeconds - used));
    }
    return MainLoop::now() - start;
}

const std::vector<std::string>& unsettledWork() {
    return unsettled();
}

} // namespace ui::test
