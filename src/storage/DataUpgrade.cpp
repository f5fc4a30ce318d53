#include "storage/DataUpgrade.h"

#include "core/FileSystem.h"
#include "core/UserDefaults.h"
#include "foundation/sql/SqlDatabase.h"
#include "foundation/sql/SqlDatabaseQueue.h"
#include "storage/DataFactory.h"
#include "storage/Database.h"
#include "storage/HotelContactModel.h"
#include "storage/HotelDetailModel.h"

namespace lirvo {

namespace {

std::function<void(std::size_t)>& rowCarried() {
    static std::function<void(std::size_t)> observer;
    return observer;
}

// The row the carry commits with its rows: a launch that finds it knows the
// rows are over already, even when the mark in the defaults never got written.
constexpr const char* kCreateMarker = "CREATE TABLE IF NOT EXISTS \"DataUpgrade\" (\"carried\" INTEGER)";
constexpr const char* kFindMarker = "SELECT count(*) FROM \"DataUpgrade\"";
constexpr const char* kInsertMarker = "INSERT INTO \"DataUpgrade\" (\"carried\") VALUES (?)";

HotelContactModel guestOf(const core::Value& guest) {
    HotelContactModel contact;
    contact.name = guest["name"].stringValue();
    contact.phone = guest["phone"].stringValue();
    return contact;
}

HotelDetailModel favouriteOf(const core::Value& hotel) {
    HotelDetailModel favourite;
    favourite.hotelId = hotel["hotelId"].stringValue();
    favourite.hotelName = hotel["hotelName"].stringValue();
    favourite.hotelAddress = hotel["hotelAddress"].stringValue();
    // The old files kept one picture: the favourites list shows the small one
    // and the hotel's page the main one, so it fills both.
    favourite.hotelMinPicture = hotel["hotelPicture"].stringValue();
    favourite.hotelPicture = hotel["hotelPicture"].stringValue();
    favourite.hotelEsdName = hotel["hotelEsdName"].stringValue();
    favourite.hotelXingji = hotel["hotelXingji"].stringValue();
    favourite.hotelPrice = hotel["hotelPrice"].stringValue();
    favourite.hotelEcityId = hotel["hotelEcityId"].stringValue();
    favourite.hotelCityName = hotel["hotelCityName"].stringValue();
    favourite.hotelLng = hotel["hotelLng"].stringValue();
    favourite.hotelLat = hotel["hotelLat"].stringValue();
    favourite.hotelBdLat = hotel["hotelBdLat"].stringValue();
    favourite.hotelBdLng = hotel["hotelBdLng"].stringValue();
    favourite.hotelFanXian = hotel["hotelFanXian"].stringValue();
    return favourite;
}

// Carries the old file's rows over in one transaction on the local database,
// with the marker row: all of it is there afterwards, or none of it. True
// when the rows are over (now or by an earlier launch).
bool carry(Database& reader) {
    reader.setType(Database::kTypeCommonGuest);
    const core::Value guests = reader.readDataBase();
    reader.setType(Database::kTypeHotelCollect);
    const core::Value hotels = reader.readDataBase();

    std::shared_ptr<DataFactory> factory = DataFactory::shardDataFactory();
    std::shared_ptr<DAOBase> guestTable = factory->Factory(DataFactory::kHotelContact);
    std::shared_ptr<DAOBase> favouriteTable = factory->Factory(DataFactory::kHotelDetail);
    if (!guestTable || !favouriteTable || !guestTable->bindingQueue())
        return false;
    bool done = false;
    const bool ended = guestTable->bindingQueue()->inTransaction([&](SqlDatabase& db, bool& rollback) {
        if (!db.executeUpdate(kCreateMarker)) {
            rollback = true;
            return;
        }
        if (db.intForQuery(kFindMarker) > 0) {
            done = true; // an earlier launch committed the carry
            return;
        }
        std::size_t carried = 0;
        for (const core::Value& guest : guests.items()) {
            HotelContactModel contact = guestOf(guest);
            (void)guestTable->insertToDB(db, contact); // a row that does not go in is left out, as ever
            ++carried;
            if (rowCarried())
                rowCarried()(carried);
        }
        for (const core::Value& hotel : hotels.items()) {
            HotelDetailModel favourite = favouriteOf(hotel);
            (void)favouriteTable->insertToDB(db, favourite);
            ++carried;
            if (rowCarried())
                rowCarried()(carried);
        }
        if (!db.executeUpdate(kInsertMarker, static_cast<long long>(carried))) {
            rollback = true;
            return;
        }
        done = true;
    });
    return ended && done;
}

} // namespace

void DataUpgrade::setRowCarriedForTesting(std::function<void(std::size_t carried)> observer) {
    rowCarried() = std::move(observer);
}

DataUpgrade::DataUpgrade() {
    core::UserDefaults& defaults = core::UserDefaults::standard();
    if (!defaults.object(kUpgradedKey).isNull())
        return;

    Database database;
    const std::optional<std::string> path = database.databataPath();
    if (path && core::FileSystem::exists(*path) && !core::FileSystem::isDirectory(*path)) {
        // A carry that could not be committed leaves the mark unset: the next
        // launch tries again, from nothing.
        if (!carry(database))
            return;
    }

    // Only after the commit: a launch killed before it finds no carried row
    // and no mark, and carries everything once.
    defaults.setBool(kUpgradedKey, true);
    defaults.synchronize();
}

} // namespace lirvo
