/*
 * Checks the keyword picker's visible rows against the category replies in the request log.
 * `afterStep` does nothing unless the picker is the visible screen and `setRequests` has supplied
 * a log reader; it then passes the logged requests, with `replyOf` as the filter, through
 * `m_replies` and hands the resulting replies to `rowsDiffer`. That compares each visible label
 * with the entry at the same place in every reply until one agrees, and returns a message for the
 * first row that none supports.
 */
#include "explorer/KeywordPickerRowsInvariant.h"

#include "explorer/FilterPickerRowsInvariant.h"
#include "explorer/HotelRowReading.h"
#include "explorer/ListStateInvariant.h"
#include "explorer/WirePaths.h"
#include "launcher/KitDriver.h"
#include "search/LactionAndHotelNameViewController.h"
#include "ui/Label.h"
#include "ui/TableView.h"

namespace lirvo::explorer {

namespace kit = launcher::kit;

namespace {

// The entries' names of the category at `index` among the named ones of a mode, in order (none for a
// name that is no text); none when the reply has no such category.
std::optional<std::vector<std::optional<std::string>>> entriesOf(const nlohmann::json& result,
                                                                 const char* mode, int index) {
    // `contains` has to come first: `operator[]` on a const json object is undefined for a missing
    // key.
    if (!result.contains(mode) || !result[mode].is_array() || index < 0)
        return std::nullopt;
    int at = 0;
    for (const nlohmann::json& category : result[mode]) {
        if (!category.is_object() || !category.contains("name") || !category["name"].is_string())
            continue;
        // `at` advances only for named categories. With an unnamed one, then A, then B, index 1
        // passes A at 0 and stops at B.
        if (at++ != index)
            continue;
        std::vector<std::optional<std::string>> names;
        // A category without a list yields an empty vector, which the caller treats like a missing
        // category: no row is compared with it.
        if (category.contains("list") && category["list"].is_array())
            for (const nlohmann::json& entry : category["list"])
                names.push_back(HotelRowReading::textOf(entry, "name"));
        return names;
    }
    return std::nullopt;
}

} // namespace

std::optional<nlohmann::json> KeywordPickerRowsInvariant::replyOf(const booking::LoggedRequest& request) {
    const std::optional<nlohmann::json> accepted = ListStateInvariant::acceptedResult(request);
    if (!accepted || !accepted->is_object())
        return std::nullopt;
    return *accepted;
}

std::optional<std::string>
KeywordPickerRowsInvariant::rowsDiffer(LactionAndHotelNameViewController& picker,
                                       const std::vector<nlohmann::json>& replies) {
    const std::shared_ptr<ui::TableView>& table = picker.right_table_view();
    if (!picker.isViewLoaded() || !table || table->isHidden())
        return std::nullopt;
    const char* mode = LactionAndHotelNameViewController::kModeKeys[picker.operationLevel0() != 0 ? 1 : 0];
    for (const ui::IndexPath& path : table->indexPathsForVisibleRows()) {
        const std::shared_ptr<ui::TableViewCell> cell = table->cellForRowAtIndexPath(path);
        // A negative row must stop here, since the cast to `std::size_t` below would make it a
        // huge index.
        if (!cell || path.row < 0)
            continue;
        const auto label = std::dynamic_pointer_cast<ui::Label>(
            cell->contentView().viewWithTag(LactionAndHotelNameViewController::kNameLabelTag));
        if (!label)
            continue;
        const auto row = static_cast<std::size_t>(path.row);
        std::optional<std::string> given;
        bool matched = false;
        for (const nlohmann::json& result : replies) {
            const auto names = entriesOf(result, mode, picker.operationLevel1());
            // A reply too short for this row, or lacking the category, counts neither for nor
            // against it.
            if (!names || row >= names->size())
                continue;
            const std::optional<std::string>& name = (*names)[row];
            // An entry whose name is no text cannot be compared, so it accepts whatever the row
            // shows.
            matched = !name || FilterPickerRowsInvariant::showsName(label->text(), *name);
            if (matched)
                break;
            // Keeps the first name offered for the message: if replies give X then Y and the row
            // matches neither, X is reported.
            given = given ? given : name;
        }
        // `given` stays empty when no reply reaches this row, so the row passes, as all rows do
        // with no replies. The message counts rows from 1.
        if (!matched && given)
            return "the keyword picker's row " + std::to_string(row + 1) + " names " +
                   HotelRowReading::quoted(label->text()) + " where the reply gives " +
                   HotelRowReading::quoted(*given);
    }
    return std::nullopt;
}

std::optional<std::string> KeywordPickerRowsInvariant::afterStep() {
    const auto picker = std::dynamic_pointer_cast<LactionAndHotelNameViewController>(kit::visibleScreen());
    if (!picker || !m_requests)
        return std::nullopt;
    const std::vector<nlohmann::json>& replies =
        m_replies.take(m_requests(WirePaths::kKeywordCategories), replyOf);
    return rowsDiffer(*picker, replies);
}

} // namespace lirvo::explorer
