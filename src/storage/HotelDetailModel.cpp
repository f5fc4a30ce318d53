/*
 * Binds the favourite hotel's text fields to property names, which ModelBase uses to copy
 * dictionary values in and to list the fields with their types. Both constructors name hotelId as
 * the key, since the dictionary one delegates to the default one first.
 */
#include "storage/HotelDetailModel.h"

namespace lirvo {

HotelDetailModel::HotelDetailModel() {
    setPrimaryKey("hotelId");
}

HotelDetailModel::HotelDetailModel(const core::Value& jsonDictionary)
    : HotelDetailModel() {
    // Only keys that are present are copied. A favourite row with the 14 keys listed for
    // readDataBase fills 14 of the 23 fields; the other nine, such as hotelWifi and hotelScores,
    // stay empty.
    setValuesForKeysWithDictionary(jsonDictionary);
}

const ModelClass& HotelDetailModel::modelClass() {
    // Built once, on the first call. A field left out of this list is skipped by dictionary
    // loading and by description(). Each name doubles as the dictionary key looked up, so a
    // changed spelling, hotelcommentTotle included, would no longer find its value.
    static const ModelClass cls = ModelClass::make<HotelDetailModel>(
        "HotelDetailModel", &ModelBase::modelClass(),
        {
            ModelProperty::text("hotelId", &HotelDetailModel::hotelId),
            ModelProperty::text("hotelName", &HotelDetailModel::hotelName),
            ModelProperty::text("hotelMinPicture", &HotelDetailModel::hotelMinPicture),
            ModelProperty::text("hotelPicture", &HotelDetailModel::hotelPicture),
            ModelProperty::text("hotelEsdName", &HotelDetailModel::hotelEsdName),
            ModelProperty::text("hotelEareaName", &HotelDetailModel::hotelEareaName),
            ModelProperty::text("hotelPrice", &HotelDetailModel::hotelPrice),
            ModelProperty::text("hotelLng", &HotelDetailModel::hotelLng),
            ModelProperty::text("hotelLat", &HotelDetailModel::hotelLat),
            ModelProperty::text("hotelBdLng", &HotelDetailModel::hotelBdLng),
            ModelProperty::text("hotelBdLat", &HotelDetailModel::hotelBdLat),
            ModelProperty::text("hotelScores", &HotelDetailModel::hotelScores),
            ModelProperty::text("hotelEcityId", &HotelDetailModel::hotelEcityId),
            ModelProperty::text("hotelCityName", &HotelDetailModel::hotelCityName),
            ModelProperty::text("hotelJuLi", &HotelDetailModel::hotelJuLi),
            ModelProperty::text("hotelFanXian", &HotelDetailModel::hotelFanXian),
            ModelProperty::text("hotelWifi", &HotelDetailModel::hotelWifi),
            ModelProperty::text("hotelCarpark", &HotelDetailModel::hotelCarpark),
            ModelProperty::text("hotelXingji", &HotelDetailModel::hotelXingji),
            ModelProperty::text("hotelShortName", &HotelDetailModel::hotelShortName),
            ModelProperty::text("hotelcommentTotle", &HotelDetailModel::hotelcommentTotle),
            ModelProperty::text("hotelAddress", &HotelDetailModel::hotelAddress),
            ModelProperty::text("hotelZx", &HotelDetailModel::hotelZx),
        });
    return cls;
}

} // namespace lirvo
