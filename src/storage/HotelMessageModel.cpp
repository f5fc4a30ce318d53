/*
 * Describes a push message to ModelBase as four text properties, with mid named as the primary
 * key.
 */
#include "storage/HotelMessageModel.h"

namespace lirvo {

HotelMessageModel::HotelMessageModel() {
    setPrimaryKey("mid");
}

// Delegating first sets the key name; the dictionary cannot change it afterwards, because
// ModelBase leaves primaryKey and rowid out of the names it copies.
HotelMessageModel::HotelMessageModel(const core::Value& jsonDictionary)
    : HotelMessageModel() {
    setValuesForKeysWithDictionary(jsonDictionary);
}

const ModelClass& HotelMessageModel::modelClass() {
    static const ModelClass cls =
        ModelClass::make<HotelMessageModel>("HotelMessageModel", &ModelBase::modelClass(),
                                            {
                                                ModelProperty::text("mid", &HotelMessageModel::mid),
                                                ModelProperty::text("title", &HotelMessageModel::title),
                                                ModelProperty::text("orderid", &HotelMessageModel::orderid),
                                                ModelProperty::text("timer", &HotelMessageModel::timer),
                                            });
    return cls;
}

} // namespace lirvo
