// The app's own stores on the phone, as anyone with its folder may have left
// them, read back as the screens read them. The first byte picks:
//   0  the database file "lirvo.db" as the input's bytes;
//   1  its four tables (favourite hotels, frequent guests, orders made
//      without an account, push messages) filled with rows of any values
//      (FuzzRows.h), the rest of the input cut into values;
//   2  the city list file ("cityList.sav") as the input's bytes.
// The tables are read through the data factory into their models, each
// property asked for; the city list as the launch loads it. No crash, no
// leak; a table gives at most one model a row, a city list is a list.
#include "core/FileSystem.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzRows.h"
#include "storage/DataFactory.h"
#include "storage/LocalFileTool.h"
#include "support/TempHome.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using fuzzing::check;
using lirvo::DataFactory;

struct Table {
    const char* name;
    std::int32_t classtype;
};
constexpr Table kTables[] = {
    {"HotelDetail", DataFactory::kHotelDetail},
    {"HotelContact", DataFactory::kHotelContact},
    {"HotelOrder", DataFactory::kHotelOrder},
    {"HotelMessage", DataFactory::kHotelMessage},
};

// The columns of a table as the factory made it.
std::vector<std::string> columnsOf(sqlite3* db, const char* table) {
    std::vector<std::string> columns;
    sqlite3_stmt* statement = nullptr;
    const std::string sql = std::string("PRAGMA table_info(\"") + table + "\");";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
    }
    sqlite3_finalize(statement);
    return columns;
}

std::int64_t rowsIn(sqlite3* db, const char* table) {
    std::int64_t count = -1;
    sqlite3_stmt* statement = nullptr;
    const std::string sql = std::string("SELECT COUNT(*) FROM \"") + table + "\";";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return count;
}

void fillTables(const std::string& path, fuzzing::RowValues values) {
    auto factory = DataFactory::shardDataFactory();
    check(factory->CreateDataBase());
    factory->CreateTable();
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK);
    for (std::size_t table = 0; values.more(); table = (table + 1) % std::size(kTables)) {
        const std::vector<std::string> columns = columnsOf(db, kTables[table].name);
        if (columns.empty())
            break;
        std::string names;
        std::string marks;
        for (const std::string& column : columns) {
            names += (names.empty() ? "\"" : ",\"") + column + "\"";
            marks += marks.empty() ? "?" : ",?";
        }
        const std::string sql = std::string("INSERT INTO \"") + kTables[table].name + "\" (" + names +
                                ") VALUES (" + marks + ");";
        sqlite3_stmt* statement = nullptr;
        check(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK);
        for (int column = 1; column <= static_cast<int>(columns.size()) && values.more(); ++column)
            values.bind(statement, column);
        (void)sqlite3_step(statement); // a value the column refuses (the row id) leaves the row out
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
}

void readTables(const std::string& path) {
    sqlite3* db = nullptr;
    const bool counted = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    for (const Table& table : kTables) {
        std::size_t models = 0;
        DataFactory::shardDataFactory()->searchWhere(core::Value(), "rowid desc", 0, 1000, table.classtype,
                                                     [&models](const lirvo::DAOBase::ModelList& found) {
                                                         models = found.size();
                                                         for (const auto& model : found) {
                                                             check(model != nullptr);
                                                             (void)model->description();
                                                         }
                                                     });
        const std::int64_t rows = counted ? rowsIn(db, table.name) : -1;
        if (rows >= 0)
            check(static_cast<std::int64_t>(models) <= rows);
    }
    sqlite3_close(db);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static support::TempHome home;
    if (size == 0)
        return 0;
    DataFactory::resetSharedForTesting();
    const std::string database = DataFactory::databasePath();
    core::FileSystem::removeItem(database);
    const std::string cities = lirvo::LocalFileTool::documentsPath("cityList", "sav");
    core::FileSystem::removeItem(cities);
    switch (data[0] % 3) {
    case 0:
        check(core::FileSystem::writeAtomically(database, core::Bytes(data + 1, data + size)));
        readTables(database);
        break;
    case 1:
        fillTables(database, fuzzing::RowValues{data + 1, size - 1});
        readTables(database);
        break;
    default: {
        check(core::FileSystem::writeAtomically(cities, core::Bytes(data + 1, data + size)));
        const core::Value list = lirvo::LocalFileTool::loadMutableArrayFromFile("cityList", "sav");
        check(list.isArray() || list.isNull());
        break;
    }
    }
    DataFactory::resetSharedForTesting();
    return 0;
}
