/*
 * Plays the user's part inside the running app: some functions read what is on show and return it
 * as plain text or small records, others send touches, typing and phone events to it. Most of the
 * work goes through ui::test; what is added here is the choice of target, usually the front-most
 * visible view of a class in the key window or a controller found along the visible chain.
 * resetPhone() sets up the kit and the device facts, and finishLaunching() then hands the app's
 * delegate to the shared application. The functions read the live view tree afresh on every call;
 * the exception is newPageLoads(), which remembers what it has reported, so its answer depends on
 * earlier calls. Actions report failure by returning false, some with a reason written through a
 * pointer.
 */
#include "launcher/KitDriver.h"

#include "launcher/BackControl.h"
#include "launcher/LauncherText.h"
#include "launcher/ReturnKeys.h"

#include "launcher/WidgetForms.h"

#include "core/NotificationCenter.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "device/DeviceFacts.h"
#include "foundation/image/WebImageManager.h"
#include "shell/AppNavigationController.h"
#include "shell/AppTabBar.h"
#include "shell/AppTabBarController.h"
#include "shell/AppTabBarView.h"
#include "shell/FisrtMengZhao.h"
#include "shell/LoadingAnimation.h"
#include "shell/MyNavigationBar.h"
#include "shell/PlaceholderScreen.h"
#include "shell/SingletonState.h"
#include "shell/SmailActivity.h"
#include "shell/TabBarIcon.h"
#include "shell/UrlImageButton.h"
#include "shell/UrlImageView.h"
#include "social/RBAuthorizeWebView.h"
#include "social/ShareView.h"

#include "shell/HomeTabBarController.h"
#include "ui/Application.h"
#include "ui/Control.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/Responder.h"
#include "ui/ScrollView.h"
#include "ui/SearchBar.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "uitest/AppEvents.h"
#include "uitest/Composers.h"
#include "uitest/Environment.h"
#include "uitest/NotificationRecorder.h"
#include "uitest/Reach.h"
#include "uitest/Screens.h"
#include "uitest/Tables.h"
#include "uitest/TextInput.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"
#include "web/WebView.h"

#include <algorithm>
#include <cmath>

namespace lirvo::launcher::kit {

namespace {

// The source application the launcher hands URLs over as.
constexpr const char* kSourceApplication = "com.lirvo.launcher";
// How far past the content a pull drags (points).
constexpr double kPullDistance = 80;
// The moves of a drag-back between its start and its end.
constexpr int kDragSteps = 4;

// Walks the found views from last to first and takes the first visible one. This relies on
// findViews() listing views in drawing order, with later ones lying on top. The result is null
// when none is visible, so callers test it before use.
template <class T> std::shared_ptr<T> frontMostVisible(ui::View& root) {
    auto views = ui::test::findViews<T>(root);
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if ((*it)->isEffectivelyVisible())
            return *it;
    }
    return nullptr;
}

} // namespace

// The kit is reset before the screen and system are chosen, so the choices land on a fresh kit.
// The same figures then go into the settings overrides, which keeps the layout and the reported
// device facts in agreement.
void resetPhone(const Phone& phone) {
    ui::test::resetKit();
    // The kit is given one of two screens, and the height alone decides: 568 takes the tall one,
    // 480 the short one. The overrides below still carry the exact width and height.
    const bool tall = phone.screen.height >= 568;
    if (tall)
        ui::test::useTallScreen();
    else
        ui::test::useShortScreen();
    ui::test::useSystemVersion(phone.system);
    // The device facts the service reports read the same phone.
    core::Settings::setOverride(device::DeviceFacts::kScreenWidthKey, core::Value(phone.screen.width));
    core::Settings::setOverride(device::DeviceFacts::kScreenHeightKey, core::Value(phone.screen.height));
    core::Settings::setOverride(device::DeviceFacts::kSystemVersionKey, core::Value(phone.system));
}

// The delegate is set on the application before it is called, so launch code that asks the
// application for its delegate finds it. The delegate must not be null. It gets an empty value for
// the launch options, and its own answer is returned.
bool finishLaunching(const std::shared_ptr<ui::ApplicationDelegate>& delegate) {
    ui::Application& app = ui::Application::shared();
    app.setDelegate(delegate);
    return delegate->didFinishLaunchingWithOptions(app, core::Value());
}

void becomeActive() {
    ui::test::becomeActive();
}

int settle() {
    return ui::test::settle();
}

// Moves the clock by exactly the time left until the next animation ends. False means that no
// animation was pending, so a caller can repeat the call until then; the result does not tell what
// atEachStop answered.
bool finishNextAnimation(const std::function<bool()>& atEachStop) {
    std::optional<double> seconds = ui::test::secondsUntilNextAnimationEnd();
    if (!seconds)
        return false;
    ui::test::advance(*seconds, atEachStop);
    return true;
}

void advance(double seconds) {
    ui::test::advance(seconds);
}

void advance(double seconds, const std::function<bool()>& atEachStop) {
    ui::test::advance(seconds, atEachStop);
}

std::shared_ptr<ui::Window> keyWindow() {
    return ui::Application::shared().keyWindow();
}

std::shared_ptr<ui::ViewController> visibleScreen() {
    return ui::test::visibleScreen();
}

std::string visibleScreenName() {
    return ui::test::visibleScreenName();
}

// Lists the controllers from the root down to the one on top. The pointers are not owned, so use
// them before anything changes the screens.
std::vector<ui::ViewController*> visibleChain() {
    std::vector<ui::ViewController*> chain;
    std::shared_ptr<ui::ViewController> root = ui::test::rootScreen();
    // The cap of 64 ends the walk even if the controllers should ever refer to one another in a
    // circle.
    for (ui::ViewController* c = root.get(); c != nullptr && chain.size() < 64;) {
        chain.push_back(c);
        // A presented controller is followed in place of the visible child, so the children
        // beneath a controller that presents are missing from the chain. selectedTab() does its
        // own walk for this reason.
        if (c->presentedViewController())
            c = c->presentedViewController().get();
        else
            c = c->visibleChildViewController();
    }
    return chain;
}

// Tries the title drawn in the screen's own bar first, then the navigation item's, then the
// controller's. An empty string from one source passes the question on to the next.
std::string title() {
    auto screen = visibleScreen();
    if (!screen)
        return {};
    if (std::string own = navigationBarTitle(); !own.empty())
        return own;
    if (!screen->navigationItem().title().empty())
        return screen->navigationItem().title();
    return screen->title();
}

// Goes through all windows and not just the key one, so words shown in another window are
// included. The texts keep the order of the windows.
std::vector<std::string> visibleTexts() {
    std::vector<std::string> texts;
    for (const auto& window : ui::Application::shared().windows()) {
        if (window->isHidden())
            continue;
        for (auto& text : widgetForms::visibleTexts(*window))
            texts.push_back(std::move(text));
    }
    return texts;
}

namespace {

// What covers the screen, as a user would name it, with its class (which `expect` takes) after it.
Cover coverNamed(const ui::View& view) {
    // Class names are compared whole. A "GuideView" gives the name "the guide (GuideView)" and the
    // class "GuideView"; a class without a row here gives its class name for both.
    static const std::pair<const char*, const char*> kNames[] = {
        {"GuideView", "the guide"},
        {"FisrtMengZhao", "the first-use hint"},
        {"ShareView", "the share panel"},
        {"RBAuthorizeWebView", "the microblog's authorisation page"},
    };
    const std::string className = view.className();
    for (const auto& [name, userName] : kNames)
        if (className == name)
            return {std::string(userName) + " (" + className + ")", className};
    return {className, className};
}

} // namespace

// Collects covers in three passes: the key window's direct subviews, then share panels, then
// first-use hints. The last two need a search of the whole tree because they lie inside a screen's
// view, where the first pass does not look.
std::vector<Cover> uncontrolledViews() {
    std::vector<Cover> covers;
    auto window = keyWindow();
    if (!window)
        return covers;
    for (const auto& view : window->subviews()) {
        // A subview with a view controller is a screen and not a cover. An alpha of 0.01 or less
        // counts as not there, much as UIKit's hit testing passes over such views.
        if (view->viewController() != nullptr || view->isHidden() || view->alpha() <= 0.01)
            continue;
        // The clear control over the screen while the side menu is open: a tap on it closes the menu.
        if (view->tag() == HomeTabBarController::kCoverTag && dynamic_cast<ui::Control*>(view.get())) {
            // Both the tag and the control class must fit, since a tag is a mere number that
            // another view could carry. The loop then moves on, so the cover is not listed a
            // second time under its class name.
            covers.push_back({"the side menu's cover (a tap closes the menu)", view->className()});
            continue;
        }
        // The microblog's authorisation page lies on a plain background of its own.
        const std::vector<std::shared_ptr<RBAuthorizeWebView>> page =
            ui::test::findViews<RBAuthorizeWebView>(*view);
        // When the page is found inside, it gives both the name and the class, so `expect` can be
        // given the page's class and not that of the plain view around it.
        covers.push_back(coverNamed(page.empty() ? *view : *page.front()));
    }
    // The share panel lies in the screen's own view, yet covers it as the others do.
    for (const auto& panel : ui::test::findViews<ShareView>(*window))
        if (!ui::test::visibleRectOnScreen(*panel).isEmpty())
            covers.push_back(coverNamed(*panel));
    // A first-use hint covers the screen from inside the screen's own view.
    for (const auto& hint : ui::test::findViews<FisrtMengZhao>(*window)) {
        if (hint->isEffectivelyVisible())
            covers.push_back(coverNamed(*hint));
    }
    return covers;
}

// Climbs from the view to the key window's direct subview that holds it. If that one has no view
// controller, the whole cover gives the name: a button deep inside the guide reads "the guide
// (GuideView)".
std::string coverName(const ui::View& view) {
    auto window = keyWindow();
    if (window)
        for (const ui::View* at = &view; at != nullptr; at = at->superview())
            if (at->superview() == window.get() && at->viewController() == nullptr)
                return coverNamed(*at).name;
    // By its class; a plain view by the first view holding it that has a class of its own, short
    // of the screen's view (a plain panel of the screen as what it is: UIView).
    const ui::View* named = &view;
    // A UIView inside a UIView inside a ShareView climbs twice and reads "ShareView". The check on
    // the superview's controller ends the climb before the screen's root view, so a plain view
    // lying directly in it stays "UIView".
    while (named->className() == "UIView" && named->superview() != nullptr &&
           named->superview()->viewController() == nullptr)
        named = named->superview();
    return named->className();
}

// Gathers the two things a user could call a field by: its placeholder, and the text to its left.
// The second is found by position on the screen, so it stays empty when there is no key window or
// the field is out of view.
FieldLabel fieldLabel(const ui::View& field) {
    FieldLabel label;
    if (const auto* text = dynamic_cast<const ui::TextField*>(&field))
        label.placeholder = text->placeholder();
    // A search bar's field shows the bar's placeholder.
    for (const ui::View* at = field.superview(); at != nullptr && label.placeholder.empty();
         at = at->superview())
        if (const auto* bar = dynamic_cast<const ui::SearchBar*>(at)) {
            // The climb goes on only while no placeholder is known. A bar with an empty
            // placeholder still sets the flag below, which lets editingLine() say "search bar".
            label.placeholder = bar->placeholder();
            label.searchBar = true;
        }
    std::shared_ptr<ui::Window> window = keyWindow();
    const ui::Rect rect = ui::test::visibleRectOnScreen(field);
    if (!window || rect.isEmpty())
        return label;
    // The row's title: a text starting left of the field whose line crosses the field's middle
    // (a title's box often runs on under the field).
    const double middle = rect.origin.y + rect.size.height / 2;
    // Starts larger than any distance on a screen, so the first text that qualifies is taken.
    double nearest = 1e9;
    for (const ui::test::ShownText& shown : ui::test::shownTexts(*window)) {
        // A picture button beside the field ("[img: ...]") is no title of its row.
        if (shown.view.get() == &field || shown.text.empty() || shown.text.rfind("[img: ", 0) == 0)
            continue;
        const ui::Rect& at = shown.rect;
        // Take a field at x 100, y 200, 30 high: its middle is 215. A text at x 10 spanning y 205
        // to 225 qualifies with a gap of 90. One starting at x 97 does not, because a title must
        // start at least 4 points further left than the field.
        if (at.origin.y > middle || at.origin.y + at.size.height < middle || at.origin.x + 4 > rect.origin.x)
            continue;
        const double gap = rect.origin.x - at.origin.x;
        // The gap runs from left edge to left edge, so of several texts on the line the one
        // starting closest to the field wins. With equal gaps the earlier text stays.
        if (gap < nearest) {
            nearest = gap;
            label.rowTitle = shown.text;
        }
    }
    return label;
}

namespace {

// The row a view lies in, counted from 1 among its table's rows in view as `rows:` lists them; 0 when
// it lies in no table's cell or its row is not in view.
int rowInView(const ui::View& view) {
    // Two climbs: first to the nearest cell around the view, then from that cell to the nearest
    // table around it.
    const ui::TableViewCell* cell = nullptr;
    for (const ui::View* at = &view; at != nullptr && cell == nullptr; at = at->superview())
        cell = dynamic_cast<const ui::TableViewCell*>(at);
    if (cell == nullptr)
        return 0;
    for (ui::View* at = cell->superview(); at != nullptr; at = at->superview()) {
        auto* table = dynamic_cast<ui::TableView*>(at);
        if (table == nullptr)
            continue;
        // The table may have no index path for the cell, and the answer is then 0, the same as for
        // no row.
        const std::optional<ui::IndexPath> path = table->indexPathForCell(*cell);
        if (!path)
            return 0;
        // The number is a place among the rows in view and not the row's index in the table. If
        // the first row in view has index 5, a field in row 6 is found at i = 1 and gives 2.
        const std::vector<ui::test::RowText> rows = ui::test::visibleRows(*table);
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].indexPath == *path)
                return static_cast<int>(i) + 1;
        return 0;
    }
    return 0;
}

} // namespace

// Builds one line on what is being edited, a text field before a text view, and returns an empty
// string when there is neither. The name comes from fieldLabel(); what follows in brackets is the
// state of the keyboard.
std::string editingLine() {
    const ui::View* editing = ui::test::editingField();
    if (editing == nullptr)
        editing = ui::test::editingTextView();
    if (editing == nullptr)
        return {};
    const FieldLabel label = fieldLabel(*editing);
    const bool textView = dynamic_cast<const ui::TextView*>(editing) != nullptr;
    // The placeholder in quotes, as `tap` takes it.
    std::string line = "editing: " + label.rowTitle;
    // With the title Name and the placeholder Required the line reads: editing: Name "Required".
    // Without a title the extra space is left out, as "editing: " already ends in one.
    if (!label.placeholder.empty())
        line += (label.rowTitle.empty() ? "\"" : " \"") + label.placeholder + "\"";
    if (label.rowTitle.empty() && label.placeholder.empty()) {
        // Nothing names it: what it holds, as the screen's texts show it, or its row as `rows:`
        // counts them, else where a finger finds it (tap-at). Never what a password field or a
        // guarantee form's field holds (a card's number, its code, an identity number).
        const char* kind = textView ? "text view" : label.searchBar ? "search bar" : "field";
        // Null for a text view. That is why the text is read through the textView branch below,
        // and why the password test checks the pointer first.
        const auto* field = dynamic_cast<const ui::TextField*>(editing);
        const std::string screen = visibleScreenName();
        // The two forms are recognised by the screen's name, so their fields are all held back,
        // whether or not a field hides its own typing.
        const bool secret = (field && field->isSecureTextEntry()) || screen == "AssureForm1ViewController" ||
                            screen == "AssureForm2ViewController";
        // For anything but a text view this relies on editingField() handing out a TextField,
        // since the pointer is used without a test.
        const std::string holds =
            textView ? dynamic_cast<const ui::TextView*>(editing)->text() : field->text();
        const std::string which = std::string(holds.empty() ? "the empty " : "the ") + kind;
        // A secret field fails this test and is described by its row or place instead. The line
        // still tells whether it is empty, through the word chosen just above.
        if (!holds.empty() && !secret) {
            line += which + " holding \"" + launcherText::shortened(launcherText::oneLine(holds)) + "\"";
        } else if (label.searchBar) {
            line += which; // the screen shows one search bar
        } else if (const int row = rowInView(*editing); row > 0) {
            line += which + " of row " + std::to_string(row);
        } else {
            const ui::Rect rect = ui::test::visibleRectOnScreen(*editing);
            // The middle of the visible part, rounded to whole points. A field at x 20, y 200, 101
            // wide and 30 high has its middle at 70.5 and 215, and reads "at 71 215".
            line += which + " at " +
                    std::to_string(static_cast<int>(std::lround(rect.origin.x + rect.size.width / 2))) + " " +
                    std::to_string(static_cast<int>(std::lround(rect.origin.y + rect.size.height / 2)));
        }
    }
    const ui::Keyboard& keyboard = ui::Keyboard::shared();
    // Something can be in editing while no keyboard is up, and there is then no return key to
    // name.
    if (!keyboard.isVisible())
        return line + " (no keyboard)";
    // Null for a key type without a name; the line then gives the type's number, so it still tells
    // which key is meant.
    const char* key = returnKeyName(keyboard.returnKeyType());
    return line + " (keyboard up, its return key: " +
           (key ? std::string(key) : "key " + std::to_string(static_cast<int>(keyboard.returnKeyType()))) +
           ")";
}

// Gives one list for each visible table in the key window. A visible table with no rows in view
// still adds an empty list, so a list's position matches the table's position among the visible
// ones.
std::vector<std::vector<ui::test::RowText>> tableRowsInView() {
    std::vector<std::vector<ui::test::RowText>> tables;
    auto window = keyWindow();
    if (!window)
        return tables;
    for (const auto& table : ui::test::findViews<ui::TableView>(*window)) {
        if (!table->isEffectivelyVisible())
            continue;
        // The rows in view of a scrolled table start past its first rows.
        tables.push_back(ui::test::visibleRows(*table));
    }
    return tables;
}

std::vector<ui::test::AlertInfo> alerts() {
    return ui::test::alerts();
}

// Joins the title and message on one line. The separator appears only when both are there: "Sorry"
// with "Try\nagain" gives "Sorry / Try again", and an alert without a title gives its message
// alone. Each line break or tab becomes one space.
std::string alertWords(const ui::test::AlertInfo& alert) {
    std::string words = alert.title;
    if (!alert.message.empty())
        words += (words.empty() ? "" : " / ") + alert.message;
    for (char& c : words)
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    return words;
}

std::vector<std::string> composerLines() {
    return ui::test::composerLines();
}

// The word is checked before the composer, so an unknown result is reported as such even when no
// composer is open. The reason is written only on failure, and its pointer must not be null.
bool finishComposer(const std::string& result, std::string* reason) {
    device::ComposeResult how{};
    if (!device::composeResultNamed(result, &how)) {
        *reason = "compose takes sent, cancelled or failed";
        return false;
    }
    if (!ui::test::finishComposer(how)) {
        *reason = "no composer is open";
        return false;
    }
    return true;
}

// Takes in hidden windows too, unlike visibleTexts(), so the dump can hold text that is not on the
// screen.
std::string dump() {
    std::string text;
    for (const auto& window : ui::Application::shared().windows())
        text += ui::test::dump(*window);
    return text;
}

namespace {

// The visible screen's own bar: the front-most one showing in its view.
std::shared_ptr<MyNavigationBar> visibleNavigationBar() {
    auto screen = visibleScreen();
    // In UIKit, asking a controller for its view loads it. Checking first means that looking for
    // the bar does not itself load a screen.
    if (!screen || !screen->isViewLoaded())
        return nullptr;
    return frontMostVisible<MyNavigationBar>(*screen->view());
}

// How a bar item reads: its text; else its picture as the texts line names it ("[img: NAME]"),
// then the action it sends ("[navLeftItemClicked:]", what `tap [action:]` takes); else that action.
std::string itemName(const ui::Button& button) {
    if (std::string text = button.currentTitle(); !text.empty())
        return "\"" + text + "\"";
    auto actions = button.actionsForControlEvent(ui::controlEvent::kTouchUpInside);
    // Only the first touch-up action is named. A button with no action reads "[]", which keeps its
    // place in the list of items.
    const std::string action = "[" + (actions.empty() ? std::string() : actions.front()) + "]";
    // The foreground image is tried before the background. An image without a name is passed over,
    // as it would tell the reader nothing.
    for (const ui::ImagePtr& image : {button.currentImage(), button.currentBackgroundImage()}) {
        if (image && !image->name().empty())
            return "[img: " + ui::test::pictureName(image->name()) + "] " + action;
    }
    return action;
}

// The loaded address comes first, so the image's own name is given only while that address is
// empty. An image without a name falls back to its description.
std::string pictureName(const ui::ImagePtr& image, const std::string& loadedAddress) {
    if (!loadedAddress.empty())
        return loadedAddress;
    if (!image)
        return "(none)";
    return image->name().empty() ? image->description() : image->name();
}

} // namespace

// The label must lie directly in the bar. One that the bar still holds but has taken out gives an
// empty title, and title() then turns to its next source.
std::string navigationBarTitle() {
    auto bar = visibleNavigationBar();
    if (!bar || !bar->titleLabel() || bar->titleLabel()->superview() != bar.get())
        return {};
    return bar->titleLabel()->text();
}

std::vector<std::string> navigationBarItems() {
    std::vector<std::string> items;
    auto bar = visibleNavigationBar();
    if (!bar)
        return items;
    // Holds the addresses of the bar's own pointers, left side first. The accessors must therefore
    // return references, and `bar` has to stay alive through the loop.
    const std::pair<const std::shared_ptr<ui::View>*, const std::shared_ptr<ui::Button>*> sides[] = {
        {&bar->leftView(), &bar->leftBtn()}, {&bar->rightView(), &bar->rightBtn()}};
    for (const auto& [box, button] : sides) {
        // A box taken out of the bar is no item any more.
        if (*box && *button && (*box)->superview() == bar.get() && (*button)->superview() == box->get() &&
            !(*box)->isHidden())
            items.push_back(itemName(**button));
    }
    return items;
}

// Gives one entry for each visible picture view or picture button in the key window, in the order
// the search finds them. The same picture shown twice appears twice.
std::vector<std::string> remotePictures() {
    std::vector<std::string> pictures;
    auto window = keyWindow();
    if (!window)
        return pictures;
    for (const auto& view : ui::test::findViews<ui::View>(*window)) {
        if (!view->isEffectivelyVisible())
            continue;
        if (auto* picture = dynamic_cast<UrlImageView*>(view.get())) {
            pictures.push_back(pictureName(picture->image(), picture->loadedAddress()));
        } else if (auto* button = dynamic_cast<UrlImageButton*>(view.get())) {
            // The button shows its picture either as background or as image. Reading the other
            // slot would report a picture that is not the one loaded from the address.
            const ui::ImagePtr shown = button->isBackgroundImage()
                                           ? button->backgroundImageForState(ui::controlState::kNormal)
                                           : button->imageForState(ui::controlState::kNormal);
            pictures.push_back(pictureName(shown, button->loadedAddress()));
        }
    }
    return pictures;
}

// Both counts matter: a picture still being looked up in the cache has no running download yet, so
// the downloads alone could read as finished too early.
bool remotePicturesLoading() {
    const WebImageManager& images = WebImageManager::sharedManager();
    return images.cacheLookupCount() > 0 || images.runningDownloadCount() > 0;
}

namespace {

std::shared_ptr<web::WebView> visibleWebView() {
    auto window = keyWindow();
    return window ? frontMostVisible<web::WebView>(*window) : nullptr;
}

} // namespace

// A web view that has not been asked for an address gives no lines at all. Otherwise the title
// line is always there, even with an empty title, and the links line only when the page has links.
std::vector<std::string> webPageLines() {
    std::shared_ptr<web::WebView> page = visibleWebView();
    if (!page || page->requestURL().empty())
        return {};
    std::vector<std::string> lines{"page: " + page->page().title};
    std::string links;
    for (const web::WebLink& link : page->page().links)
        links += (links.empty() ? "" : " | ") + link.text;
    if (!links.empty())
        lines.push_back("links: " + links);
    return lines;
}

// Uses the same condition and link order as webPageLines(), so the two agree on which links the
// page has.
std::vector<std::string> webPageLinks() {
    std::vector<std::string> links;
    if (std::shared_ptr<web::WebView> page = visibleWebView(); page && !page->requestURL().empty())
        for (const web::WebLink& link : page->page().links)
            links.push_back(link.text);
    return links;
}

namespace {

// How a load came about, in a user's words.
std::string loadCause(web::NavigationType type) {
    // Other leaves the switch for the last line, as would any value without a case.
    switch (type) {
    case web::NavigationType::LinkClicked:
        return "a link";
    case web::NavigationType::FormSubmitted:
        return "a form";
    case web::NavigationType::BackForward:
        return "back or forward";
    case web::NavigationType::Reload:
        return "a reload";
    case web::NavigationType::FormResubmitted:
        return "a form sent again";
    case web::NavigationType::Other:
        break;
    }
    return "by the app";
}

// A failed load's error, by what it means where it has a name.
std::string loadFailure(const std::string& error) {
    // The error must match a row exactly. "NSURLErrorDomain -1001" becomes "time-out,
    // NSURLErrorDomain -1001", keeping the code for reference; an error without a row is returned
    // as it came.
    static const std::pair<const char*, const char*> kNamed[] = {
        {"NSURLErrorDomain -1001", "time-out"},           {"NSURLErrorDomain -999", "cancelled"},
        {"NSURLErrorDomain -1000", "bad address"},        {"NSURLErrorDomain -1002", "unsupported address"},
        {"NSURLErrorDomain -1004", "cannot connect"},     {"NSURLErrorDomain -1005", "connection lost"},
        {"NSURLErrorDomain -1007", "too many redirects"}, {"WebKitErrorDomain 102", "interrupted"},
    };
    for (const auto& [code, name] : kNamed)
        if (error == code)
            return std::string(name) + ", " + error;
    return error;
}

// "load: ADDRESS (CAUSE) OUTCOME".
std::string loadLine(const web::WebView::LogEntry& entry) {
    using Outcome = web::WebView::Outcome;
    // The decision is looked at before the outcome, because a refused load has no outcome worth
    // telling. A finished link reads "load: ADDRESS (a link) finished 200".
    std::string line = "load: " + entry.url + " (" + loadCause(entry.type) + ") ";
    if (entry.decision == web::WebView::Decision::Refused)
        return line + "refused by the app";
    switch (entry.outcome) {
    case Outcome::Loading:
        return line + "loading";
    case Outcome::Finished:
        return line + "finished " + std::to_string(entry.statusCode);
    case Outcome::Failed:
        return line + "failed (" + loadFailure(entry.failure) + ")";
    case Outcome::Stopped:
        return line + "stopped";
    case Outcome::Redirected:
        return line + "redirected " + std::to_string(entry.statusCode);
    case Outcome::NotLoaded:
        break;
    }
    return line + "not loaded";
}

} // namespace

// Returns only what has happened since the last call, so calling it twice in a row gives nothing
// the second time unless a load has moved on. Web views are looked for in the key window, visible
// or not.
std::vector<std::string> newPageLoads() {
    // Per web view: its entries printed so far, and those of them printed while still loading
    // (a load that then fails or is stopped prints its end). A view that is gone drops out.
    struct Seen {
        // Weak, so that this record does not keep a closed page alive, and so that a view that is
        // gone can be recognised.
        std::weak_ptr<web::WebView> view;
        std::size_t printed{0};
        // Positions in the view's load log, not copies of the entries, so the current outcome can
        // be read on a later call.
        std::vector<std::size_t> loading;
    };
    // Lasts as long as the process, and resetPhone() does not clear it. A view that leaves the
    // window but stays alive keeps its record, so its old loads are not told again when it
    // returns.
    static std::vector<Seen> seen;
    std::vector<std::string> lines;
    auto window = keyWindow();
    if (!window)
        return lines;
    std::erase_if(seen, [](const Seen& entry) { return entry.view.expired(); });
    for (const auto& view : ui::test::findViews<web::WebView>(*window)) {
        auto known = std::find_if(seen.begin(), seen.end(),
                                  [&](const Seen& entry) { return entry.view.lock() == view; });
        if (known == seen.end()) {
            seen.push_back({view, 0, {}});
            // push_back() may move the vector's storage, which makes the earlier iterator
            // unusable, so it is taken anew.
            known = seen.end() - 1;
        }
        const auto& log = view->loadLog();
        // Earlier loads are settled before new entries are added, so an entry first printed in
        // this call is not looked at twice. The test also adds lines as it goes, which works
        // because std::erase_if asks it once per element.
        std::erase_if(known->loading, [&](std::size_t at) {
            // The position no longer exists in a log that has become shorter, so it is dropped
            // before the log is read with it.
            if (at >= log.size())
                return true;
            const web::WebView::Outcome outcome = log[at].outcome;
            if (outcome == web::WebView::Outcome::Loading)
                return false;
            // A load that finished or was redirected leaves the list without a second line. Only a
            // failure or a stop is told afterwards.
            if (outcome == web::WebView::Outcome::Failed || outcome == web::WebView::Outcome::Stopped)
                lines.push_back(loadLine(log[at]));
            return true;
        });
        // With 1 entry printed and 3 in the log, entries 1 and 2 are printed now. If entry 2 is
        // still loading, its position is kept, and a later failure gives it another line.
        for (std::size_t i = known->printed; i < log.size(); ++i) {
            lines.push_back(loadLine(log[i]));
            if (log[i].outcome == web::WebView::Outcome::Loading)
                known->loading.push_back(i);
        }
        known->printed = log.size();
    }
    return lines;
}

// For index 0 a link on the visible web page comes first, then a text in the app's own views, then
// a widget form. Any other index counts among the views' texts alone, so links and widgets cannot
// be reached with it.
bool tapText(const std::string& text, std::size_t index) {
    if (index == 0) {
        if (std::shared_ptr<web::WebView> page = visibleWebView(); page && page->tapLinkWithText(text))
            return true;
    }
    // A printed widget form ("[off]", the done key drawn as a picture) is tapped on its widget.
    return ui::test::tapText(text, index) || (index == 0 && widgetForms::tap(text));
}

// The row is an index from 0 in the table's first section, unlike the numbers of rowInView(),
// which start at 1 and count the rows in view. A negative row or a missing table gives false
// before any touch.
bool swipeRow(int row) {
    auto window = keyWindow();
    std::shared_ptr<ui::TableView> table = window ? frontMostVisible<ui::TableView>(*window) : nullptr;
    return table && row >= 0 && ui::test::swipeToDelete(*table, {0, row});
}

// Looks from the front-most control back and taps the first visible one that sends exactly this
// action. If that tap fails the answer is false; controls further back with the same action are
// not tried.
bool tapAction(const std::string& actionName) {
    auto window = keyWindow();
    if (!window)
        return false;
    auto controls = ui::test::findViews<ui::Control>(*window);
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        ui::Control& control = **it;
        if (!control.isEffectivelyVisible())
            continue;
        auto actions = control.actionsForControlEvent(ui::controlEvent::kTouchUpInside);
        if (std::find(actions.begin(), actions.end(), actionName) != actions.end())
            return ui::test::tap(control);
    }
    return false;
}

// The index starts at 0, and the first tab container with a bar decides: an index beyond its
// buttons gives false. Tabs that are a child of a presenting controller are not in the chain, so
// they are not tapped while something is presented over them.
bool tapTab(int index) {
    for (ui::ViewController* controller : visibleChain()) {
        auto* tabs = dynamic_cast<AppTabBarController*>(controller);
        if (tabs == nullptr || !tabs->tabBar())
            continue;
        const auto& buttons = tabs->tabBar()->tabs();
        if (index < 0 || static_cast<std::size_t>(index) >= buttons.size())
            return false;
        return ui::test::tap(*buttons[static_cast<std::size_t>(index)]);
    }
    return false;
}

bool tapCamera() {
    for (ui::ViewController* controller : visibleChain()) {
        auto* tabs = dynamic_cast<AppTabBarController*>(controller);
        if (tabs != nullptr && tabs->tabBar())
            return ui::test::tap(*tabs->tabBar()->cameraBut());
    }
    return false;
}

// Types into whatever is being edited. True means that at least one character was taken; an empty
// text also succeeds, as long as there is something to type into.
bool typeText(const std::string& text) {
    ui::Responder* editing = ui::Responder::currentFirstResponder();
    if (editing == nullptr) {
        // Nothing is being edited: the finger goes into the search bar on show (the topmost one).
        if (auto window = keyWindow()) {
            auto bars = ui::test::findViews<ui::SearchBar>(*window);
            for (auto it = bars.rbegin(); it != bars.rend(); ++it) {
                if (!(*it)->isEffectivelyVisible())
                    continue;
                // The tap must put the bar into editing before anything is typed. If it fails the
                // search ends here, without trying a bar further back.
                if (!ui::test::tapInto(**it))
                    return false;
                return ui::test::typeText(**it, text) > 0 || text.empty();
            }
        }
    }
    // When nothing is being edited and no bar was found, `editing` is still null. Each cast then
    // gives null as well, and the function ends in false.
    if (auto* field = dynamic_cast<ui::TextField*>(editing))
        return ui::test::typeText(*field, text) > 0 || text.empty();
    if (auto* bar = dynamic_cast<ui::SearchBar*>(editing))
        return ui::test::typeText(*bar, text) > 0 || text.empty();
    if (auto* textView = dynamic_cast<ui::TextView*>(editing))
        return ui::test::typeText(*textView, text) > 0 || text.empty();
    return false;
}

bool back() {
    const std::shared_ptr<ui::View> control = backControl();
    return control && ui::test::tap(*control);
}

bool pressAlertButton(const std::string& title) {
    return ui::test::pressAlertButton(title);
}

// Drags the front-most visible scroll view to its furthest offset and lets it come to rest. False
// means there was no such view or a drag did not take.
bool scrollToEnd() {
    auto window = keyWindow();
    if (!window)
        return false;
    auto scrollView = frontMostVisible<ui::ScrollView>(*window);
    if (!scrollView)
        return false;
    const ui::Point end = scrollView->maximumContentOffset();
    // Already at its end, the finger still moves the content (it bounces
    // back), and the screen hears the scroll: drag it back a little first.
    const ui::Point now = scrollView->contentOffset();
    // Content that fits its view has the same least and greatest offset. There is no room to go
    // back then, so the extra drag is left out.
    if (now.y >= end.y && end.y > scrollView->minimumContentOffset().y) {
        // Goes back a quarter of the view's height, but not above the top. With a height of 400
        // and an end at 1000 it drags to 900 and then returns to 1000; with an end at 60 it goes
        // back the full 60.
        const double back =
            std::min(scrollView->bounds().height() / 4, end.y - scrollView->minimumContentOffset().y);
        if (!ui::test::dragTo(*scrollView, {now.x, end.y - back}))
            return false;
        // The first drag must come to rest before the second begins, or its remaining movement
        // could mix with the drag to the end.
        ui::test::endDecelerating(*scrollView);
    }
    if (!ui::test::dragTo(*scrollView, end))
        return false;
    ui::test::endDecelerating(*scrollView);
    return true;
}

bool pull() {
    auto window = keyWindow();
    if (!window)
        return false;
    auto scrollView = frontMostVisible<ui::ScrollView>(*window);
    if (!scrollView)
        return false;
    // Pulling the content down makes the offset smaller, so the target lies below the least
    // offset: from a top of -20 the drag goes to -100.
    const ui::Point top = scrollView->minimumContentOffset();
    if (!ui::test::dragTo(*scrollView, {top.x, top.y - kPullDistance}, true))
        return false;
    ui::test::endDecelerating(*scrollView);
    return true;
}

void shake() {
    ui::test::shake();
}

bool openURL(const std::string& url) {
    return ui::test::openURLFromApplication(url, kSourceApplication);
}

void receiveRemoteNotification(const core::Value& userInfo, const std::function<void()>& whileInactive) {
    // In the background it is the user's tap on the notification that opens the app.
    ui::test::deliverRemoteNotification(userInfo, whileInactive);
}

// ===================================================================
// The phone: touches at a point, the background
// ===================================================================

bool tapAt(ui::Point point) {
    return ui::test::tapAt(point);
}

// The second argument is a distance from the start and not an end point: a start of {10, 200} with
// {150, 0} ends at {160, 200}.
bool dragAt(ui::Point start, ui::Point translation) {
    return ui::test::panAt(start, translation, kDragSteps);
}

void enterBackground() {
    ui::test::enterBackground();
}

void enterForeground() {
    ui::test::enterForeground();
}

// ---- the navigation shell ----

std::optional<TabInfo> selectedTab() {
    // The tabs lie under whatever the outer stack presents (the camera's
    // login and photos), their bar hidden meanwhile.
    std::vector<ui::ViewController*> containers;
    std::shared_ptr<ui::ViewController> root = ui::test::rootScreen();
    // Follows visible children only and ignores presented controllers, unlike visibleChain(), so
    // the tabs are still found while the camera's screens lie over them.
    for (ui::ViewController* c = root.get(); c != nullptr && containers.size() < 64;
         c = c->visibleChildViewController())
        containers.push_back(c);
    for (ui::ViewController* controller : containers) {
        auto* tabs = dynamic_cast<AppTabBarController*>(controller);
        if (tabs == nullptr || !tabs->tabBar() || !tabs->selectedViewController())
            continue;
        TabInfo info;
        info.index = tabs->selectedIndex();
        info.icon = ui::test::pictureName(tabBarIcon::iconImageName(*tabs->selectedViewController()));
        // Judged by where the bar lies: in a container 568 high, a bar at y 519 is shown and one
        // at y 568 is hidden. A bar only partly pushed out still counts as shown.
        info.barHidden = tabs->tabBar()->frame().origin.y >= tabs->tabBarView()->bounds().size.height;
        return info;
    }
    return std::nullopt;
}

// Can return two entries at once: the words of the large animation, then "small" for the other
// one.
std::vector<std::string> loadingOverlays() {
    std::vector<std::string> shown;
    // The label is read only once the animation is known to be shown, because the instance is used
    // here without a null test.
    if (loadingAnimation::isLoadingAnimationShown())
        shown.push_back(SingletonState::existingInstance()->activityLabel()->text());
    // The instance may exist without being on the screen, so its background must also lie in a
    // window.
    if (auto small = SmailActivity::existingInstance();
        small && small->activity_bgView()->window() != nullptr)
        shown.emplace_back("small");
    return shown;
}

// Looks from the innermost controller outward for a navigation stack with its own pan recogniser,
// and drags that one sideways. The caller supplies `settle`, which must be callable. Lines are
// added to `posted` without clearing it, and `reason` is written only on failure.
bool dragBack(double points, const std::function<void()>& settle, std::vector<std::string>* posted,
              std::string* reason) {
    std::vector<ui::ViewController*> chain = visibleChain();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        auto* stack = dynamic_cast<AppNavigationController*>(*it);
        if (stack == nullptr || !stack->panGestureRecognizer())
            continue;
        // Set up before the drag so that notifications posted while the finger moves are caught,
        // and read after settle() so that those posted as the screen comes to rest are caught too.
        ui::test::NotificationRecorder seen({AppNavigationController::kHandlePanFromNotification,
                                             AppNavigationController::kHandlePanFromEndNotification,
                                             AppNavigationController::kTouchBackNotification});
        if (!ui::test::pan(*stack->panGestureRecognizer(), {points, 0}, kDragSteps)) {
            *reason = "the drag did not begin";
            // A stack that refuses the drag ends the search; the stacks around it are not tried.
            return false;
        }
        settle();
        for (const auto& notification : seen.notifications()) {
            std::string line = notification.name;
            // Only a string payload is added after the name. Any other kind leaves the name
            // standing alone.
            if (notification.userInfo.isString())
                line += " " + notification.userInfo.asString();
            posted->push_back(line);
        }
        return true;
    }
    *reason = "no stack on the screen takes a drag of its own";
    return false;
}

// Works on a PlaceholderScreen alone; for any other screen the note says which one is showing.
// `note` must not be null, and it is passed on so that the action can write to it as well.
bool act(const std::string& action, const std::vector<std::string>& arguments, std::string* note) {
    auto placeholder = std::dynamic_pointer_cast<PlaceholderScreen>(visibleScreen());
    if (!placeholder) {
        *note = "the screen " + visibleScreenName() + " is no placeholder with test actions";
        return false;
    }
    return placeholder->runTestAction(action, arguments, note);
}

} // namespace lirvo::launcher::kit
