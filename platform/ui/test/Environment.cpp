/*
 * Puts the kit's shared objects (screen, device, application, popups, keyboard, animation state)
 * into a known state and runs the main run loop by hand. The setup calls write straight to those
 * shared objects, so call resetKit first and choose a screen or device after it.
 */
#include "ui/test/Environment.h"

#include "core/Clock.h"
#include "core/RunLoop.h"
#include "ui/Application.h"
#include "ui/Device.h"
#include "ui/Keyboard.h"
#include "ui/Popup.h"
#include "ui/Screen.h"
#include "ui/ViewAnimation.h"

#include <chrono>

namespace ui::test {

namespace {

// A loop that keeps finding work (a timer of 0 that reschedules itself) must
// not hang a test.
constexpr int kMaxItemsPerSettle = 100000;

} // namespace

void resetKit() {
    Screen::mainScreen().reset();
    Device::currentDevice().reset();
    Application::resetForTesting();
    Popup::resetForTesting();
    Keyboard::resetForTesting();
    ViewAnimation::clearLog();
    ViewAnimation::setAnimationsEnabled(true);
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
    // A wait of zero takes only work due now. At the cap the loop just stops, and the returned
    // 100000 is the one sign of it.
    while (handled < kMaxItemsPerSettle &&
           loop.runModeWithin(core::RunLoop::kDefaultMode, std::chrono::seconds(0))) {
        ++handled;
    }
    return handled;
}

int advance(double seconds) {
    // The clock jumps the whole interval before anything runs: in advance(5), a timer due after 1
    // s already reads 5 s.
    core::Clock::advance(seconds);
    return settle();
}

} // namespace ui::test
