/*
 * Compares the rows of the visible hotel list, and the pins of its map, with the hotels that
 * accepted search replies gave. afterStep fetches the replies once and passes them to rowsDiffer
 * and then to pinsDiffer. Both go from a row index to the list's record, from the record to its
 * hotel id, and from the id to the reply entries naming it. One agreeing entry clears a row or
 * pin; without one, the first difference found becomes the report. Reading and comparing a row's
 * fields is left to HotelRowReading.
 */
#include "explorer/HotelListRowsInvariant.h"

#include "core/ValueText.h"
#include "explorer/HotelRowReading.h"
#include "explorer/ListStateInvariant.h"
#include "explorer/WirePaths.h"
#include "launcher/KitDriver.h"
#include "map/MapView.h"
#include "search/HotelListViewCell.h"
#include "search/HotelListViewController.h"
#include "search/MyMKAnnotation.h"
#include "service/HotelItem.h"
#include "ui/TableView.h"

namespace lirvo::explorer {

namespace kit = launcher::kit;

std::optional<HotelListRowsInvariant::Reply>
HotelListRowsInvariant::replyOf(const booking::LoggedRequest& request) {
    const std::optional<nlohmann::json> accepted = ListStateInvariant::acceptedResult(request);
    if (!accepted || !accepted->is_object())
        return std::nullopt;
    const nlohmann::json& result = *accepted;
    if (!result.contains("hotels") || !result["hotels"].is_array())
        return std::nullopt;
    Reply read;
    // A request without a page counts as page 1. A single entry without an id clears the flag for
    // the whole reply, whose hotels are then matched by id at any place.
    read.firstPage = request.param("page") == "1" || !request.has("page");
    for (const nlohmann::json& hotel : result["hotels"]) {
        read.firstPage = read.firstPage && HotelRowReading::idOf(hotel).has_value();
        // Entries without an id are stored too, so that an index in hotels remains the entry's
        // place in the reply.
        read.hotels.push_back(hotel);
    }
    return read;
}

std::optional<std::string> HotelListRowsInvariant::rowsDiffer(HotelListViewController& list,
                                                              const std::vector<Reply>& replies) {
    const std::shared_ptr<ui::TableView>& table = list.tableview_();
    if (!list.isViewLoaded() || !table || table->isHidden())
        return std::nullopt;
    const auto& records = list.hotelListArray();
    for (const ui::IndexPath& path : table->indexPathsForVisibleRows()) {
        const auto row = static_cast<std::size_t>(path.row);
        if (path.row < 0 || row >= records.size() || !records[row])
            continue;
        const auto cell = std::dynamic_pointer_cast<HotelListViewCell>(table->cellForRowAtIndexPath(path));
        if (!cell)
            continue;
        const std::string id = core::textOrEmpty(records[row]->hotelId);
        const HotelRowReading::Shown shown = HotelRowReading::of(*cell);
        std::optional<std::string> difference;
        std::optional<std::size_t> placed;
        bool matched = false;
        for (const Reply& reply : replies) {
            for (std::size_t at = 0; at < reply.hotels.size() && !matched; ++at) {
                // idOf returns an optional, and one without a value equals no string, so an entry
                // naming no hotel is passed over here.
                if (HotelRowReading::idOf(reply.hotels[at]) != id)
                    continue;
                // On a first page the place must agree as well: a hotel at index 2 cannot vouch
                // for row index 0. Its place is noted, and if nothing else settles the row, the
                // report sets row 1 against row 3.
                if (reply.firstPage && at != row) {
                    placed = at;
                    continue;
                }
                const std::optional<std::string> differs =
                    HotelRowReading::differs(shown, reply.hotels[at], HotelRowReading::Small::kAsIs);
                matched = !differs;
                if (differs && !difference)
                    difference = differs;
            }
        }
        if (matched)
            continue;
        // A differing field is reported in preference to a wrong place. If no reply names the
        // hotel, neither variable is set and the row passes without a report.
        if (difference)
            return "the hotel list's row " + std::to_string(row + 1) + " (" +
                   HotelRowReading::describe(shown) + ") shows " + *difference;
        if (placed)
            return "the hotel list shows the hotel " + id + " (" + HotelRowReading::describe(shown) +
                   ") at row " + std::to_string(row + 1) + "; the first pages naming it give it at row " +
                   std::to_string(*placed + 1);
    }
    return std::nullopt;
}

std::optional<std::string> HotelListRowsInvariant::pinsDiffer(HotelListViewController& list,
                                                              const std::vector<Reply>& replies) {
    if (!list.isViewLoaded() || !list.mapView() || !list.addMapView() || !list.selButton())
        return std::nullopt;
    const auto& records = list.hotelListArray();
    for (const auto& annotation : list.mapView()->annotations()) {
        const auto pin = std::dynamic_pointer_cast<MyMKAnnotation>(annotation);
        if (!pin || pin->handle_mb() != 1 || pin->index() < 0)
            continue;
        const auto row = static_cast<std::size_t>(pin->index());
        if (row >= records.size() || !records[row])
            continue;
        const std::string id = core::textOrEmpty(records[row]->hotelId);
        std::optional<std::string> difference;
        bool matched = false;
        // Unlike the rows, pins are not held to a place in the reply: an entry of any page that
        // names the hotel can match.
        for (const Reply& reply : replies) {
            for (const nlohmann::json& hotel : reply.hotels) {
                if (matched || HotelRowReading::idOf(hotel) != id)
                    continue;
                std::optional<std::string> differs;
                for (const auto& [key, shown, field] : {std::tuple{"hotelname", pin->title(), "title"},
                                                        std::tuple{"address", pin->subtitle(), "subtitle"}}) {
                    const std::optional<std::string> given = HotelRowReading::textOf(hotel, key);
                    // A pin without a title or subtitle is compared as if it showed an empty text,
                    // so it agrees with a reply giving "". The title comes first, and its
                    // difference is kept over the subtitle's.
                    if (!differs && given && shown.value_or("") != *given)
                        differs = "the " + std::string(field) + " " +
                                  HotelRowReading::quoted(shown.value_or("")) + " where the reply gives " +
                                  HotelRowReading::quoted(*given);
                }
                matched = !differs;
                if (differs && !difference)
                    difference = differs;
            }
        }
        if (!matched && difference)
            return "the hotel list's map pin of row " + std::to_string(row + 1) + " shows " + *difference;
    }
    return std::nullopt;
}

std::optional<std::string> HotelListRowsInvariant::afterStep() {
    const auto list = std::dynamic_pointer_cast<HotelListViewController>(kit::visibleScreen());
    if (!list || !m_requests)
        return std::nullopt;
    const std::vector<Reply>& replies = m_replies.take(m_requests(WirePaths::kSearch), replyOf);
    // The pins are looked at once the rows raise no objection, so a step yields one report at
    // most.
    if (std::optional<std::string> broken = rowsDiffer(*list, replies))
        return broken;
    return pinsDiffer(*list, replies);
}

} // namespace lirvo::explorer
