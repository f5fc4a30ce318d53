#pragma once

#include "core/Value.h"
#include "storage/ModelBase.h"

#include <string>

namespace lirvo {

// Stored in the local database: a favourite hotel, copied from the hotel item of the same field names.
// Every field is text; its primary key is "hotelId".
class HotelDetailModel : public ModelBase {
public:
    HotelDetailModel();
    // Each field from the dictionary's value under the key of the same name.
    explicit HotelDetailModel(const core::Value& jsonDictionary);

    static const ModelClass& modelClass();
    const ModelClass& objectClass() const override { return modelClass(); }

    std::string hotelId;
    std::string hotelName;
    std::string hotelMinPicture;
    std::string hotelPicture;
    std::string hotelEsdName;
    std::string hotelEareaName;
    std::string hotelPrice;
    std::string hotelLng;
    std::string hotelLat;
    std::string hotelBdLng;
    std::string hotelBdLat;
    std::string hotelScores;
    std::string hotelEcityId;
    std::string hotelCityName;
    std::string hotelJuLi;
    std::string hotelFanXian;
    std::string hotelWifi;
    std::string hotelCarpark;
    std::string hotelXingji;
    std::string hotelShortName;
    std::string hotelcommentTotle;
    std::string hotelAddress;
    std::string hotelZx;
};

} // namespace lirvo
