// The launcher's steps along the booking road: a login remembered from an
// earlier run, a hotel opened from the list and a plan booked from the
// hotel's detail (tapped as a user would), the order detail's bottom bar,
// the frequent guests and a field's clear button.
#include "launcher/Launcher.h"

#include "core/NotificationCenter.h"
#include "core/RunLoop.h"
#include "launcher/KitDriver.h"
#include "launcher/LauncherText.h"
#include "service/MyLirvoObject.h"
#include "service/MyLirvoService.h"
#include "shell/AppDelegate.h"
#include "shell/AppNavigationController.h"
#include "shell/ScreenFactory.h"
#include "social/ShareView.h"
#include "storage/KeychainUtils.h"
#include "storage/LocalFileTool.h"
#include "ui/Control.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/Window.h"
#include "uitest/Tables.h"
#include "uitest/TextInput.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

#include <chrono>

namespace lirvo::launcher {

namespace {

using core::Value;

constexpr auto kReplyLimit = std::chrono::seconds(10); // real time

std::optional<int> rowNumber(const std::string& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 0 || value > 10000)
        return std::nullopt;
    return static_cast<int>(value);
}

void push(ui::ViewController& from, const std::shared_ptr<ui::ViewController>& screen) {
    if (auto* stack = dynamic_cast<AppNavigationController*>(from.navigationController()))
        stack->pushViewController(screen);
    else if (ui::NavigationController* plain = from.navigationController())
        plain->pushViewController(screen, true);
}

// A service call answered before the step goes on.
struct ServiceReply final : ServiceFailedWithErrorDelegate {
    bool done{false};
    void serviceFinished(int) override { done = true; }
    void serviceFailed(int, const std::optional<core::Error>&) override { done = true; }
};

// Taps the visible control of that tag whose touch sends `action`.
bool tapTaggedAction(const std::string& action, int tag) {
    auto window = kit::keyWindow();
    if (!window)
        return false;
    for (const auto& control : ui::test::findViews<ui::Control>(*window)) {
        if (!control->isEffectivelyVisible() || control->tag() != tag)
            continue;
        const auto actions = control->actionsForControlEvent(ui::controlEvent::kTouchUpInside);
        if (std::find(actions.begin(), actions.end(), action) != actions.end())
            return ui::test::tap(*control);
    }
    return false;
}

} // namespace

// remember-login MOBILE PASSWORD: what a login leaves for the next launch,
// the login file and the keychain item.
bool Launcher::rememberLoginStep(const Command& command) {
    const std::vector<std::string> given = launcherText::words(command.argument);
    // The password prints as a typed password does.
    std::string shown = "remember-login";
    for (std::size_t i = 0; i < given.size(); ++i)
        shown += i == 0 ? " " + given[i] : std::string(" ***");
    if (given.size() != 2)
        return fail(kStepFailed, "remember-login takes a mobile number and a password: " + shown);
    if (!LocalFileTool::saveMutableDictonaryToFile(Value::dictionary({{"userName", Value(given[0])}}),
                                                   AppDelegate::kLoginInfoFile, AppDelegate::kSavExtension) ||
        !KeychainUtils::storeUsername(given[0], given[1], std::string(AppDelegate::kLoginServiceName), true))
        return fail(kStepFailed, "the login could not be kept: " + shown);
    printStep(shown, {"kept: the login of " + given[0] + " for the next launch"});
    return true;
}

// open-hotel N: the hotel list's N-th row.
bool Launcher::openHotelStep(const Command& command) {
    const auto row = rowNumber(command.argument);
    if (!row || *row < 1)
        return fail(kStepFailed, "open-hotel takes a row of the hotel list (1 the first): " + command.text());
    std::vector<std::shared_ptr<ui::TableView>> tables;
    if (auto window = kit::keyWindow())
        tables = ui::test::findViews<ui::TableView>(*window);
    if (tables.empty() || !ui::test::tapRow(*tables.front(), ui::IndexPath::indexPathForRow(*row - 1, 0)))
        return fail(kStepFailed, "no hotel list row " + command.argument + " to open");
    return stepDone(command, settle());
}

// book-plan N: the book button of the detail's N-th plan row.
bool Launcher::bookPlanStep(const Command& command) {
    const auto row = rowNumber(command.argument);
    if (!row || *row < 1)
        return fail(kStepFailed,
                    "book-plan takes a plan row of the hotel detail (1 the first): " + command.text());
    if (!tapTaggedAction("orderbuttonClicked:", *row - 1))
        return fail(kStepFailed, "no book button on plan row " + command.argument);
    return stepDone(command, settle());
}

// tap-bar TAG: the order detail's bottom-bar button of that tag.
bool Launcher::tapBarStep(const Command& command) {
    const auto tag = rowNumber(command.argument);
    if (!tag || !tapTaggedAction("buttonAction:", *tag))
        return fail(kStepFailed, "no bottom-bar button " + command.argument + " on the screen");
    return stepDone(command, settle());
}

// open-guests: the user centre's frequent-guests row: the member's guests
// from the service, then their list with them (the user centre is still
// to come; a signed-in member is needed).
bool Launcher::openGuestsStep(const Command& command) {
    auto from = kit::visibleScreen();
    const MyLirvoObject::Snapshot user = MyLirvoObject::sharedMyLirvoObject()->snapshot();
    if (!from || !MyLirvoObject::sharedMyLirvoObject()->loginBool())
        return fail(kStepFailed, "open-guests needs a signed-in member on the screen");
    auto reply = std::make_shared<ServiceReply>();
    auto service = std::make_shared<MyLirvoService>();
    service->setDelegate(std::weak_ptr<ServiceDelegate>(reply));
    service->userGetCommonGuest(
        Value::dictionary({{"userid", Value(user.userid)}, {"key", Value(user.key)}}));
    const auto started = std::chrono::steady_clock::now();
    while (!reply->done && std::chrono::steady_clock::now() - started < kReplyLimit)
        core::RunLoop::main().runModeWithin(core::RunLoop::kDefaultMode, std::chrono::milliseconds(2));
    const Value guests = service->userGetCommonGuestArray();
    if (guests.isNull())
        return fail(kStepFailed, "the service gave no frequent guests");
    core::NotificationCenter::defaultCenter().post("hiddenTabBar");
    push(*from,
         ScreenFactory::shared().create("MyChangZhuPeopleViewController",
                                        ScreenValues().set("cellArray", guests).set("gotoInt", Value(0))));
    return stepDone(command, settle());
}

// clear: the clear button of the field being edited.
bool Launcher::clearStep(const Command& command) {
    ui::TextField* field = ui::test::editingField();
    if (!field || !ui::test::clearText(*field))
        return fail(kStepFailed, "no field being edited shows its clear button");
    return stepDone(command, settle());
}

} // namespace lirvo::launcher
