#include "explorer/ExplorerInvariants.h"
#include "explorer/ScreenTextScan.h"
#include "launcher/BackControl.h"
#include "launcher/Command.h"

#include "core/Clock.h"
#include "core/FileSystem.h"
#include "core/ValueText.h"
#include "hotel/DetailViewCell.h"
#include "launcher/KitDriver.h"
#include "launcher/MapPage.h"
#include "map/MapView.h"
#include "photos/ImagePickerController.h"
#include "search/HotelListViewController.h"
#include "search/MyTabBarView.h"
#include "service/HotelItem.h"
#include "service/MyLirvoObject.h"
#include "shell/AppNavigationController.h"
#include "shell/AppTabBarController.h"
#include "shell/HomeTabBarController.h"
#include "shell/MyPriceView.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Control.h"
#include "ui/GestureRecognizer.h"
#include "ui/NavigationController.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "uitest/Alerts.h"
#include "uitest/Reach.h"
#include "uitest/ViewTree.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace lirvo::launcher {

namespace {

// The shortest secret looked for: a shorter one would be found in any number.
constexpr std::size_t kShortestSecret = 6;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The front-most list a user sees, if any.
std::shared_ptr<ui::TableView> listOnShow() {
    std::shared_ptr<ui::Window> window = kit::keyWindow();
    if (!window)
        return nullptr;
    auto tables = ui::test::findViews<ui::TableView>(*window);
    for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
        if (!ui::test::visibleRectOnScreen(**it).isEmpty())
            return *it;
    }
    return nullptr;
}

int rowsOf(ui::TableView& table) {
    int rows = 0;
    const int sections = table.numberOfSections();
    for (int section = 0; section < sections; ++section)
        rows += table.numberOfRowsInSection(section);
    return rows;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Why a text's currency mark shows no amount: "" when every mark in it is
// followed by a number (its sign is the number check's), or "--" (an amount the
// app left out), or follows one ("808 ￥", or the mark alone beside the number's own text).
std::string badAmount(const std::string& text, bool amountShown) {
    for (const char* mark : {"￥", "¥"}) {
        const std::string sign(mark);
        for (std::size_t at = text.find(sign); at != std::string::npos; at = text.find(sign, at + 1)) {
            std::size_t next = at + sign.size();
            while (next < text.size() && text[next] == ' ')
                ++next;
            if (next < text.size() && (isDigit(text[next]) || text[next] == '-'))
                continue;
            std::size_t back = at;
            while (back > 0 && text[back - 1] == ' ')
                --back;
            const bool follows = back > 0 ? isDigit(text[back - 1]) : amountShown;
            if (next >= text.size() && follows)
                continue;
            return "a currency mark with no amount";
        }
    }
    return {};
}

// A step that asks again for the list on show rather than for another list.
bool asksAgain(const std::string& line) {
    for (const char* verb : {"pull", "scroll-to-end", "wait", "service release"}) {
        if (line.rfind(verb, 0) == 0)
            return true;
    }
    for (const char* word : {"重新加载", "刷新", "更多", "mapMore", "getMore", "efresh", "eload"}) {
        if (contains(line, word))
            return true;
    }
    return false;
}

// Where the step's touch lands, as the launcher's tap resolves its target: the back control for
// `back`, the front-most control of an action, the N-th showing of a text, or the point itself.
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
        if (command->occurrence < 1 || command->occurrence > views.size())
            return std::nullopt;
        return ui::test::aimPoint(*views[command->occurrence - 1]);
    }
    std::shared_ptr<ui::Window> window = kit::keyWindow();
    if (!window)
        return std::nullopt;
    const auto controls = ui::test::findViews<ui::Control>(*window);
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        if (!(*it)->isEffectivelyVisible())
            continue;
        const auto names = (*it)->actionsForControlEvent(ui::controlEvent::kTouchUpInside);
        if (std::find(names.begin(), names.end(), command->argument) != names.end())
            return ui::test::aimPoint(**it);
    }
    return std::nullopt;
}

// A request line's fields without what the stand-in did to it (its mark, its answer).
// The calls the app makes on its own, whatever the user does: pictures, the usage report, the update
// check, the place it asks the address of, the home's activity. None of them changes a screen.
bool backgroundCall(const std::string& call) {
    return contains(call, "/interface/hotelpic.php") || contains(call, "/v20/app_Tongji.php") ||
           contains(call, "/v20/AppCheckUpdate.php") || contains(call, "/v20/getAddressByLatLng.php") ||
           contains(call, "/v20/AppActivity.php");
}

std::string sentFields(std::string fields) {
    if (const std::size_t mark = fields.find(" ["); mark != std::string::npos)
        fields.erase(mark);
    if (const std::size_t arrow = fields.find(" -> "); arrow != std::string::npos)
        fields.erase(arrow);
    return fields;
}

// The query of a list request without its page and its request code: what a further page of the
// same list repeats.
std::string queryWithoutPage(const std::string& fields) {
    std::string query;
    std::istringstream words(fields);
    for (std::string word; words >> word;) {
        if (word.rfind("page=", 0) != 0 && word.rfind("code=", 0) != 0)
            query += word + " ";
    }
    return query;
}

// The hotel search, whose page 1 a list takes and whose further pages continue it.
const std::string kSearchPath = "/v20/search.php";

// What became of a logged hotel search. A list takes the answer as its own when the service accepted
// it as it left the stand-in (after any rewrite or scripted reply): "isok" 1 and a result object. A
// refused or unreadable answer, an error status, a dropped or lost one fails it; a held one waits.
ExplorerInvariants::Search outcomeOf(const booking::LoggedRequest& logged) {
    const auto marked = [&logged](const char* word) {
        return std::any_of(logged.scriptMarks.begin(), logged.scriptMarks.end(),
                           [word](const std::string& mark) { return mark.rfind(word, 0) == 0; });
    };
    if (marked("failed") || marked("dropped") || marked("answer lost"))
        return ExplorerInvariants::Search::kFailed;
    if (logged.status == 0)
        return marked("held") ? ExplorerInvariants::Search::kHeld : ExplorerInvariants::Search::kFailed;
    const core::Value reply = PriceInvariant::replyOf(logged);
    const bool accepted = logged.status == 200 && !reply["isok"].isNull() &&
                          reply["isok"].integerValue() == 1 && reply["result"].isDictionary();
    return accepted ? ExplorerInvariants::Search::kTaken : ExplorerInvariants::Search::kFailed;
}

} // namespace

ExplorerInvariants::Search
ExplorerInvariants::searchOutcome(const std::string& line, const std::string& fields, std::size_t* sequence) {
    // The logged request the line stands for: the next one of the search with its fields (the
    // lines print in the order the stand-in logged them).
    if (m_requests) {
        for (const booking::LoggedRequest& logged : m_requests(kSearchPath)) {
            if (logged.sequence <= m_searchesSeen)
                continue;
            std::string words;
            for (const booking::Field& field : logged.params().items())
                words += field.name + "=" + field.value + " ";
            if (queryWithoutPage(words) != queryWithoutPage(fields) ||
                ScreenTextScan::asksFurtherPage(words) != ScreenTextScan::asksFurtherPage(fields))
                continue;
            m_searchesSeen = logged.sequence;
            *sequence = logged.sequence;
            return outcomeOf(logged);
        }
    }
    // Without the log, by the line's marks: a rewritten or scripted answer may be no answer at all.
    return ScreenTextScan::marksFailure(line) || ScreenTextScan::marksUnreadable(line) ? Search::kFailed
                                                                                       : Search::kTaken;
}

void ExplorerInvariants::takeReleasedFirstPages() {
    if (m_heldFirstPages.empty() || !m_requests)
        return;
    const std::vector<booking::LoggedRequest> searches = m_requests(kSearchPath);
    std::erase_if(m_heldFirstPages, [&](const HeldFirstPage& held) {
        const auto logged =
            std::find_if(searches.begin(), searches.end(), [&](const booking::LoggedRequest& request) {
                return request.sequence == held.sequence;
            });
        if (logged == searches.end())
            return true;
        const Search outcome = outcomeOf(*logged);
        if (outcome == Search::kHeld)
            return false;
        const auto list = m_firstPageQueries.find(held.screen);
        if (outcome == Search::kTaken && list != m_firstPageQueries.end() && !list->second.first.expired())
            list->second.second = held.query;
        return true;
    });
}

ExplorerInvariants::ExplorerInvariants()
    : m_log(std::make_shared<Log>()) {}

bool ExplorerInvariants::secretPlaceholder(const std::string& placeholder) {
    for (const char* word : {"密码", "卡号", "信用卡", "CVV", "cvv", "安全码", "证件", "身份证"}) {
        if (contains(placeholder, word))
            return true;
    }
    return false;
}

void ExplorerInvariants::addSecret(const std::string& secret) {
    if (secret.size() >= kShortestSecret &&
        std::find(m_secrets.begin(), m_secrets.end(), secret) == m_secrets.end())
        m_secrets.push_back(secret);
}

void ExplorerInvariants::setRequests(Requests requests) {
    m_requests = std::move(requests);
    m_price.setRequests(m_requests);
    m_outcome.setRequests(m_requests);
    m_historyDetail.setRequests(m_requests);
    m_listState.setRequests(m_requests);
    m_commentList.setRequests(m_requests);
}

void ExplorerInvariants::beforeStep(const std::string& line) {
    m_textsBefore = kit::visibleTexts();
    m_sortBarBefore = sortBarOnShow();
    m_price.beforeStep();
    m_outcome.beforeStep(line);
    m_historyDetail.beforeStep(line);
    m_listState.beforeStep(line);
    m_listBefore.reset();
    m_rowsBefore = -1;
    if (std::shared_ptr<ui::TableView> table = listOnShow()) {
        m_listBefore = table;
        m_rowsBefore = rowsOf(*table);
    }
    m_mapBefore.reset();
    m_pinsBefore = -1;
    if (std::shared_ptr<map::MapView> map = mapPage::visibleMap();
        map && !ui::test::visibleRectOnScreen(*map).isEmpty()) {
        m_mapBefore = map;
        m_pinsBefore = static_cast<int>(map->annotations().size());
    }
    m_screenBefore = kit::visibleScreen().get();
    m_chainBefore.clear();
    for (ui::ViewController* controller : kit::visibleChain())
        m_chainBefore.push_back(controller);
    const std::vector<ui::test::AlertInfo> alerts = kit::alerts();
    m_alertBefore = alerts.empty() ? std::string() : alerts.back().title + "\n" + alerts.back().message;
    // A hotel list whose alert is up (a failed page's 重新加载) may ask again from under another screen.
    const auto alert = std::dynamic_pointer_cast<ui::AlertView>(ui::test::topAlert());
    m_alertListBefore =
        alert ? std::dynamic_pointer_cast<HotelListViewController>(alert->delegate()) : nullptr;
    // The logout item touched, however the step names it.
    m_logsOut = false;
    if (const std::optional<ui::Point> point = touchPoint(line); point && alerts.empty()) {
        const std::shared_ptr<ui::View> touched = ui::test::hitTestScreen(*point);
        for (ui::View* hit = touched.get(); hit != nullptr && !m_logsOut; hit = hit->superview()) {
            if (auto* control = dynamic_cast<ui::Control*>(hit)) {
                const auto names = control->actionsForControlEvent(ui::controlEvent::kTouchUpInside);
                m_logsOut = std::find(names.begin(), names.end(), "rightLogout") != names.end();
            }
        }
    }
    // A step that leaves: the back control touched (by `back`, its action, its picture or a point on
    // it), or a drag-back where the stack offers one. A back control that shows but does nothing
    // leaves the user on the screen, whatever they touched it by.
    m_leaving = false;
    if (!alerts.empty())
        return;
    m_dumpBefore.clear();
    if (line == "back") {
        m_leaving = true;
    } else if (line.rfind("drag-back", 0) == 0) {
        const std::vector<ui::ViewController*> chain = kit::visibleChain();
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            auto* stack = dynamic_cast<AppNavigationController*>(*it);
            if (stack == nullptr)
                continue;
            m_leaving = stack->viewControllers().size() >= 2 && stack->panGestureRecognizer() &&
                        stack->panGestureRecognizer()->isEnabled();
            break;
        }
    } else if (const std::shared_ptr<ui::View> control = backControl()) {
        // However the step names it (`back`, its action, its picture, a point), it leaves when
        // its touch lands on the back control or inside it, unless a control of its own inside it
        // takes the touch (a tab of the price picker on the mask that closes the picker).
        if (const std::optional<ui::Point> point = touchPoint(line)) {
            const std::shared_ptr<ui::View> hit = ui::test::hitTestScreen(*point);
            ui::View* taker = hit.get();
            while (taker != nullptr && taker != control.get() && dynamic_cast<ui::Control*>(taker) == nullptr)
                taker = taker->superview();
            m_leaving =
                hit && (hit == control || hit->isDescendantOfView(control.get())) && taker == control.get();
        }
    }
    if (m_leaving)
        m_dumpBefore = kit::dump();
}

void ExplorerInvariants::noteTyped(const std::string& text, bool secureField) {
    if (text.size() < kShortestSecret)
        return;
    if (!secureField) {
        // Shown in clear where it was typed: it is no secret of the screen's lines.
        if (std::find(m_plainTyped.begin(), m_plainTyped.end(), text) == m_plainTyped.end())
            m_plainTyped.push_back(text);
        std::erase(m_secureSecrets, text);
        return;
    }
    if (std::find(m_plainTyped.begin(), m_plainTyped.end(), text) == m_plainTyped.end() &&
        std::find(m_secureSecrets.begin(), m_secureSecrets.end(), text) == m_secureSecrets.end())
        m_secureSecrets.push_back(text);
}

std::optional<ExplorerInvariants::Broken> ExplorerInvariants::afterStep(const StepFacts& facts) {
    if (std::optional<Broken> broken = checkSecrets(facts))
        return broken;
    if (!facts.appRunning || facts.inBackground)
        return std::nullopt;
    m_requestsInFlight = facts.requestsInFlight;
    for (auto check : {&ExplorerInvariants::checkLeaving, &ExplorerInvariants::checkTabBar,
                       &ExplorerInvariants::checkTexts}) {
        if (std::optional<Broken> broken = (this->*check)())
            return broken;
    }
    if (std::optional<Broken> broken = checkSession(facts))
        return broken;
    if (std::optional<Broken> broken = checkSentOnce(facts))
        return broken;
    if (std::optional<Broken> broken = checkBooking(facts))
        return broken;
    if (std::optional<std::string> broken = m_outcome.afterStep())
        return Broken{"outcome", *broken};
    if (std::optional<std::string> broken = m_historyDetail.afterStep())
        return Broken{"detail", *broken};
    // A list is at rest once nothing is in flight and no read waits to go out.
    const bool listsBusy = facts.requestsInFlight || facts.getsWaiting;
    if (std::optional<std::string> broken = m_listState.afterStep(listsBusy))
        return Broken{"state", *broken};
    if (std::optional<std::string> broken = m_commentList.afterStep(listsBusy))
        return Broken{"state", *broken};
    if (std::optional<std::string> broken = m_favourites.afterStep())
        return Broken{"state", *broken};
    if (std::optional<std::string> broken = m_price.afterStep(facts.printed))
        return Broken{"price", *broken};
    if (std::optional<Broken> broken = checkRows(facts))
        return broken;
    if (std::optional<Broken> broken = checkWayOut(facts))
        return broken;
    if (std::optional<Broken> broken = checkAlertRepeat(facts))
        return broken;
    return checkSpinner(facts);
}

std::pair<std::weak_ptr<ui::ViewController>, std::string> ExplorerInvariants::sortBarOnShow() {
    auto list = std::dynamic_pointer_cast<HotelListViewController>(kit::visibleScreen());
    if (!list || !list->isViewLoaded() || !list->tabBarView())
        return {};
    const MyTabBarView& bar = *list->tabBarView();
    std::string shown;
    for (const auto* button : {&bar.button0(), &bar.button1(), &bar.button2(), &bar.button3()}) {
        if (!*button)
            continue;
        // On the nearby list the distance tab marks the radius panel open, which a sort closes
        // whatever its answer: no part of the order a failed search leaves as it was.
        const bool marked = (*button)->isSelected() && !(list->listType() == 2 && button == &bar.button0());
        shown += std::string(marked ? "[" : "") + std::to_string((*button)->tag()) + (marked ? "] " : " ");
    }
    return {list, shown};
}

std::vector<std::string> ExplorerInvariants::loadingShown() {
    std::vector<std::string> shown = kit::loadingOverlays();
    if (std::shared_ptr<ui::Window> window = kit::keyWindow()) {
        for (const auto& indicator : ui::test::findViews<ui::ActivityIndicatorView>(*window)) {
            if (indicator->isAnimating() && indicator->isEffectivelyVisible() &&
                !ui::test::visibleRectOnScreen(*indicator).isEmpty())
                shown.emplace_back("a spinning indicator");
        }
    }
    return shown;
}

std::optional<ExplorerInvariants::Broken> ExplorerInvariants::checkSpinner(const StepFacts& facts) {
    const std::vector<std::string> shown = loadingShown();
    const double now = core::Clock::now().timeIntervalSince1970();
    if (shown.empty() || facts.requestsInFlight) {
        m_spinnerSince.reset();
        return std::nullopt;
    }
    if (!m_spinnerSince)
        m_spinnerSince = now;
    if (now - *m_spinnerSince <= kLongestTimeOutSeconds + 1)
        return std::nullopt;
    std::ostringstream detail;
    detail << shown.front() << " on show for " << static_cast<long>(now - *m_spinnerSince)
           << " s with no request in flight";
    return Broken{"spinner", detail.str()};
}

std::optional<ExplorerInvariants::Broken> ExplorerInvariants::checkLeaving() {
    const std::vector<ui::test::AlertInfo> alerts = kit::alerts();
    for (const auto& alert : alerts) {
        if (alert.buttons.empty())
            return Broken{"alert", "the alert \"" + alert.title + "\" has no button to dismiss it"};
    }
    // An alert takes every touch until it is dismissed; a loading overlay
    // while a request is under way until it ends (the spinner check sees it ends).
    if (!alerts.empty() || (m_requestsInFlight && !kit::loadingOverlays().empty()))
        return std::nullopt;
    // A composer is left with `compose` and the camera with `camera`, as the phone's own screens offer.
    if (!kit::composerLines().empty() || photos::ImagePickerController::current())
        return std::nullopt;
    // The side menu's clear cover, left over the right of the screen, takes the first touch
    // there and goes: the screen's own controls under it answer the next.
    if (std::shared_ptr<ui::Window> window = kit::keyWindow();
        window && window->viewWithTag(HomeTabBarController::kCoverTag))
        return std::nullopt;
    // The innermost stack with a pushed screen on show.
    const std::vector<ui::ViewController*> chain = kit::visibleChain();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        auto* stack = dynamic_cast<ui::NavigationController*>(*it);
        if (stack == nullptr)
            continue;
        // A stack's root has nowhere to go back to, unless the stack was
        // presented over the app (the modal login): it must be closable.
        if (stack->viewControllers().size() < 2) {
            if (stack->presentingViewController() == nullptr || backControlShows())
                return std::nullopt;
            return Broken{"leave", "the presented screen " + kit::visibleScreenName() +
                                       " shows no control that closes it"};
        }
        auto* appStack = dynamic_cast<AppNavigationController*>(stack);
        if (appStack && appStack->panGestureRecognizer() && appStack->panGestureRecognizer()->isEnabled())
            return std::nullopt;
        if (backControlShows())
            return std::nullopt;
        return Broken{"leave", "the pushed screen " + kit::visibleScreenName() +
                                   " shows no way back (no back control, no drag-back)"};
    }
    return std::nullopt;
}

std::optional<ExplorerInvariants::Broken> ExplorerInvariants::checkTabBar() {
    // Checked on arrival at a root screen (back from a pushed one, another
    // tab): a screen may hide the bar under a panel of its own meanwhile, and
    // arrives with it hidden while such a panel, with its own way out, is still
    // open (the price picker a notification led away from): the bar would lie
    // over the panel's buttons. Otherwise a user finds no tab to go elsewhere.
    const std::shared_ptr<ui::ViewController> visible = kit::visibleScreen();
    const bool arrived = visible.get() != m_lastScreen;
    m_lastScreen = visible.get();
    if (!arrived)
        return std::nullopt;
    for (ui::ViewController* controller : kit::visibleChain()) {
        auto* tabs = dynamic_cast<AppTabBarController*>(controller);
        if (tabs == nullptr || !tabs->selectedViewController())
            continue;
        auto* stack = dynamic_cast<ui::NavigationController*>(tabs->selectedViewController().get());
        if (stack == nullptr || stack->viewControllers().size() != 1 ||
            stack->viewControllers().front() != visible || !kit::uncontrolledViews().empty())
            return std::nullopt;
        // A web page may ask for the whole screen (its own link leads back).
        const std::optional<kit::TabInfo> tab = kit::selectedTab();
        if (tab && tab->barHidden && kit::webPageLines().empty() && !backControlShows())
            return Broken{"tab-bar", "the root screen " + kit::visibleScreenName() + " of tab " +
                                         std::to_string(tab->index) + " shows without the tab bar"};
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<ExplorerInvariants::Broken> ExplorerInvariants::checkRows(const StepFacts& facts) {
    // The step's list requests: the app's own calls, not its pictures, its usage report, its
    // update check or the place it asks for the address of. A request fails the list it
    // reloads (the same query as the last one answered: a pull, a reload, the map's "more")
    // when it is refused, dropped, lost, held or timed out; a further page fails it also when
    // its answer is unreadable or empty.
    bool failed = false;
    bool succeeded = false;
    std::istringstream lines(facts.printed);
    for (std::string line; std::getline(lines, line);) {
        const std::optional<ScreenTextScan::Request> request = ScreenTextScan::request(line);
        if (!request)
            continue;
        const std::string& call = request->call;
        if (backgroundCall(call))
            continue;
        const std::string fields = sentFields(request->rest);
        const std::string query = queryWithoutPage(fields);
        const bool further = ScreenTextScan::asksFurtherPage(fields);
        const bool broke = ScreenTextScan::marksFailure(line);
        const auto last = m_lastQueries.find(call);
        if ((broke && last != m_lastQueries.end() && last->second == query) ||
            (further && (broke || ScreenTextScan::marksUnreadable(line))))
            failed = true;
        else if (!broke)
            succeeded = true;
        if (!broke && !ScreenTextScan::marksUnreadable(line))
            m_lastQueries[call] = query;
    }
    // A further page continues the list on show: it asks with the query of the last page 1 the list
    // took (after a failed sort, filter or tab the bar and the paging are put back with the rows).
    // A further page of another query appends hotels of another order (one hotel twice, others never).
    // The list takes a page 1 the service accepted, however it was answered (a rewritten or scripted
    // reply, one let go after a hold); a refused or unreadable one is a failed search.
    takeReleasedFirstPages();
    bool failedFirstPage = false;
    std::istringstream again(facts.printed);
    for (std::string line; std::getline(again, line);) {
        const std::optional<ScreenTextScan::Request> request = ScreenTextScan::request(line);
        if (!request || request->path != kSearchPath)
            continue;
        const std::string fields = sentFields(request->rest);
        const std::string query = queryWithoutPage(fields);
        std::size_t sequence = 0;
        const Search outcome = searchOutcome(line, fields, &sequence);
        // (Per list screen: the map's list and the city's ask with queries of their own. A list
        // covered by a pushed message's screen asks again when its failure's 重新加载 is pressed
        // over that screen: the search is that list's.)
        std::shared_ptr<ui::ViewController> screen = kit::visibleScreen();
        if (const std::shared_ptr<HotelListViewController> asking = m_alertListBefore.lock();
            asking && !std::dynamic_pointer_cast<HotelListViewController>(screen))
            screen = asking;
        auto& [list, first] = m_firstPageQueries[screen.get()];
        if (list.lock() != screen) {
            list = screen; // another screen where a gone one was
            first.clear();
        }
        if (!ScreenTextScan::asksFurtherPage(fields)) {
            // (One held at the service has not failed for the app yet, whatever its marks say next.)
            failedFirstPage =
                failedFirstPage || (outcome == Search::kFailed && line.find(" [held]") == std::string::npos);
            // The newest page 1 is the one the list waits for.
            std::erase_if(m_heldFirstPages,
                          [&](const HeldFirstPage& held) { return held.screen == screen.get(); });
            if (outcome == Search::kTaken)
                first = query;
            else if (outcome == Search::kHeld)
                m_heldFirstPages.push_back({sequence, query, screen.get()});
        } else if (!first.empty() && query != first) {
            return Broken{"rows", "a further page asked for \"" + query +
                                      "\" after the last page 1 answered \"" + first + "\""};
        }
    }
    // A sort, filter or tab that failed leaves the sort bar as it was, as well as the rows.
    if (failedFirstPage) {
        const std::pair<std::weak_ptr<ui::ViewController>, std::string> now = sortBarOnShow();
        const std::shared_ptr<ui::ViewController> before = m_sortBarBefore.first.lock();
        if (before && before == now.first.lock() && now.second != m_sortBarBefore.second)
            return Broken{"rows", "a search that failed left the sort bar at \"" + now.second +
                                      "\" (it was \"" + m_sortBarBefore.second + "\")"};
    }
    // With nothing in flight the app waits for no held page 1 any more (it timed out): its answer,
    // whenever it comes, is no list's.
    if (!facts.requestsInFlight)
        m_heldFirstPages.clear();
    // No hotel twice in one list.
    if (auto list = std::dynamic_pointer_cast<HotelListViewController>(kit::visibleScreen())) {
        std::set<std::string> seen;
        for (const auto& hotel : list->hotelListArray()) {
            const std::string id = hotel ? core::textOrEmpty(hotel->hotelId) : std::string();
            if (!id.empty() && !seen.insert(id).second)
                return Broken{"rows", "the hotel " + id + " shows twice in one list"};
        }
    }
    // Only a step that asks again for what is on show (a pull, a further page, a reload, the map's
    // "more", a wait that times a request out or a hold let go), and whose list requests all
    // failed: one that succeeded may replace the rows, another control may show another list.
    if (!failed || succeeded || !asksAgain(facts.line) || kit::visibleScreen().get() != m_screenBefore)
        return std::nullopt;
    if (std::shared_ptr<ui::TableView> before = m_listBefore.lock(); before && m_rowsBefore > 0) {
        // Hidden on the same screen (behind an empty label, say) is as good as gone.
        if (listOnShow() != before && before->window() && (before->isHidden() || before->alpha() <= 0.01))
            return Broken{"rows", "the list of " + std::to_string(m_rowsBefore) +
                                      " rows went out of sight after a failed request"};
        if (listOnShow() != before)
            return std::nullopt;
        const int rows = rowsOf(*before);
        if (rows < m_rowsBefore)
            return Broken{"rows", "the list showed " + std::to_string(m_rowsBefore) +
                                      " rows before a failed request and " + std::to_string(rows) +
                                      " after it"};
    }
    if (std::shared_ptr<map::MapView> map = m_mapBefore.lock(); map && m_pinsBefore > 0) {
        const int pins = static_cast<int>(map->annotations().size());
        if (pins < m_pinsBefore)
            return Broken{"rows", "the map showed " + std::to_string(m_pinsBefore) +
                                      " pins before a failed request and " + std::to_string(pins) +
                                      " after it"};
    }
    return std::nullopt;
}

std::optional<ExplorerInvariants::Broken> ExplorerInvariants::checkWayOut(const StepFacts& facts) {
    if (!m_leaving || facts.requestsInFlight || !kit::alerts().empty() || !kit::composerLines().empty())
        return std::nullopt;
    if (kit::visibleScreen().get() != m_screenBefore)
        return std::nullopt;
    // A call of the app's own answered in the step may have brought a page that the touch then
    // closed (a menu page whose call waited on the busy network): the user saw it come and go.
    std::istringstream lines(facts.printed);
    for (std::string line; std::getline(lines, line);) {
        const std::optional<ScreenTextScan::Request> request = ScreenTextScan::request(line);
        if (request && !backgroundCall(request->call))
            return std::nullopt;
    }
    std::vector<const void*> chain;
    for (ui::ViewController* controller : kit::visibleChain())
        chain.push_back(controller);
    // Anything else that changed (a panel closed, a mask gone) is a change a user sees.
    if (chain != m_chainBefore || kit::visibleTexts() != m_textsBefore || kit::dump() != m_dumpBefore)
        return std::nullopt;
    return Broken{"leave", "the step (" + facts.line + ") left " + kit::visibleScreenName() +
                               " as it was: no other screen, no alert, no request under way"};
}

std::optional<ExplorerInvariants::Broken> ExplorerInvariants::checkAlertRepeat(const StepFacts& facts) {
    // Dismissing an alert, with nothing of the service's faults in force, ends what raised it.
    const bool dismissed = !m_alertBefore.empty() && facts.line.rfind("press ", 0) == 0;
    const std::vector<ui::test::AlertInfo> alerts = kit::alerts();
    const std::string after =
        alerts.empty() ? std::string() : alerts.back().title + "\n" + alerts.back().message;
    if (!dismissed || facts.faultArmed || after != m_alertBefore) {
        if (dismissed || after != m_alertBefore)
            m_alertReturns = 0;
        return std::nullopt;
    }
    if (++m_alertReturns < 3)
        return std::nullopt;
    std::string shown = m_alertBefore;
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    return Broken{"alert", "the alert \"" + shown + "\" came back after " + std::to_string(m_alertReturns) +
                               " dismissals in a row with no fault of the service in force"};
}

std::optional<ExplorerInvariants::Broken> ExplorerInvariants::checkTexts() {
    // A web page shows what its server sends, whatever it is.
    std::vector<std::string> texts;
    if (kit::webPageLines().empty())
        texts = kit::visibleTexts();
    for (const auto& alert : kit::alerts()) {
        texts.push_back(alert.title);
        texts.push_back(alert.message);
    }
    // A mark alone may stand beside the amount's own text, wherever reading order puts it.
    const bool amountShown = std::any_of(
        texts.begin(), texts.end(), [](const std::string& text) { return ScreenTextScan::isAmount(text); });
    if (std::optional<Broken> broken = checkNumbers(texts))
        return broken;
    for (const std::string& text : texts) {
        if (const std::string why = badAmount(text, amountShown); !why.empty())
            return Broken{"text", why + ": \"" + text + "\""};
    }
    for (const std::string& text : texts) {
        if (contains(text, "(null)") || ScreenTextScan::readsNil(text))
            return Broken{"text", "the screen reads \"" + text + "\""};
        if (ScreenTextScan::looksLikeJson(text))
            return Broken{"text", "the screen shows a raw JSON text: \"" + text + "\""};
    }
    return std::nullopt;
}

std::optional<ExplorerInvariants::Broken>
ExplorerInvariants::checkNumbers(const std::vector<std::string>& texts) const {
    // A count or an amount below nothing: "-24个点评", "订单金额: -808", "费用约-20元", "-1" rooms
    // left. A user reads a price they cannot pay or a count that cannot be; the app shows such a
    // reply's number as left out ("" or "--"). Ranges and numbers with a dash inside ("￥150-300",
    // "0000-35827866", "5-11层") are no signs (ScreenTextScan::signAt keeps that rule).
    // The plan's currency code is a mark on the forms that book it; elsewhere a code of digits (a
    // rewritten reply's) would be found in any date or number.
    std::vector<std::string> codes;
    if (const std::string code = m_price.currencyCode(); !code.empty() && PriceInvariant::bookingFormOnShow())
        codes.push_back(code);
    const auto bareMark = [&codes](const std::string& text) {
        return text == "￥" || text == "¥" || std::find(codes.begin(), codes.end(), text) != codes.end();
    };
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& text = texts[i];
        if (ScreenTextScan::countsBelowNothing(text))
            return Broken{"text", "the screen counts less than nothing: \"" + text + "\""};
        if (const std::string number = ScreenTextScan::negativeCountOrAmount(text, codes); !number.empty())
            return Broken{"text", "a count or amount below nothing (" + number + "): \"" + text + "\""};
        // The amount beside its label or its bare mark, a text of its own in reading order.
        const bool afterLabel = i > 0 && ScreenTextScan::endsWithAmountLabel(texts[i - 1]);
        const bool besideMark =
            (i > 0 && bareMark(texts[i - 1])) || (i + 1 < texts.size() && bareMark(texts[i + 1]));
        if ((afterLabel || besideMark) && ScreenTextScan::signAt(text, text.find_first_not_of(' ')))
            return Broken{"text", "a negative amount beside its " +
                                      std::string(afterLabel ? "label" : "currency mark") + ": \"" + text +
                                      "\""};
    }
    // The detail's plan rows: the rooms left, and the price beside its mark or code (drawn apart).
    if (std::shared_ptr<ui::Window> window = kit::keyWindow(); window && kit::webPageLines().empty()) {
        for (const auto& cell : ui::test::findViews<DetailViewCell>(*window)) {
            if (ui::test::visibleRectOnScreen(*cell).isEmpty())
                continue;
            for (const std::string& shown :
                 std::array<std::string, 2>{cell->surplusLabel().text(), cell->priceLabel().text()}) {
                if (ScreenTextScan::signAt(shown, 0))
                    return Broken{"text", "a plan row shows a number below nothing: \"" + shown + "\""};
            }
        }
    }
    return std::nullopt;
}

std::optional<ExplorerInvariants::Broken> ExplorerInvariants::checkSecrets(const StepFacts& facts) {
    std::vector<std::string> logLines;
    {
        std::lock_guard guard(m_log->lock);
        logLines.swap(m_log->lines);
    }
    // A secure field prints masked: its text shows nowhere in the step's lines.
    for (const std::string& secret : m_secureSecrets) {
        if (contains(facts.printed, secret))
            return Broken{"secret", "the step's lines show what a secure field holds in clear"};
    }
    if (m_secrets.empty())
        return std::nullopt;
    // The screen shows what a plain field holds; what went out (requests, uploads) must not.
    std::istringstream printed(facts.printed);
    for (std::string line; std::getline(printed, line);) {
        // A further line of the screen's texts ("     | ...") or rows ("    | ...") is the screen's,
        // not a dump's.
        const bool dump =
            line.rfind("  ", 0) == 0 && line.rfind("     | ", 0) != 0 && line.rfind("    | ", 0) != 0;
        if (line.rfind("request", 0) != 0 && line.rfind("analytics", 0) != 0 && !dump)
            continue;
        for (const std::string& secret : m_secrets) {
            if (contains(line, secret))
                return Broken{"secret",
                              "the step's printed lines (its request dump) hold a typed secret in clear"};
        }
    }
    for (const std::string& line : logLines) {
        for (const std::string& secret : m_secrets) {
            if (contains(line, secret))
                return Broken{"secret", "a log line holds a typed secret in clear"};
        }
    }
    // Every file of the home (the phone's keychain holds secrets by design).
    std::error_code failure;
    const std::string home = core::FileSystem::home();
    for (auto it = std::filesystem::recursive_directory_iterator(home, failure);
         !failure && it != std::filesystem::recursive_directory_iterator(); it.increment(failure)) {
        if (!it->is_regular_file(failure) || contains(it->path().string(), "eychain"))
            continue;
        std::ifstream file(it->path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        for (const std::string& secret : m_secrets) {
            if (contains(bytes, secret))
                return Broken{"secret", "the home file " +
                                            std::filesystem::relative(it->path(), home, failure).string() +
                                            " holds a typed secret in clear"};
        }
    }
    return std::nullopt;
}

} // namespace lirvo::launcher

namespace lirvo::launcher {

bool ExplorerInvariants::lastLoginFailed() const {
    if (!m_requests)
        return true;
    const std::vector<booking::LoggedRequest> logins = m_requests("/v20/userLogin.php");
    if (logins.empty())
        return true;
    const booking::LoggedRequest& last = logins.back();
    if (last.status != 200 || !last.scriptMarks.empty())
        return true;
    return PriceInvariant::replyOf(last)["isok"].intValue() != 1;
}

std::optional<ExplorerInvariants::Broken> ExplorerInvariants::checkSession(const StepFacts& facts) {
    // Signed in means signed in as someone: a reply naming no member is a failed login.
    const MyLirvoObject::Snapshot user = MyLirvoObject::sharedMyLirvoObject()->snapshot();
    if (user.loginBool && user.userid.empty())
        return Broken{"session", "the app shows a member signed in whom no login reply named (no userid)"};
    // A signed-in member stays signed in until they log out or a login fails: a session dropped
    // otherwise (after a failed member call, say) sends the user to the login screen at the next
    // member's page, their booking's guarantee or their orders, for no reason they can see.
    // After a relaunch the start-up login of a kept member decides, once its outcome is known.
    bool login = false;
    std::istringstream lines(facts.printed);
    for (std::string line; std::getline(lines, line);) {
        const std::optional<ScreenTextScan::Request> request = ScreenTextScan::request(line);
        login = login || (request && (request->path == "/v20/userLogin.php" ||
                                      request->path == "/v20/userResetPassword.php"));
    }
    if (facts.line == "relaunch") {
        m_sessionPending = m_signedIn;
        m_loginTried = false;
    }
    m_loginTried = m_loginTried || login;
    const bool was = m_signedIn;
    m_signedIn = user.loginBool;
    if (m_sessionPending) {
        if (user.loginBool || m_logsOut) {
            m_sessionPending = false;
            return std::nullopt;
        }
        if (facts.requestsInFlight)
            return std::nullopt; // the start-up login's outcome is not known yet
        m_sessionPending = false;
        // No start-up login: the member chose not to be kept.
        if (!m_loginTried || lastLoginFailed())
            return std::nullopt;
        return Broken{"session",
                      "the member signed in before the relaunch, the start-up login succeeded, and "
                      "the app shows nobody signed in"};
    }
    if (!was || user.loginBool || m_logsOut || (login && lastLoginFailed()))
        return std::nullopt;
    return Broken{"session", "the member was signed in before the step and is signed out after it, with no "
                             "logout and no failed login"};
}

std::optional<ExplorerInvariants::Broken> ExplorerInvariants::checkSentOnce(const StepFacts& facts) {
    // The calls that change the service's state: one press, one call acted on. A press's call is
    // counted until its reply or failure has reached the app and then an alert, another screen, or
    // an answered read of what the call changes (the guests after a guest's add, change or delete,
    // the order after a cancel; the screen then shows the service's own state), or a text that
    // tells its outcome on the same screen (the code button's countdown) has followed. The
    // same call again before that (a retry, a second tap the screen let through, in this step or a
    // later one) books, cancels or posts twice where the user asked once: the user saw nothing
    // that told them what became of the first, and got two orders, or "已存在" for their guest.
    // A stay photo's upload sends one call for each picture the screen holds: two of the same
    // picture in one press are two calls asked for.
    struct Changing {
        const char* name;
        const char* readAgain; // the read that shows what it changed
        const char* told;      // a text on the same screen that tells its outcome
        bool perItem{false};   // one press sends one call per item, alike when the items are
    };
    static const Changing changing[] = {{"postBook", nullptr, nullptr},
                                        {"CancelOrder", "getOrderinfoById", nullptr},
                                        {"userAddCommonGuest", "userGetCommonGuest", nullptr},
                                        {"userModifyCommonGuest", "userGetCommonGuest", nullptr},
                                        {"userDelCommonGuest", "userGetCommonGuest", nullptr},
                                        {"feedBack", nullptr, nullptr},
                                        {"sendResetPasswordCode", nullptr, "秒后"},
                                        {"postUserComment", nullptr, nullptr},
                                        {"postUserImage", nullptr, nullptr, true},
                                        {"uploadImage", nullptr, nullptr},
                                        {"userRegister", nullptr, nullptr},
                                        {"userResetPassword", nullptr, nullptr}};
    const auto endpoint = [](const char* name) { return std::string("/v20/") + name + ".php"; };
    ++m_sentOnceSteps;
    // A relaunch ends what the app was waiting for: its user starts over.
    if (facts.line == "relaunch")
        m_pressed.clear();
    // What the screen showed before this step may have ended a press already answered.
    std::erase_if(m_pressed, [&](const Pressed& pressed) {
        return pressed.answered && (!m_alertBefore.empty() || m_screenBefore != pressed.screen);
    });
    std::istringstream lines(facts.printed);
    for (std::string line; std::getline(lines, line);) {
        const std::optional<ScreenTextScan::Request> sent = ScreenTextScan::request(line);
        if (!sent)
            continue;
        // A read of what an earlier press changed, answered, sent after that press's reply reached
        // the app: in a later step, or in the same one unless the stand-in held the press's call.
        // A read held at the service counts once it is let go while the app still waits for it.
        // A read in a later step than a press the stand-in still holds counts once the app has
        // given up on the press (its time-out): the screen then shows the service's state as it
        // was, and a press after it is the user's own, even if the held call is acted on later.
        for (Pressed& pressed : m_pressed) {
            if (!pressed.readAgain || sent->path != endpoint(pressed.readAgain))
                continue;
            if (!(pressed.answered || !pressed.held)) {
                pressed.readWhileHeld = pressed.readWhileHeld || (pressed.step < m_sentOnceSteps &&
                                                                  !ScreenTextScan::marksFailure(line));
                continue;
            }
            if (!ScreenTextScan::marksFailure(line)) {
                pressed.stateRead = true;
            } else if (const std::size_t held = line.find(" [held]"); held != std::string::npos) {
                std::string unheld = line;
                unheld.erase(held, std::string(" [held]").size());
                pressed.readHeld = pressed.readHeld || !ScreenTextScan::marksFailure(unheld);
            }
        }
        const auto* call = std::find_if(std::begin(changing), std::end(changing), [&](const auto& entry) {
            return sent->path == endpoint(entry.name);
        });
        if (call == std::end(changing) || contains(line, "[dropped]"))
            continue;
        std::string request = line.substr(std::string("request: ").size());
        // The same call, however the stand-in answered it.
        if (const std::size_t arrow = request.find(" -> "); arrow != std::string::npos)
            request.erase(arrow);
        while (request.back() == ']') {
            const std::size_t mark = request.rfind(" [");
            if (mark == std::string::npos)
                break;
            request.erase(mark);
        }
        if (std::any_of(m_pressed.begin(), m_pressed.end(), [&](const Pressed& pressed) {
                return pressed.request == request && !(call->perItem && pressed.step == m_sentOnceSteps);
            }))
            return Broken{"sent-once", "the service was asked twice for one press: " + request};
        m_pressed.push_back({request, m_screenBefore, false, call->readAgain, contains(line, "[held]"), false,
                             call->told, m_sentOnceSteps});
    }
    for (Pressed& pressed : m_pressed) {
        if (pressed.readHeld && m_inFlightBefore &&
            facts.line == "service release " + endpoint(pressed.readAgain))
            pressed.stateRead = true;
    }
    m_inFlightBefore = facts.requestsInFlight;
    // Every reply has reached the app once nothing is in flight, and a press's own once its step
    // ended unless the stand-in held it (a step ends only when nothing but held requests is in
    // flight: another call held elsewhere leaves this one answered); then an alert, another screen
    // or the changed state read again ends the press.
    const bool alert = !kit::alerts().empty();
    const void* screen = kit::visibleScreen().get();
    const std::vector<std::string> texts = kit::visibleTexts();
    std::erase_if(m_pressed, [&](Pressed& pressed) {
        pressed.answered = pressed.answered || !facts.requestsInFlight || !pressed.held;
        pressed.stateRead = pressed.stateRead || (pressed.readWhileHeld && pressed.answered);
        const bool told = pressed.told && screen == pressed.screen &&
                          std::any_of(texts.begin(), texts.end(),
                                      [&](const std::string& text) { return contains(text, pressed.told); });
        return pressed.answered && (alert || screen != pressed.screen || pressed.stateRead || told);
    });
    return std::nullopt;
}

} // namespace lirvo::launcher

namespace lirvo::launcher {

std::optional<ExplorerInvariants::Broken> ExplorerInvariants::checkBooking(const StepFacts& facts) {
    // The booking that goes out is the one the form showed when 提交订单 was pressed: its
    // dates and its number of rooms.
    std::optional<std::array<std::string, 4>> shownStay;
    std::string shownRooms;
    for (const std::string& text : m_textsBefore) {
        if (!shownStay)
            shownStay = ScreenTextScan::stay(text);
        if (shownRooms.empty())
            shownRooms = ScreenTextScan::rooms(text);
    }
    if (!shownStay)
        return std::nullopt;
    const auto field = [](const std::string& fields, const std::string& name) {
        const std::size_t at = fields.find(" " + name + "=") != std::string::npos
                                   ? fields.find(" " + name + "=") + 1
                                   : (fields.rfind(name + "=", 0) == 0 ? 0 : std::string::npos);
        if (at == std::string::npos)
            return std::string();
        const std::size_t start = at + name.size() + 1;
        return fields.substr(start, fields.find(' ', start) - start);
    };
    const auto monthDay = [](const std::string& date) {
        // yyyy-MM-dd as the form shows it: "5月1日".
        if (date.size() != 10)
            return date;
        return std::to_string(std::stoi(date.substr(5, 2))) + "月" +
               std::to_string(std::stoi(date.substr(8, 2))) + "日";
    };
    std::istringstream lines(facts.printed);
    for (std::string line; std::getline(lines, line);) {
        static const std::string booking = "request: POST /v20/postBook.php ";
        if (line.rfind(booking, 0) != 0)
            continue;
        const std::string fields = line.substr(booking.size());
        const std::string shownIn = (*shownStay)[0] + "月" + (*shownStay)[1] + "日";
        const std::string shownOut = (*shownStay)[2] + "月" + (*shownStay)[3] + "日";
        const std::string sentIn = monthDay(field(fields, "tm1"));
        const std::string sentOut = monthDay(field(fields, "tm2"));
        if (sentIn != shownIn || sentOut != shownOut)
            return Broken{"booking", "the form showed " + shownIn + " to " + shownOut +
                                         " and the booking sent " + sentIn + " to " + sentOut};
        if (!shownRooms.empty() && field(fields, "roomNum") != shownRooms)
            return Broken{"booking", "the form showed " + shownRooms +
                                         " rooms and the booking sent roomNum=" + field(fields, "roomNum")};
    }
    return std::nullopt;
}

} // namespace lirvo::launcher
