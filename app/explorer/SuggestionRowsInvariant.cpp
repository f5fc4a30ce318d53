/*
 * Checks that the suggestion rows on show match, place by place, one single list: an accepted
 * reply or the keyword history stored on the phone. After a step the logged replies are taken in
 * first, then the visible screen decides which table, label tag, history file and way of writing
 * names apply. The rows are compared with each list in turn, and one full match is enough. When
 * none matches, the message is built from the list with the fewest rows off.
 */
#include "explorer/SuggestionRowsInvariant.h"

#include "core/FileSystem.h"
#include "core/PropertyListSerialization.h"
#include "core/Text.h"
#include "explorer/HotelRowReading.h"
#include "explorer/ListStateInvariant.h"
#include "explorer/WirePaths.h"
#include "launcher/KitDriver.h"
#include "search/LactionAndHotelNameViewController.h"
#include "search/SearchWordViewController.h"
#include "storage/SearchWord.h"
#include "ui/Label.h"
#include "ui/TableView.h"

#include <memory>

namespace lirvo::explorer {

namespace kit = launcher::kit;

namespace {

// The documents file of a keyword history, as the screens keep it ("<name>.sav").
std::string historyPath(const char* file) {
    return core::FileSystem::documentsDirectory() + "/" + file + ".sav";
}

// The rows on show of `table`, by the label tagged `tag` in each.
std::vector<SuggestionRowsInvariant::Row> rowsOf(ui::TableView& table, int tag) {
    std::vector<SuggestionRowsInvariant::Row> rows;
    // Only visible rows are read, so a scrolled table may start at place 5, say; each row
    // therefore carries its own place.
    for (const ui::IndexPath& path : table.indexPathsForVisibleRows()) {
        const std::shared_ptr<ui::TableViewCell> cell = table.cellForRowAtIndexPath(path);
        // A negative row would turn into a huge place in the unsigned cast below.
        if (!cell || path.row < 0)
            continue;
        if (const auto label = std::dynamic_pointer_cast<ui::Label>(cell->contentView().viewWithTag(tag)))
            rows.push_back({static_cast<std::size_t>(path.row), label->text()});
    }
    return rows;
}

// The first row of `rows` that does not name the entry at its place of `names`, if one does not.
const SuggestionRowsInvariant::Row* firstOff(const std::vector<SuggestionRowsInvariant::Row>& rows,
                                             const SuggestionRowsInvariant::Names& names,
                                             SuggestionRowsInvariant::Written written, std::size_t* off) {
    const SuggestionRowsInvariant::Row* first = nullptr;
    *off = 0;
    for (const SuggestionRowsInvariant::Row& row : rows) {
        // A row past the end of the list is off, while an entry without a name accepts whatever
        // text its row shows.
        const bool named =
            row.place < names.size() &&
            (!names[row.place] || SuggestionRowsInvariant::writes(row.text, *names[row.place], written));
        if (named)
            continue;
        ++*off;
        // Keeps the lowest place, whatever order the rows come in.
        if (!first || row.place < first->place)
            first = &row;
    }
    return first;
}

} // namespace

std::optional<SuggestionRowsInvariant::Names>
SuggestionRowsInvariant::replyOf(const booking::LoggedRequest& request) {
    const std::optional<nlohmann::json> accepted = ListStateInvariant::acceptedResult(request);
    if (!accepted || !accepted->is_array())
        return std::nullopt;
    Names names;
    // Entries that are no object take no place: an object, a number and an object give two names,
    // at places 0 and 1.
    for (const nlohmann::json& entry : *accepted)
        if (entry.is_object())
            names.push_back(HotelRowReading::textOf(entry, "name"));
    return names;
}

SuggestionRowsInvariant::Names SuggestionRowsInvariant::historyAt(const std::string& path) {
    Names names;
    const std::optional<core::Bytes> bytes = core::FileSystem::readFile(path);
    // With an empty history, any row on show is off this list, so only a reply can still account
    // for it.
    if (!bytes)
        return names;
    const core::Value history = core::PropertyListSerialization::propertyListWithData(*bytes);
    if (!history.isArray())
        return names;
    for (const core::Value& entry : history.items()) {
        const core::Value& name = entry.isDictionary() ? entry["name"] : core::Value();
        // Unlike in a reply, an entry that is no dictionary keeps its place here, as a name that
        // is not compared, so the entries after it do not shift.
        names.push_back(name.isString() ? std::optional<std::string>(name.stringValue()) : std::nullopt);
    }
    return names;
}

bool SuggestionRowsInvariant::writes(const std::string& shown, const std::string& name, Written written) {
    // Lengths are counted in UTF-16 units, not bytes: a name of 15 is shown whole, one of 16 as
    // its first 12 and "...".
    if (written == Written::kCutAt16 && core::text::utf16Length(name) >= 16)
        return shown == core::text::utf16Substring(name, 0, 12) + "...";
    return shown == name;
}

std::optional<std::string> SuggestionRowsInvariant::rowsDiffer(const std::string& screen,
                                                               const std::vector<Row>& rows, Written written,
                                                               const std::vector<Names>& replies,
                                                               const Names& history) {
    // The list the rows come nearest (fewest rows off it; the newest reply first, the history last).
    const Row* nearest = nullptr;
    // Points at one of the caller's lists, not at a copy; the message compares this address with
    // that of the history to tell which list came nearest.
    const Names* nearestNames = nullptr;
    std::size_t nearestOff = 0;
    // True when no row is off the list. With no rows on show the first list judged matches, so an
    // empty table never breaks the rule.
    auto judge = [&](const Names& names) {
        std::size_t off = 0;
        const Row* first = firstOff(rows, names, written, &off);
        if (!first)
            return true;
        // Strictly fewer, so on a tie the list judged earlier stays: with 2 rows off both a reply
        // and the history, the message names the reply.
        if (!nearest || off < nearestOff) {
            nearest = first;
            nearestNames = &names;
            nearestOff = off;
        }
        return false;
    };
    // Older replies count as well, since rows that match any accepted one are allowed.
    for (auto reply = replies.rbegin(); reply != replies.rend(); ++reply)
        if (judge(*reply))
            return std::nullopt;
    if (judge(history) || !nearest)
        return std::nullopt;
    // A row within the list is off only when its entry has a name, so reading the optional here
    // always finds one.
    const std::string given = nearest->place < nearestNames->size()
                                  ? "gives " + HotelRowReading::quoted(*(*nearestNames)[nearest->place])
                                  : "ends before it";
    // Places count from 0 and the message from 1: place 2 is reported as row 3.
    return screen + "'s suggestion row " + std::to_string(nearest->place + 1) + " names " +
           HotelRowReading::quoted(nearest->text) + " where " +
           (nearestNames == &history ? "the keyword history stored on the phone " : "the suggestion reply ") +
           given + "; neither the history nor any accepted reply names the rows place by place";
}

std::optional<std::string> SuggestionRowsInvariant::afterStep(bool busy) {
    if (!m_requests)
        return std::nullopt;
    // Comes before the busy check, so the log is read on busy steps too and not only when the rows
    // are judged.
    const std::vector<Names>& replies = m_replies.take(m_requests(WirePaths::kSuggestions), replyOf);
    if (busy)
        return std::nullopt;
    const std::shared_ptr<ui::ViewController> screen = kit::visibleScreen();
    if (const auto words = std::dynamic_pointer_cast<SearchWordViewController>(screen)) {
        const std::shared_ptr<ui::TableView>& table = words->table_view();
        // A table that is not loaded or is hidden shows the user no rows, so there is nothing to
        // compare.
        if (!words->isViewLoaded() || !table || table->isHidden())
            return std::nullopt;
        // Any value other than 0 picks the second history file, which also keeps the index within
        // 0 and 1.
        const int kind = SearchWord::sharedSearchWord()->searchOperation1() != 0 ? 1 : 0;
        return rowsDiffer(SearchWordViewController::kClassName,
                          rowsOf(*table, SearchWordViewController::kNameLabelTag), Written::kWhole, replies,
                          historyAt(historyPath(SearchWordViewController::kHistoryFiles[kind])));
    }
    if (const auto picker = std::dynamic_pointer_cast<LactionAndHotelNameViewController>(screen)) {
        const std::shared_ptr<ui::TableView>& table = picker->search_table_view();
        if (!picker->isViewLoaded() || !table || table->isHidden())
            return std::nullopt;
        const int mode = picker->operationLevel0() != 0 ? 1 : 0;
        // This screen shortens long names, so comparing them whole would report every name of 16
        // units or more as off.
        return rowsDiffer(LactionAndHotelNameViewController::kClassName,
                          rowsOf(*table, LactionAndHotelNameViewController::kNameLabelTag), Written::kCutAt16,
                          replies,
                          historyAt(historyPath(LactionAndHotelNameViewController::kHistoryFiles[mode])));
    }
    // Any other screen has no suggestion rows to judge.
    return std::nullopt;
}

} // namespace lirvo::explorer
