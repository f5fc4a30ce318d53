#pragma once

#include "core/Value.h"
#include "storage/ConnectionDatabase.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lirvo {

// The database file of earlier versions of the client, "dataBase.sqlite3" in
// Documents, with frequent guests ("commonGuest"), favourite hotels
// ("hotelCollect") and order numbers ("myOrder"). Read once, to carry guests
// and favourites over to the local database; the writing operations are kept
// for completeness and nothing calls them. Every operation opens the file
// and closes it again before it returns; values are always bound.
class Database final : public ConnectionDatabase {
public:
    static constexpr const char* kFileName = "dataBase.sqlite3";

    // The table an operation works on.
    static constexpr std::int32_t kTypeOrder = 1;        // "myOrder"
    static constexpr std::int32_t kTypeHotelCollect = 2; // "hotelCollect"
    static constexpr std::int32_t kTypeCommonGuest = 3;  // "commonGuest"

    // Documents/dataBase.sqlite3.
    std::optional<std::string> databataPath() const override;

    std::int32_t type() const { return m_type; }
    void setType(std::int32_t type) { m_type = type; }

    // The rows of the table, last row first; empty when the file cannot be
    // opened, the query fails or the type has no reader. The file is opened
    // read-only. Guests are {"name", "phone"}; favourites are hotel-item
    // dictionaries keyed by the hotel item's field names ("hotelId",
    // "hotelName", "hotelAddress", "hotelPicture", "hotelEsdName",
    // "hotelXingji", "hotelPrice", "hotelEcityId", "hotelCityName",
    // "hotelLng", "hotelLat", "hotelBdLat", "hotelBdLng", "hotelFanXian").
    // Every column is read as text; a NULL reads as "".
    core::Value readDataBase();

    // ---- writing ----
    // Creates the three tables; false when one statement fails.
    bool creatDatabase();
    // Keeps an order number with the current time stamp.
    bool insertOrderItem(const std::string& orderId);
    // 2 when a guest of the dictionary's "name" is stored, else 1.
    int matchGuest(const core::Value& guest);
    // A known "name" gets the new "phone"; an unknown one is added.
    bool insertGuest(const core::Value& guest);
    bool updateGuest(std::string_view table, const std::string& phone, const std::string& name);
    // Deletes the order, favourite or guest with that key, by type.
    bool delectGroup(const std::string& key);
    // Empties the type's table.
    bool deleteAllTable();
    // The "hotelId" of every row readDataBase gives (favourites with type 2).
    std::vector<std::string> readHotelCollectId();
    // YES while fewer than 20 favourites are kept (a file that cannot be
    // read keeps none); otherwise shows the alert "最多只能备选20家酒店"
    // (title "提示", button "确定") and answers NO. Main thread.
    bool insertCollectAlert();
    // Deletes every order kept more than 180 days.
    bool deleteOverdueOrder();
    // The current time as seconds since 1970, "%f".
    static std::string getCurrentTimestap();

    // Orders older than this are overdue.
    static constexpr double kOrderLifetimeSeconds = 15552000; // 180 days
    // How many favourites the file may keep.
    static constexpr std::int64_t kMaxFavourites = 20;
    static constexpr const char* kFavouritesFullTitle = "提示";
    static constexpr const char* kFavouritesFullMessage = "最多只能备选20家酒店";
    static constexpr const char* kFavouritesFullButton = "确定";

private:
    // The rows of "hotelCollect", whatever the type; 0 when it cannot be read.
    std::int64_t favouriteCount();
    // Runs one statement with the texts bound, on the open connection.
    bool exec(std::string_view sql, std::initializer_list<std::string_view> values = {});
    bool open() { return connDatabase(); }

    std::int32_t m_type{0};
};

} // namespace lirvo
