// The database file of earlier versions, read once at launch to carry guests
// and favourites over: either the input's bytes as the file (the first byte
// even), or the right tables filled with rows of any values (text that is
// not UTF-8, blobs, numbers, NULLs; odd first byte), the rest of the input
// cut into values. No crash, no leak; every row read is a dictionary of
// texts, at most one per row of the table.
//
// What an input costs is the reading, not the making of its file: the empty
// database is made once (its schema's three statements each waited for the
// disk) and copied for each input, the rows go in as one transaction without
// waiting for the disk (each insert was a transaction of its own), and the
// file is written without the atomic write's two flushes. Each waited for the
// disk, some tens of them an input: 60 s gave 682 runs.
#include "core/FileSystem.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzRows.h"
#include "storage/Database.h"
#include "support/TempHome.h"

#include <sqlite3.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

namespace {

using fuzzing::check;
using lirvo::Database;

using Reader = fuzzing::RowValues;

// The file, written as it is: no flush, which only a crash of the machine would need.
void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    check(static_cast<bool>(out));
}

// The old tables with no rows, made once by the app's own code.
const core::Bytes& emptyDatabase(const std::string& path) {
    static const core::Bytes made = [&path] {
        core::FileSystem::removeItem(path);
        Database writer;
        check(writer.creatDatabase());
        std::optional<core::Bytes> bytes = core::FileSystem::readFile(path);
        check(bytes.has_value());
        return *bytes;
    }();
    return made;
}

void fillTables(const std::string& path, Reader values) {
    const core::Bytes& empty = emptyDatabase(path);
    writeFile(path, empty.data(), empty.size());
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK);
    check(sqlite3_exec(db, "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY; BEGIN;", nullptr, nullptr,
                       nullptr) == SQLITE_OK);
    const char* inserts[] = {
        "INSERT INTO commonGuest (Name,Phone) VALUES (?,?);",
        "INSERT INTO hotelCollect (HotelId,HotelName,HotelAddress,HotelPicture,Hotel_X,Hotel_Y,HotelCbd,"
        "HotelXingji,HotelMinJiage,HotelCityId,hotelCityName,HotelDFHaoping,HotelLng,HotelLat,HotelBaiduLat,"
        "HotelBaiduLng,HotelFanxian) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);",
    };
    for (int table = 0; values.more(); table ^= 1) {
        sqlite3_stmt* statement = nullptr;
        check(sqlite3_prepare_v2(db, inserts[table], -1, &statement, nullptr) == SQLITE_OK);
        const int columns = sqlite3_bind_parameter_count(statement);
        for (int column = 1; column <= columns && values.more(); ++column)
            values.bind(statement, column);
        check(sqlite3_step(statement) == SQLITE_DONE);
        sqlite3_finalize(statement);
    }
    check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK);
    sqlite3_close(db);
}

std::int64_t rowsIn(const std::string& path, const char* table) {
    sqlite3* db = nullptr;
    std::int64_t count = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        const std::string sql = std::string("SELECT COUNT(*) FROM ") + table + ";";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}

void readBack(const std::string& path, std::int32_t type, const char* table) {
    Database reader;
    reader.setType(type);
    core::Value rows = reader.readDataBase();
    check(rows.isArray());
    for (const core::Value& row : rows.items()) {
        check(row.isDictionary());
        for (auto [key, value] : row.members())
            check(value.isString());
    }
    const std::int64_t count = rowsIn(path, table);
    if (count >= 0)
        check(static_cast<std::int64_t>(rows.size()) <= count);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static support::TempHome home;
    if (size == 0)
        return 0;
    static const std::string path = *Database().databataPath();
    if (data[0] & 1)
        fillTables(path, Reader{data + 1, size - 1});
    else
        writeFile(path, data + 1, size - 1);

    readBack(path, Database::kTypeCommonGuest, "commonGuest");
    readBack(path, Database::kTypeHotelCollect, "hotelCollect");
    Database favourites;
    favourites.setType(Database::kTypeHotelCollect);
    (void)favourites.readHotelCollectId();
    Database orders;
    orders.setType(Database::kTypeOrder);
    check(orders.readDataBase().empty());
    return 0;
}
