/*
 * Reads and changes a SQLite file with three tables: orders, favourite hotels and frequent guests.
 * Reading, deleting by key and emptying a table work on the one chosen by m_type, so the type must
 * be set first; the other operations name their table themselves. Each operation opens the
 * connection, runs its statements through prepare or exec, and closes it again before returning.
 * Operations that build on another one call it while they hold no connection of their own.
 * Failures come back as false, an empty list or a neutral number.
 */
#include "storage/Database.h"

#include "core/Clock.h"
#include "core/Text.h"
#include "storage/SandboxFile.h"
#include "ui/AlertView.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace lirvo {

namespace {

// ID is an alias of SQLite's row id, so an insert that leaves it out gets a new number. Timestap
// is text: getCurrentTimestap writes it and deleteOverdueOrder parses it back to a number.
constexpr const char* kCreateOrderTable =
    "CREATE TABLE IF NOT EXISTS myOrder (ID INTEGER PRIMARY KEY,OrderId TEXT,Timestap TEXT);";
constexpr const char* kCreateHotelCollectTable = "CREATE TABLE IF NOT EXISTS hotelCollect (ID INTEGER "
                                                 "PRIMARY KEY, HotelId TEXT, HotelName TEXT, HotelAddress "
                                                 "TEXT, HotelPicture TEXT, Hotel_X TEXT, Hotel_Y TEXT, "
                                                 "HotelCbd TEXT, HotelXingji TEXT, HotelMinJiage TEXT, "
                                                 "HotelCityId TEXT, hotelCityName TEXT, HotelDFHaoping TEXT, "
                                                 "HotelLng HXET, HotelLat TEXT, HotelBaiduLat TEXT, "
                                                 "HotelBaiduLng TEXT, HotelFanxian TEXT);";
// Nothing here makes Name unique; insertGuest keeps to one row per name by looking the name up
// first.
constexpr const char* kCreateGuestTable =
    "CREATE TABLE IF NOT EXISTS commonGuest (ID INTEGER PRIMARY KEY,Name TEXT,Phone TEXT);";

constexpr const char* kSelectGuests = "SELECT Name,Phone FROM commonGuest;";
// The column order must match kHotelFields position by position. Column 6, HotelCbd, becomes
// hotelEsdName and column 8, HotelMinJiage, becomes hotelPrice, while columns 4, 5 and 11 are
// dropped. Adding or moving a column here means the same change there.
constexpr const char* kSelectHotels =
    "SELECT HotelId,HotelName,HotelAddress,HotelPicture,Hotel_X,Hotel_Y,HotelCbd,HotelXingji,HotelMinJiage,"
    "HotelCityId,hotelCityName,HotelDFHaoping,HotelLng,HotelLat,HotelBaiduLat,HotelBaiduLng,HotelFanxian "
    "FROM "
    "hotelCollect;";

// The hotel-item field each column of kSelectHotels fills; empty: read and dropped.
constexpr std::array<const char*, 17> kHotelFields = {
    "hotelId",     "hotelName",  "hotelAddress", "hotelPicture",  "", "",         "hotelEsdName",
    "hotelXingji", "hotelPrice", "hotelEcityId", "hotelCityName", "", "hotelLng", "hotelLat",
    "hotelBdLat",  "hotelBdLng", "hotelFanXian"};

// Finalizes the statement on every way out of a scope. The methods below keep a statement inside
// an if block so that it is gone before closeDatabase runs; SQLite does not fully close a
// connection that still has statements.
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Gives null when there is no connection or the SQL does not compile, for instance because a table
// is missing. The length is passed because a string_view need not end in a zero byte. Only the
// first statement in the text is compiled, so callers pass one at a time.
Statement prepare(sqlite3* db, std::string_view sql) {
    sqlite3_stmt* statement = nullptr;
    if (!db ||
        sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return Statement(statement);
}

// A column as UTF-8 text, whatever its storage class (a number gives its text
// form); NULL gives "" so a gap in an old row never stops the reading.
std::string columnText(sqlite3_stmt* statement, int column) {
    // The text must be asked for before the byte count: this call converts a number to text, and
    // the count then refers to that form, so the integer 42 gives "42" and 2 bytes. The pointer
    // lasts only until the next step, hence the copy.
    const unsigned char* text = sqlite3_column_text(statement, column);
    if (!text)
        return std::string();
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

} // namespace

std::optional<std::string> Database::databataPath() const {
    return SandboxFile::GetPathForDocuments(kFileName);
}

// Turns the rows of the chosen table into dictionaries. An empty list can mean an empty table, a
// type without a reader, or a file or table that could not be read; callers cannot tell these
// apart. Rows stored as A, B, C come back as C, B, A.
core::Value Database::readDataBase() {
    std::vector<core::Value> rows;
    const char* sql = m_type == kTypeCommonGuest    ? kSelectGuests
                      : m_type == kTypeHotelCollect ? kSelectHotels
                                                    : nullptr;
    // Nothing reads the old orders, and the old order reader asked for a
    // table those files never had, so type 1 has no reader.
    if (!sql || !connDatabase(SQLITE_OPEN_READONLY))
        return core::Value::array();
    if (Statement statement = prepare(smsDatabase(), sql)) {
        while (sqlite3_step(statement.get()) == SQLITE_ROW) {
            core::Value row = core::Value::dictionary();
            if (m_type == kTypeCommonGuest) {
                row.set("name", columnText(statement.get(), 0));
                row.set("phone", columnText(statement.get(), 1));
            } else {
                for (std::size_t column = 0; column < kHotelFields.size(); ++column) {
                    if (*kHotelFields[column])
                        row.set(kHotelFields[column], columnText(statement.get(), static_cast<int>(column)));
                }
            }
            rows.push_back(std::move(row));
        }
    }
    closeDatabase();
    // The list is in reverse table order, as if each row had gone to the
    // front: reversed once at the end, in time in step with the rows.
    std::reverse(rows.begin(), rows.end());
    return core::Value::array(std::move(rows));
}

bool Database::creatDatabase() {
    if (!open())
        return false;
    // Stops at the first failure, and tables made before it stay. Running it again is harmless,
    // since each statement skips a table that exists.
    const bool created = exec(kCreateOrderTable) && exec(kCreateHotelCollectTable) && exec(kCreateGuestTable);
    closeDatabase();
    return created;
}

bool Database::insertOrderItem(const std::string& orderId) {
    if (!open())
        return false;
    // The time stamp is a temporary string that lives until this whole expression ends, so the
    // view exec receives stays valid while it is bound.
    const bool inserted = exec("INSERT OR REPLACE INTO myOrder (OrderId,Timestap)VALUES(?,?);",
                               {orderId, getCurrentTimestap()});
    closeDatabase();
    return inserted;
}

// Answers 2 when a guest with this name is stored, else 1, which is also the answer when the file
// cannot be opened or the query does not compile. The phone number plays no part.
int Database::matchGuest(const core::Value& guest) {
    int match = 1;
    if (!open())
        return match;
    if (Statement statement = prepare(smsDatabase(), "SELECT Name FROM commonGuest WHERE Name=?;")) {
        const std::string name = guest["name"].stringValue();
        sqlite3_bind_text(statement.get(), 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(statement.get()) == SQLITE_ROW)
            match = 2;
    }
    closeDatabase();
    return match;
}

bool Database::insertGuest(const core::Value& guest) {
    const std::string name = guest["name"].stringValue();
    const std::string phone = guest["phone"].stringValue();
    // Done before this method opens its own connection, because matchGuest and updateGuest each
    // open and close one. If Ann is stored with phone 1, inserting Ann with phone 2 changes the
    // phone and adds no row.
    if (matchGuest(guest) == 2)
        return updateGuest("commonGuest", phone, name);
    if (!open())
        return false;
    const bool inserted = exec("INSERT OR REPLACE INTO commonGuest (Name,Phone) VALUES(?,?);", {name, phone});
    closeDatabase();
    return inserted;
}

bool Database::updateGuest(std::string_view table, const std::string& phone, const std::string& name) {
    if (!open())
        return false;
    // A table name cannot be a bound parameter, so it goes in as a quoted identifier with each
    // inner quote doubled: a"b becomes "a""b".
    std::string quotedTable = "\"";
    for (char c : table)
        quotedTable += c == '"' ? std::string("\"\"") : std::string(1, c);
    quotedTable += "\"";
    // The values follow the order of the question marks, phone before name. Every row with the
    // name is changed, and a name that matches no row still counts as success.
    const bool updated = exec("UPDATE " + quotedTable + " SET Phone=? WHERE Name==?", {phone, name});
    closeDatabase();
    return updated;
}

// What the key means depends on the type: an order id, a hotel id or a guest's name. True says
// that the statement ran, not that a row was there to delete.
bool Database::delectGroup(const std::string& key) {
    const char* sql = m_type == kTypeOrder          ? "DELETE FROM myOrder WHERE OrderId=?;"
                      : m_type == kTypeHotelCollect ? "DELETE FROM hotelCollect WHERE HotelId=?;"
                      : m_type == kTypeCommonGuest  ? "DELETE FROM commonGuest WHERE Name=?;"
                                                    : nullptr;
    // The SQL is tested first, so an unknown type returns without opening the file.
    if (!sql || !open())
        return false;
    const bool deleted = exec(sql, {key});
    closeDatabase();
    return deleted;
}

bool Database::deleteAllTable() {
    const char* sql = m_type == kTypeOrder          ? "DELETE FROM myOrder;"
                      : m_type == kTypeHotelCollect ? "DELETE FROM hotelCollect;"
                      : m_type == kTypeCommonGuest  ? "DELETE FROM commonGuest;"
                                                    : nullptr;
    if (!sql || !open())
        return false;
    const bool deleted = exec(sql);
    closeDatabase();
    return deleted;
}

// Goes through readDataBase, so the type must be kTypeHotelCollect beforehand, and the ids come in
// that method's reversed order.
std::vector<std::string> Database::readHotelCollectId() {
    std::vector<std::string> ids;
    const core::Value hotels = readDataBase();
    for (const core::Value& hotel : hotels.items())
        ids.push_back(hotel["hotelId"].stringValue());
    return ids;
}

// Counts hotels whatever m_type is. A file or table that cannot be read counts as 0, which
// insertCollectAlert takes as room for more.
std::int64_t Database::favouriteCount() {
    if (!open())
        return 0;
    std::int64_t count = 0;
    if (Statement statement = prepare(smsDatabase(), "SELECT COUNT(*) FROM hotelCollect;")) {
        if (sqlite3_step(statement.get()) == SQLITE_ROW)
            count = sqlite3_column_int64(statement.get(), 0);
    }
    closeDatabase();
    return count;
}

// Only checks for room and stores nothing. One below kMaxFavourites still answers true; at
// kMaxFavourites the alert is shown and the answer is false.
bool Database::insertCollectAlert() {
    if (favouriteCount() < kMaxFavourites)
        return true;
    ui::AlertView::create(kFavouritesFullTitle, kFavouritesFullMessage, {},
                          std::string(kFavouritesFullButton))
        ->show();
    return false;
}

bool Database::deleteOverdueOrder() {
    if (!open())
        return false;
    // The ids are gathered first and deleted after the SELECT is finalized, so the table does not
    // change under a running read.
    std::vector<std::string> overdue;
    bool read = false;
    if (Statement statement = prepare(smsDatabase(), "SELECT OrderId,Timestap FROM myOrder;")) {
        // Compared in single precision, as the time stamps always were.
        const float now = static_cast<float>(core::Clock::now().timeIntervalSince1970());
        while (sqlite3_step(statement.get()) == SQLITE_ROW) {
            const float stamp = core::text::floatValue(columnText(statement.get(), 1));
            if (now - stamp > static_cast<float>(kOrderLifetimeSeconds))
                overdue.push_back(columnText(statement.get(), 0));
        }
        read = true;
    }
    // Starts from whether the SELECT compiled: a failed read answers false, and a read that found
    // nothing overdue answers true. In the loop exec stands before the "&&", so one failed delete
    // makes the result false without skipping the remaining ids.
    bool deleted = read;
    for (const std::string& orderId : overdue)
        deleted = exec("DELETE FROM myOrder WHERE OrderId=?;", {orderId}) && deleted;
    closeDatabase();
    return deleted;
}

std::string Database::getCurrentTimestap() {
    return core::text::formatF(core::Clock::now().timeIntervalSince1970());
}

// Runs one statement to its end on the connection the caller has opened; without one, prepare
// gives null and the answer is false. Values fill the question marks from left to right, and
// SQLite numbers them from 1.
bool Database::exec(std::string_view sql, std::initializer_list<std::string_view> values) {
    Statement statement = prepare(smsDatabase(), sql);
    if (!statement)
        return false;
    int index = 1;
    for (std::string_view value : values) {
        // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes, so the statement does not
        // depend on how long the view's text lives.
        sqlite3_bind_text(statement.get(), index++, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT);
    }
    int result = SQLITE_ROW;
    // Any result rows are stepped over and ignored. Only SQLITE_DONE is success; an error or a
    // busy database ends the loop and gives false.
    while (result == SQLITE_ROW)
        result = sqlite3_step(statement.get());
    return result == SQLITE_DONE;
}

} // namespace lirvo
