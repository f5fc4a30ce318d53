/*
 * Compares the rows of the frequent hotels screen with the hotels that the logged page replies
 * gave it. frequentPageOf sorts one logged request into a Page kind and hands out its hotels,
 * pagesTaken joins one member's pages into a single ordered list, and rowsDiffer holds the visible
 * rows against the entries at the same index, then the row count against the list's length. The
 * first difference comes back as a sentence; an empty result means agreement or nothing that could
 * be judged. Without a request source set beforehand nothing is compared.
 */
#include "explorer/FrequentHotelRowsInvariant.h"

#include "explorer/HotelRowReading.h"
#include "explorer/ListStateInvariant.h"
#include "explorer/OutcomeInvariant.h"
#include "explorer/WirePaths.h"
#include "launcher/KitDriver.h"
#include "search/HotelListViewCell.h"
#include "service/MyLirvoObject.h"
#include "ui/TableView.h"
#include "user/MyChangZhuHotelViewController.h"

#include <algorithm>

namespace lirvo::explorer {

namespace kit = launcher::kit;

namespace {

// What a page of the frequent hotels gave the list, as this check reads it.
enum class Page {
    kAppended, // its hotels follow the rows before
    kNothing,  // failed, refused, past the last page, or no list: the rows stay
    kUntold,   // the check cannot tell: what it gave, or when it came
    kPending,  // no answer yet
};

// Matches the start of a mark only, so a mark that carries more text after the word still counts.
bool pageMarked(const booking::LoggedRequest& request, const char* word) {
    return std::any_of(request.scriptMarks.begin(), request.scriptMarks.end(),
                       [word](const std::string& mark) { return mark.rfind(word, 0) == 0; });
}

Page frequentPageOf(const booking::LoggedRequest& request, std::vector<nlohmann::json>* hotels) {
    // Comes before the status tests: even an answered page is untold here, because its place among
    // the other pages is not certain.
    if (pageMarked(request, "held") || pageMarked(request, "delayed"))
        return Page::kUntold;
    // Status 0 alone means the answer is still due; status 0 with a script mark counts as a
    // request that ended without a reply.
    if (request.status == 0)
        return request.scriptMarks.empty() ? Page::kPending : Page::kNothing;
    if (request.status != 200)
        return Page::kNothing;
    const std::optional<nlohmann::json> reply = ListStateInvariant::replyObject(request);
    if (!reply)
        return Page::kNothing;
    const std::optional<long long> isok = OutcomeInvariant::isokOf(request.replyBody);
    if (!isok)
        return Page::kUntold;
    if (*isok != 1)
        return Page::kNothing;
    if (!reply->contains("result") || !(*reply)["result"].is_object())
        return Page::kUntold;
    const nlohmann::json& result = (*reply)["result"];
    // A missing or null "hotels" adds no rows, while one of another type is untold, since its
    // effect on the list cannot be derived here.
    if (!result.contains("hotels") || result["hotels"].is_null())
        return Page::kNothing;
    if (!result["hotels"].is_array())
        return Page::kUntold;
    const auto whole = [&result](const char* key) {
        return result.contains(key) ? OutcomeInvariant::wholeNumberOf(result[key]) : std::nullopt;
    };
    // Page 4 of 3 with a total of 45 adds nothing. Page 1 of 0 with a total of 0 still reads as
    // appended, so an empty list is judged as one of zero rows instead of being skipped.
    const std::optional<long long> page = whole("curpage");
    const std::optional<long long> pages = whole("pages");
    const std::optional<long long> total = whole("total");
    if (!page || !pages || !total)
        return Page::kUntold;
    // One hotel without a readable id makes the whole page untold, as skipping it would shift the
    // entries behind it.
    for (const nlohmann::json& hotel : result["hotels"]) {
        if (!HotelRowReading::idOf(hotel))
            return Page::kUntold;
    }
    // Past the last page nothing follows, unless the list is empty.
    if (*page > *pages && *total != 0)
        return Page::kNothing;
    *hotels = result["hotels"].get<std::vector<nlohmann::json>>();
    // The output is filled on this path only, so the caller can insert it for a page that gave
    // nothing too.
    return Page::kAppended;
}

} // namespace

// No value means there is no opening page to start from; a value with `whole` false means the
// entries are a reliable beginning but the total is unknown.
std::optional<FrequentHotelRowsInvariant::Taken>
FrequentHotelRowsInvariant::pagesTaken(const Requests& requests, const std::string& userid) {
    if (!requests || userid.empty())
        return std::nullopt;
    std::vector<booking::LoggedRequest> pages = requests(WirePaths::kFrequentHotels);
    std::erase_if(pages,
                  [&userid](const booking::LoggedRequest& page) { return page.param("userid") != userid; });
    // Both the search for the opening page and the walk after it depend on request order.
    std::sort(pages.begin(), pages.end(),
              [](const auto& a, const auto& b) { return a.sequence < b.sequence; });
    // The list opens with the newest first page (the user centre asks for it, and the list covers it).
    const auto first = std::find_if(pages.rbegin(), pages.rend(), [](const booking::LoggedRequest& page) {
        return page.param("page") == "1";
    });
    if (first == pages.rend())
        return std::nullopt;
    Taken taken;
    // base() of a reverse iterator points one past the element found, so prev() steps back onto
    // it. With pages 1, 2, 1, 2 logged, the walk starts at the third request and the earlier two
    // do not count.
    for (auto page = std::prev(first.base()); page != pages.end(); ++page) {
        std::vector<nlohmann::json> hotels;
        const Page read = frequentPageOf(*page, &hotels);
        if (page->param("page") == "1" && read != Page::kAppended)
            return std::nullopt; // not the answer the list opened with
        // Entries of later pages would have no certain index once one page is unknown, so the walk
        // ends here and keeps what came before.
        if (read == Page::kUntold || read == Page::kPending) {
            taken.whole = false;
            break;
        }
        taken.entries.insert(taken.entries.end(), hotels.begin(), hotels.end());
    }
    return taken;
}

std::optional<std::string> FrequentHotelRowsInvariant::rowsDiffer(MyChangZhuHotelViewController& screen,
                                                                  const Requests& requests, bool busy) {
    if (!screen.isViewLoaded() || !screen.table_view() || !MyLirvoObject::sharedMyLirvoObject()->loginBool())
        return std::nullopt;
    const std::optional<Taken> taken =
        pagesTaken(requests, MyLirvoObject::sharedMyLirvoObject()->snapshot().userid);
    if (!taken)
        return std::nullopt;
    // Pages of 20 and 5 hotels make 25 entries, so row index 22 is held against the third hotel of
    // the second page.
    ui::TableView& table = *screen.table_view();
    const int count = table.numberOfSections() > 0 ? table.numberOfRowsInSection(0) : 0;
    for (const ui::IndexPath& path : table.indexPathsForVisibleRows()) {
        const auto cell = std::dynamic_pointer_cast<HotelListViewCell>(table.cellForRowAtIndexPath(path));
        if (!cell || path.row < 0 || path.row >= count)
            continue;
        const auto row = static_cast<std::size_t>(path.row);
        if (row >= taken->entries.size())
            continue; // judged by the count below
        const HotelRowReading::Shown shown = HotelRowReading::of(*cell);
        if (const std::optional<std::string> differs =
                HotelRowReading::differs(shown, taken->entries[row], HotelRowReading::Small::kLeftOut))
            return "the frequent hotels' row " + std::to_string(row + 1) + " (" +
                   HotelRowReading::describe(shown) + ") shows " + *differs;
    }
    // The count is compared only when the entries are complete and nothing is in flight; it
    // catches both missing and surplus rows, which the loop above passes over.
    if (taken->whole && !busy && static_cast<std::size_t>(count) != taken->entries.size())
        return "the frequent hotels show " + std::to_string(count) + " rows; the pages the list took give " +
               std::to_string(taken->entries.size());
    return std::nullopt;
}

std::optional<std::string> FrequentHotelRowsInvariant::afterStep(bool busy) {
    const auto screen = std::dynamic_pointer_cast<MyChangZhuHotelViewController>(kit::visibleScreen());
    if (!screen)
        return std::nullopt;
    return rowsDiffer(*screen, m_requests, busy);
}

} // namespace lirvo::explorer
