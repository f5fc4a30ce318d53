/*
 * Gives ModelBase the property list of a stored order, all text, and names orderId as its key.
 */
#include "storage/HotelOrderModel.h"

namespace lirvo {

HotelOrderModel::HotelOrderModel() {
    setPrimaryKey("orderId");
}

HotelOrderModel::HotelOrderModel(const core::Value& jsonDictionary)
    : HotelOrderModel() {
    setValuesForKeysWithDictionary(jsonDictionary);
}

const ModelClass& HotelOrderModel::modelClass() {
    // Being a function-local static, the list is built on first use and later calls return the
    // same object. Asking for ModelBase's class here makes sure the superclass description exists
    // before this one points at it.
    static const ModelClass cls = ModelClass::make<HotelOrderModel>(
        "HotelOrderModel", &ModelBase::modelClass(),
        {
            ModelProperty::text("orderId", &HotelOrderModel::orderId),
            ModelProperty::text("orderstatus", &HotelOrderModel::orderstatus),
            ModelProperty::text("hotelName", &HotelOrderModel::hotelName),
            ModelProperty::text("z_price", &HotelOrderModel::z_price),
            ModelProperty::text("jiangJin", &HotelOrderModel::jiangJin),
            ModelProperty::text("startTime", &HotelOrderModel::startTime),
            ModelProperty::text("endTime", &HotelOrderModel::endTime),
        });
    return cls;
}

} // namespace lirvo
