#include "explorer/FavouritesInvariant.h"

#include "explorer/ListStateInvariant.h"
#include "launcher/KitDriver.h"
#include "search/HotelListViewCell.h"
#include "search/MyStoreViewController.h"
#include "storage/DataFactory.h"
#include "ui/TableView.h"

#include <sqlite3.h>

#include <filesystem>
#include <map>

namespace lirvo::explorer {

namespace kit = launcher::kit;

std::optional<std::vector<std::string>> FavouritesInvariant::storedNames(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return std::vector<std::string>();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return std::nullopt;
    }
    std::optional<std::vector<std::string>> names;
    sqlite3_stmt* table = nullptr;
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
                while ((row = sqlite3_step(query)) == SQLITE_ROW) {
                    const unsigned char* text = sqlite3_column_text(query, 0);
                    rows.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
                }
                if (row == SQLITE_DONE)
                    names = std::move(rows);
            }
            sqlite3_finalize(query);
        }
    }
    sqlite3_close(db);
    return names;
}

std::optional<std::string> FavouritesInvariant::afterStep(const ListGate& gate) {
    if (!gate.judged(ListGate::List::kFavourites))
        return std::nullopt;
    const auto list = std::dynamic_pointer_cast<MyStoreViewController>(kit::visibleScreen());
    if (!list || !list->isViewLoaded() || !list->table_view())
        return std::nullopt;
    const std::optional<std::vector<std::string>> stored = storedNames(DataFactory::databasePath());
    if (!stored)
        return std::nullopt;
    ui::TableView& table = *list->table_view();
    const int count = table.numberOfSections() > 0 ? table.numberOfRowsInSection(0) : 0;
    std::map<int, std::string> visible;
    for (const ui::IndexPath& path : table.indexPathsForVisibleRows()) {
        const auto cell = std::dynamic_pointer_cast<HotelListViewCell>(table.cellForRowAtIndexPath(path));
        if (cell && path.row >= 0 && path.row < count)
            visible[path.row] = cell->nameLabel().text();
    }
    bool same = static_cast<std::size_t>(count) == stored->size();
    for (const auto& [row, name] : visible)
        same = same && name == (*stored)[static_cast<std::size_t>(row)];
    if (same)
        return std::nullopt;
    std::vector<std::string> shown;
    for (int row = 0; row < count; ++row) {
        const auto it = visible.find(row);
        shown.push_back(it == visible.end() ? "?" : it->second);
    }
    return "the favourites on show " + ListStateInvariant::listed(shown) +
           " are not those the app's store keeps " + ListStateInvariant::listed(*stored);
}

} // namespace lirvo::explorer
