#pragma once

#include "core/Date.h"
#include "core/Value.h"
#include "ui/Geometry.h"
#include "ui/test/Alerts.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ApplicationDelegate;
class ViewController;
class Window;
} // namespace ui

namespace lirvo::launcher {

// The launcher's few ways into the UI kit's driver, kept together so that a
// change of the driver touches this file only.
namespace kit {

// ---- the phone ----
struct Phone {
    ui::Size screen{320, 568}; // points
    std::string system{"7.0"};
};
// A fresh phone of that kind (screen, system, device facts).
void resetPhone(const Phone& phone);

// ---- the application ----
// Hands the app its delegate and runs did-finish-launching; the app is not
// active yet.
bool finishLaunching(const std::shared_ptr<ui::ApplicationDelegate>& delegate);
void becomeActive();

// ---- time ----
// Runs the main loop until nothing is left to do now; the count of items run.
int settle();
// When the next animation still running completes, by the clock.
std::optional<core::Date> nextAnimationEnd();
// Moves the clock forward by `seconds`, stopping at every animation end on
// the way so that each completion runs at its own time.
void advanceThroughAnimations(double seconds);

// ---- reading the screen ----
std::shared_ptr<ui::Window> keyWindow();
// The screen a user sees and its class name ("" when none).
std::shared_ptr<ui::ViewController> visibleScreen();
std::string visibleScreenName();
// Every controller on the way from the root screen to the visible one.
std::vector<ui::ViewController*> visibleChain();
// The title of the visible screen's navigation bar.
std::string title();
// The texts a user sees, in reading order.
std::vector<std::string> visibleTexts();
// Visible views of the key window that belong to no screen (a guide, a cover).
std::vector<std::string> uncontrolledViews();
// Per table in view, the rows in view as "row texts".
std::vector<std::vector<std::string>> tableRowsInView();
std::vector<ui::test::AlertInfo> alerts();
std::string dump();

// ---- touching ----
bool tapText(const std::string& text);
// A control that shows no text, by the name of its touch-up action.
bool tapAction(const std::string& actionName);
// A button of the tab bar (0 the first tab).
bool tapTab(int index);
bool typeText(const std::string& text);
bool back();
bool pressAlertButton(const std::string& title);
bool scrollToEnd();
bool pull();
void shake();
bool openURL(const std::string& url);
void receiveRemoteNotification(const core::Value& userInfo);

} // namespace kit
} // namespace lirvo::launcher
