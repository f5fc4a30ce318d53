#include "storage/DataUpgrade.h"

#include "core/FileSystem.h"
#include "core/UserDefaults.h"
#include "storage/DataFactory.h"
#include "storage/Database.h"
#include "storage/HotelContactModel.h"
#include "storage/HotelDetailModel.h"

namespace lirvo {

DataUpgrade::DataUpgrade() {
    core::UserDefaults& defaults = core::UserDefaults::standard();
    if (!defaults.object(kUpgradedKey).isNull())
        return;

    Database database;
    const std::optional<std::string> path = database.databataPath();
    if (path && core::FileSystem::exists(*path) && !core::FileSystem::isDirectory(*path)) {
        std::shared_ptr<DataFactory> factory = DataFactory::shardDataFactory();

        database.setType(Database::kTypeCommonGuest);
        const core::Value guests = database.readDataBase();
        for (const core::Value& guest : guests.items()) {
            HotelContactModel contact;
            contact.name = guest["name"].stringValue();
            contact.phone = guest["phone"].stringValue();
            factory->insertToDB(contact, DataFactory::kHotelContact);
        }

        database.setType(Database::kTypeHotelCollect);
        const core::Value hotels = database.readDataBase();
        for (const core::Value& hotel : hotels.items()) {
            HotelDetailModel favourite;
            favourite.hotelId = hotel["hotelId"].stringValue();
            favourite.hotelName = hotel["hotelName"].stringValue();
            favourite.hotelAddress = hotel["hotelAddress"].stringValue();
            // The old files kept one picture: the favourites list shows the
            // small one and the hotel's page the main one, so it fills both.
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
            factory->insertToDB(favourite, DataFactory::kHotelDetail);
        }
    }

    // Written at once: a second run after a crash would carry everything over twice.
    defaults.setBool(kUpgradedKey, true);
    defaults.synchronize();
}

} // namespace lirvo
