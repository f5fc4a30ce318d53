// Commands: a line becomes a step through the command table (CommandTable.cpp),
// which names each verb's handler; the handlers of the screen's own commands
// are here, the others beside their concern (PhoneSteps, BookingSteps,
// ServiceSteps, KiteSteps, ReachSteps, WorldSteps).
#include "launcher/Launcher.h"

#include "core/Clock.h"
#include "foundation/json/Json.h"
#include "launcher/CommandTable.h"
#include "launcher/KitDriver.h"
#include "launcher/LauncherText.h"
#include "launcher/TextMatch.h"
#include "shell/AppDelegate.h"
#include "ui/Application.h"
#include "ui/TextField.h"
#include "ui/UncaughtExceptionHandler.h"
#include "uitest/Environment.h"
#include "uitest/TextInput.h"
#include "uitest/ViewTree.h"
#include "user/FeedBackViewController.h"
#include "world/CameraPicture.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <typeinfo>

namespace lirvo::launcher {

using launcherText::oneLine;
using world::CameraPicture;
using world::KiteStandIn;

namespace {

// A miss whose text is the words a cover is named by ("the guide", as `over it:` prints it before
// the class): the cover is matched by its class, which the note names.
std::string coverDescriptionNote(const Command& command) {
    const std::string wanted = TextMatch::trimmed(command.argument);
    for (const kit::Cover& cover : kit::uncontrolledViews()) {
        const std::string byClass = " (" + cover.className + ")";
        const bool described =
            cover.name.size() > byClass.size() &&
            cover.name.compare(cover.name.size() - byClass.size(), byClass.size(), byClass) == 0;
        if (described && wanted == cover.name.substr(0, cover.name.size() - byClass.size()))
            return " (\"" + wanted + "\" is the cover " + cover.className + ": expect \"" + cover.className +
                   "\")";
    }
    return {};
}

} // namespace

bool Launcher::step(const std::string& line) {
    std::string error;
    std::optional<Command> command = Command::parse(line, &error);
    if (!command) {
        if (!error.empty())
            return fail(kStepFailed, error);
        return true;
    }
    return runCommand(*command);
}

bool Launcher::runCommand(const Command& command) {
    bool ok = false;
    const std::size_t reportsBefore = ui::test::unsettledWork().size();
    try {
        ok = execute(command);
        // Time that cannot move on (a timer always due again) ends the step with what the kit saw,
        // rather than the run spinning on.
        const std::vector<std::string>& reports = ui::test::unsettledWork();
        for (std::size_t at = reportsBefore < reports.size() ? reportsBefore : reports.size();
             at < reports.size(); ++at) {
            if (reports[at].rfind("timers kept coming due", 0) == 0)
                return fail(kStepFailed, command.text() + ": " + reports[at]);
        }
    } catch (const std::exception& failure) {
        const std::string name = ui::platformClassName(typeid(failure));
        ui::UncaughtExceptionHandler::report(
            {name, failure.what(), ui::UncaughtExceptionHandler::currentCallStack()});
        return fail(kUncaughtFailure, "uncaught failure in the app: " + name + ": " + failure.what());
    } catch (...) {
        ui::UncaughtExceptionHandler::report(
            {"unknown", "", ui::UncaughtExceptionHandler::currentCallStack()});
        return fail(kUncaughtFailure, "uncaught failure in the app");
    }
    return ok;
}

bool Launcher::execute(const Command& command) {
    const CommandEntry* entry = CommandTable::find(command.verb);
    if (entry == nullptr)
        return fail(kStepFailed, "unknown command: " + command.text());
    // A journey's line and one typed at the prompt get the script check's word for a bad argument.
    if (const std::string error = CommandTable::argumentError(command); !error.empty())
        return fail(kStepFailed, error);
    if (const std::string error =
            CommandTable::screenError(command, LauncherOptions::kScreenWidth, m_options.screenHeight);
        !error.empty())
        return fail(kStepFailed, error);
    if (entry->run == nullptr)
        return fail(kStepFailed, command.verb + " belongs to the prompt: " + command.text());
    if ((entry->traits & CommandEntry::kNeedsApp) && !m_running)
        return fail(kStepFailed, "the app is not running (relaunch it): " + command.text());
    // An alert takes every touch: a command a finger gives says so rather than that nothing is there.
    if (entry->traits & CommandEntry::kTouch) {
        if (const std::string alert = alertInTheWay(command); !alert.empty())
            return fail(kStepFailed, alert);
    }
    return (this->*entry->run)(command);
}

bool Launcher::stepDone(const Command& command, bool settled, const std::vector<std::string>& notes) {
    printStep(command.text(), notes);
    return settled;
}

std::string Launcher::alertInTheWay(const Command& command) {
    const std::vector<ui::test::AlertInfo> alerts =
        m_running ? kit::alerts() : std::vector<ui::test::AlertInfo>{};
    if (alerts.empty())
        return {};
    // Its title and what it says: a refused login's title alone ("提示") tells nothing.
    return "an alert is in the way of " + command.text() + ": " + kit::alertWords(alerts.front()) +
           " (press one of its buttons first)";
}

std::vector<std::string> Launcher::shownTexts() const {
    if (!m_running)
        return {};
    std::vector<std::string> seen = kit::visibleTexts();
    seen.push_back(kit::visibleScreenName());
    seen.push_back(kit::title());
    // What covers the screen, by its class as by its name.
    for (const kit::Cover& cover : kit::uncontrolledViews()) {
        seen.push_back(cover.className);
        seen.push_back(cover.name);
    }
    for (const auto& alert : kit::alerts()) {
        seen.push_back(alert.title);
        seen.push_back(alert.message);
        seen.insert(seen.end(), alert.buttons.begin(), alert.buttons.end());
    }
    return seen;
}

// ---- the screen's own commands ----

bool Launcher::relaunchStep(const Command&) {
    if (m_running)
        endApp();
    // The launch prints its own step, under this command's name.
    return launchApp("relaunch");
}

bool Launcher::requestsStep(const Command& command) {
    std::vector<std::string> notes{"all requests:"};
    for (const auto& request : m_service.allRequests()) {
        std::string line = "  " + request.method + " " + request.path;
        for (const auto& field : request.params().items())
            line += " " + field.name + "=" + oneLine(field.value);
        notes.push_back(line);
    }
    for (const auto& request : m_kite.allRequests())
        notes.push_back("  " + KiteStandIn::describe(request));
    return stepDone(command, true, notes);
}

bool Launcher::tapStep(const Command& command) {
    const bool byText = command.kind == Command::ArgumentKind::Text;
    // The text as shown, padding and all (a page's links among what is shown).
    std::vector<std::string> shown;
    if (byText) {
        shown = kit::webPageLinks();
        const std::vector<std::string> texts = kit::visibleTexts();
        shown.insert(shown.end(), texts.begin(), texts.end());
    }
    const bool tapped =
        byText ? kit::tapText(TextMatch::find(command.argument, shown).value_or(command.argument),
                              command.occurrence - 1)
               : kit::tapAction(command.argument);
    if (!tapped) {
        if (const std::string alert = alertInTheWay(command); !alert.empty())
            return fail(kStepFailed, alert);
        std::string note = byText ? coverDescriptionNote(command) : std::string();
        if (note.empty() && byText)
            note = TextMatch::missNote(command.argument, shown);
        return fail(kStepFailed, "nothing to tap on the screen for " + command.text() + note);
    }
    return stepDone(command, settle());
}

bool Launcher::smsStep(const Command& command) {
    // The phone's inbox: the last text message the embedded service sent
    // to the number (a password-reset code), printed or typed by the user.
    booking::BookingServer* server = m_service.server();
    if (server == nullptr)
        return fail(kStepFailed, "text messages stay with the service at " + m_service.baseAddress());
    const std::string code = server->resetCodeFor(command.argument);
    if (code.empty())
        return fail(kStepFailed,
                    "the service sent no text message to " + launcherText::shortened(command.argument));
    if (command.verb == "sms")
        return stepDone(command, true,
                        {"sms to " + launcherText::shortened(command.argument) + ": 验证码 " + code});
    if (!kit::typeText(code))
        return fail(kStepFailed, "nothing on the screen takes the typing of " + command.text());
    return stepDone(command, settle());
}

bool Launcher::typeCodeStep(const Command& command) {
    // The feedback screen's check code, as the user reads it off the screen.
    auto feedback = std::dynamic_pointer_cast<FeedBackViewController>(kit::visibleScreen());
    if (!feedback)
        return fail(kStepFailed, "no check code is shown on " + kit::visibleScreenName());
    if (!kit::typeText(feedback->YanZhengMa()))
        return fail(kStepFailed, "nothing on the screen takes the typing of the check code");
    return stepDone(command, settle());
}

bool Launcher::typeStep(const Command& command) {
    const std::string& argument = command.argument;
    // What goes into a password field is not echoed in the transcript.
    const ui::TextField* field = ui::test::editingField();
    const std::string shown = field && field->isSecureTextEntry() ? "type \"***\"" : command.text();
    // One character at a time, the app settling after each as it would
    // between a person's key presses: a screen that asks the service at
    // every key sees each answer before the next key, on every run.
    bool taken = argument.empty() && kit::typeText(argument);
    bool settled = true;
    for (std::size_t at = 0; at < argument.size() && settled;) {
        std::size_t length = 1;
        while (at + length < argument.size() &&
               (static_cast<unsigned char>(argument[at + length]) & 0xC0) == 0x80)
            ++length;
        const bool key = kit::typeText(argument.substr(at, length));
        at += length;
        if (key) {
            taken = true;
            settled = settle();
        }
    }
    if (!taken)
        return fail(kStepFailed, "nothing on the screen takes the typing of " + shown);
    printStep(shown);
    return settled;
}

bool Launcher::backStep(const Command& command) {
    // The user taps the back control the screen shows, as nothing else can go back.
    if (!kit::back())
        return fail(kStepFailed, "no back control on the screen of " + kit::visibleScreenName() +
                                     " (no back arrow or back button shows; drag-back drags the screen "
                                     "from the left edge instead, which on a first screen uncovers the side "
                                     "menu)");
    return stepDone(command, settle());
}

bool Launcher::pressStep(const Command& command) {
    if (!kit::pressAlertButton(command.argument))
        return fail(kStepFailed, "no open alert has a button " + command.text());
    return stepDone(command, settle());
}

bool Launcher::scrollToEndStep(const Command& command) {
    if (!kit::scrollToEnd())
        return fail(kStepFailed, "nothing on the screen scrolls");
    return stepDone(command, settle());
}

bool Launcher::pullStep(const Command& command) {
    if (!kit::pull())
        return fail(kStepFailed, "nothing on the screen scrolls");
    return stepDone(command, settle());
}

bool Launcher::waitStep(const Command& command) {
    const double seconds = std::strtod(command.argument.c_str(), nullptr);
    if (core::Clock::now().timeIntervalSince1970() + seconds >= LauncherOptions::kClockEnd)
        return fail(kStepFailed, "wait would take the clock past the year " +
                                     std::to_string(LauncherOptions::kLastYear) + ": " + command.text());
    // Each timer due within the wait runs at its own time, and what it sent
    // is answered before the next one comes due, as those seconds pass for the
    // network too: a call a timer retries then finds the network as the one
    // before it left it, whatever the machine's load.
    bool settled = true;
    kit::advance(seconds, [&] { return settled = settleAtStop(); });
    return stepDone(command, settled && settle());
}

bool Launcher::cameraStep(const Command& command) {
    if (!CameraPicture::take())
        return fail(kStepFailed, "no camera is open");
    return stepDone(command, settle());
}

bool Launcher::shakeStep(const Command& command) {
    const std::size_t vibrations = ui::Application::shared().vibrationCount();
    kit::shake();
    const bool settled = settle();
    std::vector<std::string> notes;
    if (ui::Application::shared().vibrationCount() > vibrations)
        notes.push_back("the phone vibrates");
    return stepDone(command, settled, notes);
}

bool Launcher::pushStep(const Command& command) {
    const core::Value userInfo = json::JSONValue(command.argument);
    // What the notification starts (an order lookup) ends before the app
    // becomes active, so the version check that follows meets an idle network.
    kit::receiveRemoteNotification(userInfo, [this] { settle(); });
    return stepDone(command, settle());
}

bool Launcher::dumpStep(const Command& command) {
    std::vector<std::string> notes;
    const std::string tree = kit::dump();
    for (std::size_t start = 0; start < tree.size();) {
        std::size_t end = tree.find('\n', start);
        if (end == std::string::npos)
            end = tree.size();
        notes.push_back(tree.substr(start, end - start));
        start = end + 1;
    }
    m_wholeScreenNext = true;
    return stepDone(command, true, notes);
}

bool Launcher::composeStep(const Command& command) {
    // The user leaves the SMS or mail composer on show.
    std::string reason;
    if (!kit::finishComposer(command.argument, &reason))
        return fail(kStepFailed, reason + ": " + command.text());
    return stepDone(command, settle());
}

bool Launcher::expectStep(const Command& command) {
    const std::vector<std::string> shown = shownTexts();
    if (!TextMatch::find(command.argument, shown)) {
        std::string note = m_running ? coverDescriptionNote(command) : std::string();
        if (note.empty())
            note = TextMatch::missNote(command.argument, shown);
        return fail(kStepFailed, "expected " + command.text().substr(7) + " is not on the screen" + note);
    }
    return stepDone(command, true);
}

bool Launcher::crashStep(const Command& command) {
    // The handler's own path, as a failure nobody caught takes it.
    const bool recorded = ui::UncaughtExceptionHandler::report(
        {"NSGenericException", command.argument, {"0   lirvo   -[Launcher crash:]", "1   lirvo   main"}});
    endApp();
    return stepDone(command, true,
                    {std::string("the app ended: NSGenericException: ") +
                     launcherText::shortened(command.argument) +
                     (recorded ? "" : " (no handler was installed)")});
}

} // namespace lirvo::launcher
