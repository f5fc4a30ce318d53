#pragma once

#include "explorer/BrokenInvariant.h"
#include "explorer/ScreenBefore.h"
#include "explorer/StepFacts.h"

#include "booking/LoggedRequest.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ui {
class TableView;
class ViewController;
} // namespace ui
namespace map {
class MapView;
}

namespace lirvo::explorer {

// The rows of a list, and the hotels of its further pages:
// - a step that asks again for the list on show (a pull, a further page, a reload, the map's
//   "more", a wait that times a request out or a hold let go) and whose list requests all failed
//   leaves its rows and the map's pins as they were, in sight;
// - a further page continues the list on show: it asks with the query of the last page 1 the list
//   took (a further page of another query appends hotels of another order: one hotel twice, others
//   never), and a sort, filter or tab that failed leaves the sort bar as it was, as well as the rows;
// - no hotel shows twice in one list.
// Whether the list took a page 1 of the hotel search is read from the booking stand-in's log, as
// its answer left.
class RowsInvariant final {
public:
    using Requests = std::function<std::vector<booking::LoggedRequest>(const std::string& path)>;
    void setRequests(Requests requests) { m_requests = std::move(requests); }

    // What became of a request of the hotel search: the list took it as its own, it failed, or it
    // waits at the service, held, for an answer still to come.
    enum class Search { kTaken, kFailed, kHeld };

    // Before a step: the sort bar, the rows of the list on show (a further page may follow), the
    // pins of the map on show.
    void beforeStep();
    // After a step: why the lists on show broke the rule, if so.
    std::optional<BrokenInvariant> afterStep(const StepFacts& facts, const ScreenBefore& before);

private:
    // What became of a request of the hotel search (its line as printed, its fields).
    Search searchOutcome(const std::string& line, const std::string& fields, std::size_t* sequence);
    // Held page 1s whose answer came meanwhile (a release): a list takes the newest it asked for.
    void takeReleasedFirstPages();
    // The hotel list on show and its sort bar (each button's tag, the selected ones in brackets).
    static std::pair<std::weak_ptr<ui::ViewController>, std::string> sortBarOnShow();

    Requests m_requests;
    // The front-most list on show and how many rows it holds; the map on show and its pins.
    std::weak_ptr<ui::TableView> m_listBefore;
    int m_rowsBefore{-1};
    std::weak_ptr<map::MapView> m_mapBefore;
    int m_pinsBefore{-1};
    std::pair<std::weak_ptr<ui::ViewController>, std::string> m_sortBarBefore;
    // The last query each list call answered ("GET /v20/search.php" -> its fields but the page).
    std::map<std::string, std::string> m_lastQueries;
    // The query of the last page 1 of the hotel search that was answered (its page left out), by
    // the screen on show when it was (compared only, never followed).
    std::map<const void*, std::pair<std::weak_ptr<ui::ViewController>, std::string>> m_firstPageQueries;
    // The page 1s of the hotel search held at the service, by the log's sequence, with their query and
    // the screen that asked; and the log's sequence of the last search matched to a printed line.
    struct HeldFirstPage {
        std::size_t sequence{0};
        std::string query;
        const void* screen{nullptr};
    };
    std::vector<HeldFirstPage> m_heldFirstPages;
    std::size_t m_searchesSeen{0};
};

} // namespace lirvo::explorer
