/*
 * Checks the favourites list on screen against the app's SQLite store, read through read-only
 * connections opened and closed within each call. afterStep asks the gate whether to judge, takes
 * the stored records from storedRows and the visible rows from listReadings, then reports a
 * difference in row count or in a visible row's fields. storedRows first calls storedNames to tell
 * a store with no favourites from one it cannot read, then has rowOf turn each record into the
 * texts its row should show. Throughout, an empty optional means "cannot judge" and ends the check
 * silently, while an empty list is a real answer: no favourites.
 */
#include "explorer/FavouritesInvariant.h"

#include "core/Value.h"
#include "explorer/ListStateInvariant.h"
#include "explorer/StrictAmount.h"
#include "launcher/KitDriver.h"
#include "search/MyStoreViewController.h"
#include "storage/DataFactory.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>

namespace lirvo::explorer {

namespace kit = launcher::kit;

std::optional<std::vector<std::string>> FavouritesInvariant::storedNames(const std::string& path) {
    std::error_code error;
    // The error_code overload does not throw. A missing file has to be caught here, because the
    // read-only open below never creates one and would fail, turning "no favourites" into "cannot
    // judge".
    if (!std::filesystem::exists(path, error))
        return std::vector<std::string>();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when the open fails, so it still has to be
        // closed; closing null does nothing.
        sqlite3_close(db);
        return std::nullopt;
    }
    std::optional<std::vector<std::string>> names;
    sqlite3_stmt* table = nullptr;
    // Selecting from a missing table fails in prepare like any other error, so the schema is asked
    // first. No row means no table and gives an empty list; a row leads to the read; any other
    // result leaves names unset.
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'HotelDetail'",
                           -1, &table, nullptr) == SQLITE_OK) {
        const int step = sqlite3_step(table);
        if (step == SQLITE_DONE)
            names.emplace(); // no favourite stored yet
        sqlite3_finalize(table);
        if (step == SQLITE_ROW) {
            sqlite3_stmt* query = nullptr;
            const std::string sql =
                "SELECT hotelName FROM HotelDetail ORDER BY rowid DESC LIMIT " + std::to_string(kMostShown);
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr) == SQLITE_OK) {
                std::vector<std::string> rows;
                int row = SQLITE_ROW;
                // The loop ends on the last row or on an error. Only SQLITE_DONE publishes the
                // rows, so a read that breaks off halfway is not taken for a shorter list.
                while ((row = sqlite3_step(query)) == SQLITE_ROW) {
                    // A NULL column comes back as a null pointer, which std::string must not be
                    // given. The text belongs to SQLite and lasts only until the next step, hence
                    // the copy.
                    const unsigned char* text = sqlite3_column_text(query, 0);
                    rows.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
                }
                if (row == SQLITE_DONE)
                    names = std::move(rows);
            }
            // Finalizing a null statement does nothing, so this also serves a failed prepare. It
            // must come before the close, which refuses while a statement is open.
            sqlite3_finalize(query);
        }
    }
    sqlite3_close(db);
    return names;
}

namespace {

namespace field = listReadings::field;

// A stored text that is a plain number (digits, at most one point) read by its whole part; none for
// any other text (the app's reader reads more of them: such a field is not judged).
std::optional<long long> plainWholeOf(const std::string& text) {
    // An empty text counts as 0 rather than as unreadable, so a blank column is still judged.
    if (!strictAmount::ofText(text))
        return text.empty() ? std::optional<long long>(0) : std::nullopt;
    const std::optional<std::int64_t> whole = strictAmount::wholeOf(core::Value(text));
    return whole ? std::optional<long long>(*whole) : std::nullopt;
}

bool inBareCity(const std::string& city) {
    // The digits may stand anywhere in the stored text, so "320100" matches as well as "3201".
    return city.find("3201") != std::string::npos || city.find("3301") != std::string::npos;
}

// What a favourite's row shows of its stored record.
ExpectedRow rowOf(const std::map<std::string, std::string>& stored) {
    const auto text = [&stored](const char* column) {
        const auto it = stored.find(column);
        return it == stored.end() ? std::string() : it->second;
    };
    ExpectedRow row;
    row.fields[field::kName] = text("hotelName");
    const std::string score = text("hotelScores");
    const std::optional<std::string> scoreAmount = strictAmount::ofText(score);
    // A score of exactly 10 still shows: "4.6" gives "4.6分", while "11" or a text that is no
    // amount gives a blank.
    row.fields[field::kScore] =
        scoreAmount && std::strtod(scoreAmount->c_str(), nullptr) <= 10 ? score + "分" : "";
    row.fields[field::kStars] = text("hotelXingji");
    row.fields[field::kArea] = text("hotelEareaName");
    const std::string distance = text("hotelJuLi");
    // "850" gives "850m"; "0.4" has the whole part 0 and gives a blank, as does an empty text. Any
    // other text that is no plain number marks the field unread instead of guessing what the row
    // shows.
    if (const std::optional<long long> whole = plainWholeOf(distance))
        row.fields[field::kDistance] = *whole >= 1 ? distance + "m" : "";
    else
        row.unread.insert(field::kDistance);
    const std::string price = text("hotelPrice");
    const std::optional<std::string> priceAmount = strictAmount::ofText(price);
    // The mark needs a whole part of at least 1 and a city outside inBareCity: "268" shows as
    // "￥268", or as "268" in a bare city, and "0.5" stays "0.5".
    const bool marked =
        priceAmount && plainWholeOf(price).value_or(0) >= 1 && !inBareCity(text("hotelEcityId"));
    row.fields[field::kPrice] = (marked ? "￥" : "") + (priceAmount ? price : "");
    const std::string cashBack = text("hotelFanXian");
    row.fields[field::kCashBack] = plainWholeOf(cashBack).value_or(0) >= 1 ? "￥" + cashBack : "";
    const std::optional<long long> wifi = plainWholeOf(text("hotelWifi"));
    const std::optional<long long> parking = plainWholeOf(text("hotelCarpark"));
    // Both columns feed one text, so one unreadable column leaves the whole field unread. Only the
    // value 1 counts as having the facility.
    if (!wifi || !parking)
        row.unread.insert(field::kFacilities);
    else
        row.fields[field::kFacilities] = *wifi == 1 && *parking == 1 ? "wifi parking"
                                         : *wifi == 1                ? "wifi"
                                         : *parking == 1             ? "parking"
                                                                     : "";
    return row;
}

} // namespace

std::optional<std::vector<ExpectedRow>> FavouritesInvariant::storedRows(const std::string& path) {
    static constexpr const char* kColumns[] = {"hotelName", "hotelScores", "hotelXingji",  "hotelEareaName",
                                               "hotelJuLi", "hotelPrice",  "hotelEcityId", "hotelFanXian",
                                               "hotelWifi", "hotelCarpark"};
    const std::optional<std::vector<std::string>> names = storedNames(path);
    if (!names)
        return std::nullopt;
    if (names->empty())
        return std::vector<ExpectedRow>();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return std::nullopt;
    }
    std::string sql = "SELECT ";
    // This compares pointers, not texts: only the first element equals kColumns[0], so commas fall
    // between names. The order of kColumns is also the column index used when reading the rows
    // back.
    for (const char* column : kColumns)
        sql += std::string(column == kColumns[0] ? "" : ", ") + column;
    sql += " FROM HotelDetail ORDER BY rowid DESC LIMIT " + std::to_string(kMostShown);
    std::optional<std::vector<ExpectedRow>> rows;
    sqlite3_stmt* query = nullptr;
    // A column the table lacks makes prepare fail, and the result stays unset instead of holding
    // rows with blanks.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr) == SQLITE_OK) {
        std::vector<ExpectedRow> read;
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(query)) == SQLITE_ROW) {
            std::map<std::string, std::string> stored;
            for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) {
                const unsigned char* text = sqlite3_column_text(query, i);
                stored[kColumns[i]] = text ? reinterpret_cast<const char*>(text) : "";
            }
            read.push_back(rowOf(stored));
        }
        if (step == SQLITE_DONE)
            rows = std::move(read);
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    return rows;
}

std::optional<std::string> FavouritesInvariant::afterStep(const ListGate& gate) {
    if (!gate.judged(ListGate::List::kFavourites))
        return std::nullopt;
    const auto list = std::dynamic_pointer_cast<MyStoreViewController>(kit::visibleScreen());
    if (!list || !list->isViewLoaded() || !list->table_view())
        return std::nullopt;
    const std::optional<std::vector<ExpectedRow>> stored = storedRows(DataFactory::databasePath());
    const std::optional<ShownList> shown = listReadings::rowsOf(*list);
    if (!stored || !shown)
        return std::nullopt;
    std::vector<std::string> differences;
    // Only rows on screen can be compared field by field. A place beyond the stored rows has no
    // record to compare with; the count test below reports that case.
    for (const auto& [place, row] : shown->visible) {
        if (static_cast<std::size_t>(place) >= stored->size())
            break;
        for (const std::string& each :
             listReadings::differences(row, (*stored)[static_cast<std::size_t>(place)]))
            differences.push_back("row " + std::to_string(place + 1) + " " + each);
    }
    // The count also covers rows scrolled out of view: 3 rows shown for 4 stored is reported even
    // when each visible row agrees.
    if (static_cast<std::size_t>(shown->count) == stored->size() && differences.empty())
        return std::nullopt;
    const auto nameOf = [](const ShownRow& row) {
        const auto it = row.find(field::kName);
        return it == row.end() ? std::string("?") : it->second;
    };
    std::vector<std::string> shownNames;
    // Places not on screen are listed as "?", so a list of 4 with two visible rows reads as two
    // names and two question marks.
    for (int place = 0; place < shown->count; ++place) {
        const auto it = shown->visible.find(place);
        shownNames.push_back(it == shown->visible.end() ? "?" : nameOf(it->second));
    }
    std::vector<std::string> storedNames;
    for (const ExpectedRow& row : *stored)
        storedNames.push_back(row.fields.at(field::kName));
    return "the favourites on show " + ListStateInvariant::listed(shownNames) +
           " are not those the app's store keeps " + ListStateInvariant::listed(storedNames) +
           (differences.empty() ? "" : ": " + ListStateInvariant::listed(differences));
}

} // namespace lirvo::explorer
