/*
 * Takes a snapshot of the visible screen for one step, given the step's command line.
 * ScreenBefore::read copies texts, alert wording and screen addresses out of the live views, so it
 * must run before the step changes them. The touch position comes from touchPoint, which parses
 * the command and looks its target up among the views showing at that moment; touchOf gives the
 * same lookup without the rest of the snapshot.
 */
#include "explorer/ScreenBefore.h"
#include "launcher/BackControl.h"
#include "launcher/Command.h"

#include "launcher/KitDriver.h"
#include "search/HotelListViewController.h"
#include "ui/AlertView.h"
#include "ui/Control.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "uitest/Alerts.h"
#include "uitest/Reach.h"
#include "uitest/ViewTree.h"

#include <algorithm>
#include <sstream>

namespace lirvo::explorer {

using launcher::backControl;
using launcher::Command;
namespace kit = launcher::kit;

namespace {

// Empty when the line does not parse, when its verb is not back, tap-at or tap, or when the target
// is not on show.
std::optional<ui::Point> touchPoint(const std::string& line) {
    std::string error;
    const std::optional<Command> command = Command::parse(line, &error);
    if (!command)
        return std::nullopt;
    if (command->verb == "back") {
        if (const std::shared_ptr<ui::View> control = backControl())
            return ui::test::aimPoint(*control);
        return std::nullopt;
    }
    if (command->verb == "tap-at") {
        std::istringstream numbers(command->argument);
        double x = 0;
        double y = 0;
        if (numbers >> x >> y)
            return ui::Point{x, y};
        return std::nullopt;
    }
    if (command->verb != "tap")
        return std::nullopt;
    if (command->kind == Command::ArgumentKind::Text) {
        const auto views = ui::test::findVisibleViewsWithText(command->argument);
        // Occurrences count from 1: with two matching views, 2 picks views[1], while 0 and 3 give
        // no point.
        if (command->occurrence < 1 || command->occurrence > views.size())
            return std::nullopt;
        return ui::test::aimPoint(*views[command->occurrence - 1]);
    }
    std::shared_ptr<ui::Window> window = kit::keyWindow();
    if (!window)
        return std::nullopt;
    const auto controls = ui::test::findViews<ui::Control>(*window);
    // Walked from the end, so of several visible controls with the same action the last one listed
    // wins.
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        if (!(*it)->isEffectivelyVisible())
            continue;
        const auto names = (*it)->actionsForControlEvent(ui::controlEvent::kTouchUpInside);
        if (std::find(names.begin(), names.end(), command->argument) != names.end())
            return ui::test::aimPoint(**it);
    }
    return std::nullopt;
}

} // namespace

ScreenBefore ScreenBefore::read(const std::string& line) {
    ScreenBefore before;
    before.line = line;
    before.texts = kit::visibleTexts();
    before.screen = kit::visibleScreen().get();
    for (ui::ViewController* controller : kit::visibleChain())
        before.chain.push_back(controller);
    const std::vector<ui::test::AlertInfo> alerts = kit::alerts();
    // An alert with a blank title and message still leaves "\n" here, so an empty string means no
    // alert at all.
    before.alert = alerts.empty() ? std::string() : alerts.back().title + "\n" + alerts.back().message;
    const auto alert = std::dynamic_pointer_cast<ui::AlertView>(ui::test::topAlert());
    before.alertList =
        alert ? std::dynamic_pointer_cast<HotelListViewController>(alert->delegate()) : nullptr;
    before.touch = touchPoint(line);
    return before;
}

std::optional<ui::Point> ScreenBefore::touchOf(const std::string& line) {
    return touchPoint(line);
}

} // namespace lirvo::explorer
