/*
 * Compares the visible rows of the area and brand pickers with the entries the service's replies
 * gave for the kind on show. afterStep finds which picker is in front, gathers the replies for its
 * request path through replyOf, and passes them to areasDiffer or brandsDiffer. These look up the
 * selected kind's key and leave the row-by-row comparison to pickerRowsDiffer. Whatever cannot be
 * read, be it a cell, a label, a reply or a name, is passed over and not reported.
 */
#include "explorer/FilterPickerRowsInvariant.h"

#include "core/ValueText.h"
#include "explorer/HotelRowReading.h"
#include "explorer/ListStateInvariant.h"
#include "explorer/WirePaths.h"
#include "launcher/KitDriver.h"
#include "search/DiBiaoShangQuanViewController.h"
#include "search/JiuDianPinPaiViewController.h"
#include "storage/SiftObject.h"
#include "ui/Label.h"
#include "ui/TableView.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace lirvo::explorer {

namespace kit = launcher::kit;

namespace {

// Why a row of `table` (its name in the label tagged `labelTag`) names no entry of the replies for
// `kind` at its place, if one does not.
std::optional<std::string> pickerRowsDiffer(const char* picker, ui::TableView& table, int labelTag,
                                            const std::string& kind,
                                            const std::vector<FilterPickerRowsInvariant::Reply>& replies) {
    for (const ui::IndexPath& path : table.indexPathsForVisibleRows()) {
        const std::shared_ptr<ui::TableViewCell> cell = table.cellForRowAtIndexPath(path);
        if (!cell || path.row < 0)
            continue;
        const auto label = std::dynamic_pointer_cast<ui::Label>(cell->contentView().viewWithTag(labelTag));
        if (!label)
            continue;
        const auto row = static_cast<std::size_t>(path.row);
        std::optional<std::string> given;
        bool matched = false;
        for (const FilterPickerRowsInvariant::Reply& reply : replies) {
            // A reply for another kind, or one too short to reach this row, says nothing about it.
            // With two names in a reply, the third row (row 2) is skipped here.
            if (reply.kind != kind || row >= reply.names.size())
                continue;
            const std::optional<std::string>& name = reply.names[row];
            // An entry whose name could not be read counts as a match, since there is nothing to
            // hold the label against. One agreeing reply is enough, even if others of the same
            // kind differ.
            matched = !name || FilterPickerRowsInvariant::showsName(label->text(), *name);
            if (matched)
                break;
            // Keeps the first name that failed to match, for the message.
            given = given ? given : name;
        }
        // When no reply reaches the row, given stays empty and the row is not reported.
        if (!matched && given)
            return "the " + std::string(picker) + " picker's row " + std::to_string(row + 1) + " names " +
                   HotelRowReading::quoted(label->text()) + " where the reply gives " +
                   HotelRowReading::quoted(*given);
    }
    return std::nullopt;
}

// The key of the kind at `index` of a picker's kinds ("" past them).
std::string kindKey(const core::Value& kinds, int index) {
    // The index comes from state kept outside the picker, so it may not fit the array. The empty
    // key returned then makes the callers skip the check.
    if (!kinds.isArray() || index < 0 || static_cast<std::size_t>(index) >= kinds.size())
        return {};
    return core::textOrEmpty(kinds.at(static_cast<std::size_t>(index))["key"]);
}

} // namespace

std::optional<FilterPickerRowsInvariant::Reply>
FilterPickerRowsInvariant::replyOf(const booking::LoggedRequest& request) {
    const std::optional<nlohmann::json> accepted = ListStateInvariant::acceptedResult(request);
    if (!accepted || !accepted->is_array())
        return std::nullopt;
    Reply read;
    // The kind is taken from the request, not the reply, and is what pickerRowsDiffer later
    // matches against the picker's key.
    read.kind = request.param("type");
    // Entries that are not objects take no place, so the names after them move up by one. An
    // object without a readable name must still keep its place, or later rows would be compared
    // with the wrong entries.
    for (const nlohmann::json& entry : *accepted)
        if (entry.is_object())
            read.names.push_back(HotelRowReading::textOf(entry, "name"));
    return read;
}

bool FilterPickerRowsInvariant::showsName(const std::string& shown, const std::string& name) {
    if (shown == name)
        return true;
    constexpr std::string_view kCut = "...";
    // Accepts a label cut short with "...": "Grand..." fits "Grand Plaza", as the 5 bytes before
    // the dots begin the name. The name must be longer than that part, so "Grand..." does not fit
    // "Grand", and a label of dots alone fits only a name that is the same.
    return shown.size() > kCut.size() && shown.ends_with(kCut) && name.size() > shown.size() - kCut.size() &&
           name.compare(0, shown.size() - kCut.size(), shown, 0, shown.size() - kCut.size()) == 0;
}

std::optional<std::string> FilterPickerRowsInvariant::areasDiffer(DiBiaoShangQuanViewController& picker,
                                                                  const std::vector<Reply>& replies) {
    // The shared SiftObject holds the index of the kind and the picker holds the keys; together
    // they give the key that replies are matched by.
    const std::string kind = kindKey(picker.keyArray(), SiftObject::sharedSiftObject()->ShangQuanDiBiao());
    if (!picker.isViewLoaded() || !picker.table_view() || kind.empty())
        return std::nullopt;
    return pickerRowsDiffer("area", *picker.table_view(), DiBiaoShangQuanViewController::kLabelTag, kind,
                            replies);
}

std::optional<std::string> FilterPickerRowsInvariant::brandsDiffer(JiuDianPinPaiViewController& picker,
                                                                   const std::vector<Reply>& replies) {
    // Works as areasDiffer does, but with the brand index and the brand picker's own label tag;
    // mixing up the two would compare against the wrong kind.
    const std::string kind = kindKey(picker.keyArray(), SiftObject::sharedSiftObject()->JiuDianPinPai());
    if (!picker.isViewLoaded() || !picker.table_view() || kind.empty())
        return std::nullopt;
    return pickerRowsDiffer("brand", *picker.table_view(), JiuDianPinPaiViewController::kLabelTag, kind,
                            replies);
}

std::optional<std::string> FilterPickerRowsInvariant::afterStep() {
    // Without a source of requests there are no replies to compare with.
    if (!m_requests)
        return std::nullopt;
    const std::shared_ptr<ui::ViewController> screen = kit::visibleScreen();
    // Requests are asked for only while the matching picker is in front. Each picker has its own
    // collector, so area replies never mix with brand replies.
    if (const auto areas = std::dynamic_pointer_cast<DiBiaoShangQuanViewController>(screen))
        return areasDiffer(*areas, m_areas.take(m_requests(WirePaths::kAreas), replyOf));
    if (const auto brands = std::dynamic_pointer_cast<JiuDianPinPaiViewController>(screen))
        return brandsDiffer(*brands, m_brands.take(m_requests(WirePaths::kBrands), replyOf));
    return std::nullopt;
}

} // namespace lirvo::explorer
