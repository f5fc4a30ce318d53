/*
 * Registers the two text fields of a stored guest by name, so that ModelBase can fill, read and
 * list them without knowing the class.
 */
#include "storage/HotelContactModel.h"

namespace lirvo {

HotelContactModel::HotelContactModel() {
    setPrimaryKey("name");
}

HotelContactModel::HotelContactModel(const core::Value& jsonDictionary)
    : HotelContactModel() {
    // Called in this body, not in the base constructor, because only here does objectClass()
    // resolve to this class's own list.
    setValuesForKeysWithDictionary(jsonDictionary);
}

const ModelClass& HotelContactModel::modelClass() {
    static const ModelClass cls =
        ModelClass::make<HotelContactModel>("HotelContactModel", &ModelBase::modelClass(),
                                            {
                                                ModelProperty::text("name", &HotelContactModel::name),
                                                ModelProperty::text("phone", &HotelContactModel::phone),
                                            });
    return cls;
}

} // namespace lirvo
