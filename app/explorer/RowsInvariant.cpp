#include "explorer/RowsInvariant.h"
#include "explorer/PriceInvariant.h"
#include "explorer/ScreenTextScan.h"

#include "core/ValueText.h"
#include "explorer/WirePaths.h"
#include "launcher/KitDriver.h"
#include "launcher/MapPage.h"
#include "map/MapView.h"
#include "search/HotelListViewController.h"
#include "search/MyTabBarView.h"
#include "service/HotelItem.h"
#include "ui/Button.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "uitest/Reach.h"
#include "uitest/ViewTree.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace lirvo::explorer {

namespace kit = launcher::kit;
namespace mapPage = launcher::mapPage;

namespace {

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

// A step that asks again for the list on show rather than for another list.
bool asksAgain(const std::string& line) {
    for (const char* verb : {"pull", "scroll-to-end", "wait", "service release"}) {
        if (line.rfind(verb, 0) == 0)
            return true;
    }
    for (const char* word : {"重新加载", "刷新", "更多", "mapMore", "getMore", "efresh", "eload"}) {
        if (line.find(word) != std::string::npos)
            return true;
    }
    return false;
}

// A request line's fields without what the stand-in did to it (its mark, its answer).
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

// What became of a logged hotel search. A list takes the answer as its own when the service accepted
// it as it left the stand-in (after any rewrite or scripted reply): "isok" 1 and a result object. A
// refused or unreadable answer, an error status, a dropped or lost one fails it; a held one waits.
RowsInvariant::Search outcomeOf(const booking::LoggedRequest& logged) {
    const auto marked = [&logged](const char* word) {
        return std::any_of(logged.scriptMarks.begin(), logged.scriptMarks.end(),
                           [word](const std::string& mark) { return mark.rfind(word, 0) == 0; });
    };
    if (marked("failed") || marked("dropped") || marked("answer lost"))
        return RowsInvariant::Search::kFailed;
    if (logged.status == 0)
        return marked("held") ? RowsInvariant::Search::kHeld : RowsInvariant::Search::kFailed;
    const core::Value reply = PriceInvariant::replyOf(logged);
    const bool accepted = logged.status == 200 && !reply["isok"].isNull() &&
                          reply["isok"].integerValue() == 1 && reply["result"].isDictionary();
    return accepted ? RowsInvariant::Search::kTaken : RowsInvariant::Search::kFailed;
}

} // namespace

RowsInvariant::Search RowsInvariant::searchOutcome(const std::string& line, const std::string& fields,
                                                   std::size_t* sequence) {
    // The logged request the line stands for: the next one of the search with its fields (the
    // lines print in the order the stand-in logged them).
    if (m_requests) {
        for (const booking::LoggedRequest& logged : m_requests(WirePaths::kSearch)) {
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

void RowsInvariant::takeReleasedFirstPages() {
    if (m_heldFirstPages.empty() || !m_requests)
        return;
    const std::vector<booking::LoggedRequest> searches = m_requests(WirePaths::kSearch);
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

std::pair<std::weak_ptr<ui::ViewController>, std::string> RowsInvariant::sortBarOnShow() {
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

void RowsInvariant::beforeStep() {
    m_sortBarBefore = sortBarOnShow();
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
}

std::optional<BrokenInvariant> RowsInvariant::afterStep(const StepFacts& facts, const ScreenBefore& before) {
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
        if (ScreenTextScan::backgroundCall(call))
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
        if (!request || request->path != WirePaths::kSearch)
            continue;
        const std::string fields = sentFields(request->rest);
        const std::string query = queryWithoutPage(fields);
        std::size_t sequence = 0;
        const Search outcome = searchOutcome(line, fields, &sequence);
        // (Per list screen: the map's list and the city's ask with queries of their own. A list
        // covered by a pushed message's screen asks again when its failure's 重新加载 is pressed
        // over that screen: the search is that list's.)
        std::shared_ptr<ui::ViewController> screen = kit::visibleScreen();
        if (const std::shared_ptr<HotelListViewController> asking = before.alertList.lock();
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
            return BrokenInvariant{"rows", "a further page asked for \"" + query +
                                               "\" after the last page 1 answered \"" + first + "\""};
        }
    }
    // A sort, filter or tab that failed leaves the sort bar as it was, as well as the rows.
    if (failedFirstPage) {
        const std::pair<std::weak_ptr<ui::ViewController>, std::string> now = sortBarOnShow();
        const std::shared_ptr<ui::ViewController> before = m_sortBarBefore.first.lock();
        if (before && before == now.first.lock() && now.second != m_sortBarBefore.second)
            return BrokenInvariant{"rows", "a search that failed left the sort bar at \"" + now.second +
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
                return BrokenInvariant{"rows", "the hotel " + id + " shows twice in one list"};
        }
    }
    // Only a step that asks again for what is on show (a pull, a further page, a reload, the map's
    // "more", a wait that times a request out or a hold let go), and whose list requests all
    // failed: one that succeeded may replace the rows, another control may show another list.
    if (!failed || succeeded || !asksAgain(facts.line) || kit::visibleScreen().get() != before.screen)
        return std::nullopt;
    if (std::shared_ptr<ui::TableView> before = m_listBefore.lock(); before && m_rowsBefore > 0) {
        // Hidden on the same screen (behind an empty label, say) is as good as gone.
        if (listOnShow() != before && before->window() && (before->isHidden() || before->alpha() <= 0.01))
            return BrokenInvariant{"rows", "the list of " + std::to_string(m_rowsBefore) +
                                               " rows went out of sight after a failed request"};
        if (listOnShow() != before)
            return std::nullopt;
        const int rows = rowsOf(*before);
        if (rows < m_rowsBefore)
            return BrokenInvariant{"rows", "the list showed " + std::to_string(m_rowsBefore) +
                                               " rows before a failed request and " + std::to_string(rows) +
                                               " after it"};
    }
    if (std::shared_ptr<map::MapView> map = m_mapBefore.lock(); map && m_pinsBefore > 0) {
        const int pins = static_cast<int>(map->annotations().size());
        if (pins < m_pinsBefore)
            return BrokenInvariant{"rows", "the map showed " + std::to_string(m_pinsBefore) +
                                               " pins before a failed request and " + std::to_string(pins) +
                                               " after it"};
    }
    return std::nullopt;
}

} // namespace lirvo::explorer
