#pragma once

#include "core/Date.h"
#include "core/Value.h"
#include "ui/Geometry.h"
#include "uitest/Alerts.h"
#include "uitest/Tables.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ApplicationDelegate;
class View;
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
// Moves the clock to the end of the next animation still running (a view
// animation, a slide of a stack or a modal screen, a layer animation) and
// runs what is due on the way, each at its own time, asking `atEachStop` after
// each timer or animation end (see ui::test::advance; false ends the move
// there); false when no animation runs.
bool finishNextAnimation(const std::function<bool()>& atEachStop);
// Moves the clock forward by `seconds`; every timer and animation end on the
// way runs at its own time.
void advance(double seconds);
// The same, asking `atEachStop` after each timer or animation end on the way
// (see ui::test::advance); false ends the advance there.
void advance(double seconds, const std::function<bool()>& atEachStop);

// ---- reading the screen ----
std::shared_ptr<ui::Window> keyWindow();
// The screen a user sees and its class name ("" when none).
std::shared_ptr<ui::ViewController> visibleScreen();
std::string visibleScreenName();
// Every controller on the way from the root screen to the visible one.
std::vector<ui::ViewController*> visibleChain();
// The title of the visible screen's navigation bar: the screen's own bar
// (MyNavigationBar) when it has one, else the platform's.
std::string title();
// The texts a user sees, in reading order.
std::vector<std::string> visibleTexts();
// What covers the screen: its name for a user ("the guide (GuideView)", the
// side menu's cover) and its class, which `expect` takes.
struct Cover {
    std::string name;
    std::string className;
};
// Visible views of the key window that belong to no screen (the guide, the
// side menu's cover), the share panel, then the first-use hints up on the screen.
std::vector<Cover> uncontrolledViews();
// How a user tells a view lying over part of the screen: a cover of uncontrolledViews by its name,
// another by its class (a plain view by the first view holding it with a class of its own).
std::string coverName(const ui::View& view);
// How a user tells a field: the title of its row (the text to its left on
// the same line, often running on under the field; "" for none) and its
// placeholder.
struct FieldLabel {
    std::string rowTitle;
    std::string placeholder;
    bool searchBar{false}; // the field of a search bar (its placeholder is the bar's)
};
FieldLabel fieldLabel(const ui::View& field);
// The field or text view being edited, which the next `type` fills, as one
// line: its row's title and its placeholder in quotes, or where it lies when
// neither names it, then whether the keyboard is up and its return key
// ("editing: 手机号码 \"请输入注册的手机号码\" (keyboard up, its return key:
// return)"); empty while nothing is edited. What it holds is never in it.
std::string editingLine();
// Per table in view, the rows in view: each one's index path (the row commands count a section's
// rows from its first) and its texts as "row texts".
std::vector<std::vector<ui::test::RowText>> tableRowsInView();
std::vector<ui::test::AlertInfo> alerts();
// An alert as a failure quotes it: its title and its message ("提示 / 用户名或密码错误"), the
// message alone when it has no title, on one line.
std::string alertWords(const ui::test::AlertInfo& alert);
// The SMS or mail composer on show: "composer: TITLE", then what it holds.
std::vector<std::string> composerLines();
// The user leaves it as "sent", "cancelled" or "failed"; false and the reason
// for another word or without a composer.
bool finishComposer(const std::string& result, std::string* reason);

// ---- the screen's own bar and its remote pictures ----
// The title on the visible screen's MyNavigationBar; empty without one.
std::string navigationBarTitle();
// The items of that bar, left then right: a text item as "\"清空\"", a
// picture item by its picture and its action, "[img: nav_menu_btn]
// [menuItemClicked:]", an invisible one by its action alone.
std::vector<std::string> navigationBarItems();
// The remote pictures in view, in tree order: the placeholder's file name
// until the picture is there, then its address.
std::vector<std::string> remotePictures();
// True while a remote picture is being looked up or downloaded.
bool remotePicturesLoading();
std::string dump();

// ---- web pages ----
// The page of the front-most visible web view: "page: TITLE" and
// "links: A | B"; nothing without one.
std::vector<std::string> webPageLines();
// The texts of the links of the front-most visible web view's page, in its order.
std::vector<std::string> webPageLinks();
// The loads of every web view on screen not printed before, one line each:
// "load: ADDRESS (CAUSE) OUTCOME" ("(by the app) finished 200", "(a link)
// refused by the app"); then the end of one printed while loading that
// failed or was stopped since ("(by the app) failed (time-out, ...)").
std::vector<std::string> newPageLoads();

// ---- touching ----
// A link of the visible page with that text is followed first; then any text on screen.
bool tapText(const std::string& text, std::size_t index = 0);
// A finger across row N of the front-most table in view: its delete button shows.
bool swipeRow(int row);
// A control that shows no text, by the name of its touch-up action.
bool tapAction(const std::string& actionName);
// A button of the tab bar (0 the first tab).
bool tapTab(int index);
// The camera button in the middle of the tab bar.
bool tapCamera();
bool typeText(const std::string& text);
// Taps the back control on show (BackControl.h): the bar's back item or
// the screen's own back button; false when none shows.
bool back();
bool pressAlertButton(const std::string& title);
bool scrollToEnd();
bool pull();
void shake();
bool openURL(const std::string& url);
// `whileInactive`: run after the app heard it and before it becomes active.
void receiveRemoteNotification(const core::Value& userInfo, const std::function<void()>& whileInactive = {});

// ---- the navigation shell ----
// The tab shown now: its position, its icon and whether the bar is hidden.
struct TabInfo {
    int index{-1};
    std::string icon;
    bool barHidden{false};
};
std::optional<TabInfo> selectedTab();
// The large loading overlay's text while it is on the screen; "small" for
// the small spinner square; nothing when neither is.
std::vector<std::string> loadingOverlays();
// A rightward drag of `points` on the innermost visible stack that handles
// its own drags, then `settle` (which lets the slide end); false (and the
// reason) when there is none. The notifications posted meanwhile for the
// side menu and the location search are added to `posted`
// ("HandlePanFrom 40.000000", "touchBack").
bool dragBack(double points, const std::function<void()>& settle, std::vector<std::string>* posted,
              std::string* reason);
// Runs a test action of the visible placeholder screen ("login", "dates A B",
// "back"); false when the screen is no placeholder or refused (`note` says why).
bool act(const std::string& action, const std::vector<std::string>& arguments, std::string* note);

// ---- the phone: touches at a point, the background ----
// A finger at a point of the screen.
bool tapAt(ui::Point point);
// A finger put down at `start` and moved by `translation` in a few steps.
bool dragAt(ui::Point start, ui::Point translation);
void enterBackground();
void enterForeground();

} // namespace kit
} // namespace lirvo::launcher
