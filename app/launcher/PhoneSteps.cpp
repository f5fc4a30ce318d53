// The phone's own commands: the tab bar and its camera, drags, touches at a
// point, the map's pins, a row's swipe, a placeholder screen's actions, and
// the trips to the background and back.
#include "launcher/Launcher.h"

#include "launcher/HotelSteps.h"
#include "launcher/KitDriver.h"
#include "launcher/LauncherText.h"
#include "launcher/MapPage.h"
#include "launcher/ReviewSteps.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace lirvo::launcher {

namespace {

// The numbers of a word argument ("160 300"), which the command table checked.
std::vector<double> numbers(const std::string& text) {
    // Reading stops at the first thing that is no number, so a short or malformed text gives fewer
    // values. The callers index the result without looking at its size: points need two numbers, a
    // drag four.
    std::vector<double> values;
    std::istringstream in(text);
    for (double value = 0; in >> value;)
        values.push_back(value);
    return values;
}

} // namespace

// The pattern of the steps below: try the touch, end through fail when it is refused, else settle
// and pass the outcome to stepDone.
bool Launcher::tapTabStep(const Command& command) {
    if (command.argument == "camera") {
        if (!kit::tapCamera())
            return fail(kStepFailed, "no camera button to tap on the screen");
        return stepDone(command, settle());
    }
    // The user cannot reach the tab bar under an alert.
    if (const std::string alert = alertInTheWay(command); !alert.empty())
        return fail(kStepFailed, alert);
    // Tabs count from 1 in the command and from 0 in the kit, so "3" taps index 2. The upper bound
    // is tested before the cast, because a number too large for an int could otherwise narrow to
    // the index of a real tab.
    const long index = std::strtol(command.argument.c_str(), nullptr, 10);
    if (index > 100 || !kit::tapTab(static_cast<int>(index) - 1))
        return fail(kStepFailed, "no tab " + command.argument + " to tap on the screen");
    return stepDone(command, settle());
}

bool Launcher::dragBackStep(const Command& command) {
    const double points = command.kind == Command::ArgumentKind::Word
                              ? std::strtod(command.argument.c_str(), nullptr)
                              : kDragBackPoints;
    std::string reason;
    // dragBack settles through the callback while it runs, so the result is caught here and settle
    // is not called again afterwards. Starting at true makes a drag that never calls back count as
    // settled.
    bool settled = true;
    std::vector<std::string> notes;
    if (!kit::dragBack(
            points, [&] { settled = settle(); }, &notes, &reason))
        return fail(kStepFailed, "drag-back: " + reason);
    for (auto& note : notes)
        note = "posted: " + note;
    return stepDone(command, settled, notes);
}

bool Launcher::actStep(const Command& command) {
    // The argument must hold at least one word, as front() on an empty vector is undefined. The
    // first word picks the action and the rest are its arguments: "hotel 2" leaves {"2"} for
    // openHotelFromList.
    std::vector<std::string> words = launcherText::words(command.argument);
    const std::string action = words.front();
    words.erase(words.begin());
    std::string note;
    // "hotel" and "my-comments" are taken before kit::act, which therefore never receives an
    // action of either name from here. The note serves both outcomes: the reason after a failure,
    // the line printed after a success.
    const bool acted = action == "hotel"         ? openHotelFromList(words, &note)
                       : action == "my-comments" ? openMyCommentsFromUserCentre(words, &note)
                                                 : kit::act(action, words, &note);
    if (!acted)
        return fail(kStepFailed, "act: " + note);
    return stepDone(command, settle(), {"act: " + note});
}

bool Launcher::tapAtStep(const Command& command) {
    const std::vector<double> point = numbers(command.argument);
    if (!kit::tapAt({point[0], point[1]}))
        return fail(kStepFailed, "nothing takes a touch at " + command.argument);
    return stepDone(command, settle());
}

bool Launcher::dragStep(const Command& command) {
    const std::vector<double> values = numbers(command.argument);
    // The first two numbers are where the drag starts and the last two where it ends: "160 300 160
    // 100" goes from 160, 300 to 160, 100.
    if (!kit::dragAt({values[0], values[1]}, {values[2], values[3]}))
        return fail(kStepFailed, "nothing follows a drag at " + command.argument);
    return stepDone(command, settle());
}

bool Launcher::longPressStep(const Command& command) {
    const std::vector<double> point = numbers(command.argument);
    if (!mapPage::longPressAt({point[0], point[1]}))
        return fail(kStepFailed, "nothing takes a long press at " + command.argument);
    return stepDone(command, settle());
}

bool Launcher::tapPinStep(const Command& command) {
    std::string reason;
    // Text without a number reads as 0, which tapPin refuses. No bound is needed before the call,
    // as the value is not narrowed to an int and tapPin compares it with the count of annotations.
    if (!mapPage::tapPin(std::strtoul(command.argument.c_str(), nullptr, 10), &reason))
        return fail(kStepFailed, "tap-pin: " + reason);
    return stepDone(command, settle());
}

bool Launcher::swipeRowStep(const Command& command) {
    const long row = std::strtol(command.argument.c_str(), nullptr, 10);
    // Takes the number the "rows:" lines print, so row 12 is index 11. As with tabs, the bound
    // comes before the cast to int.
    if (row > 10000 || !kit::swipeRow(static_cast<int>(row) - 1))
        return fail(kStepFailed, "no row " + command.argument + " can be swiped");
    return stepDone(command, settle());
}

// enterBackground's outcome is not looked at, so this step has no refusal branch; only settle
// decides what stepDone is told.
bool Launcher::backgroundStep(const Command& command) {
    kit::enterBackground();
    return stepDone(command, settle());
}

bool Launcher::foregroundStep(const Command& command) {
    kit::enterForeground();
    return stepDone(command, settle());
}

} // namespace lirvo::launcher
