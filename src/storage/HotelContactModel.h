#pragma once

#include "core/Value.h"
#include "storage/ModelBase.h"

#include <string>

namespace lirvo {

// Stored in the local database: a frequent guest kept without an account.
// Every field is text; its primary key is "name".
class HotelContactModel : public ModelBase {
public:
    HotelContactModel();
    // Each field from the dictionary's value under the key of the same name.
    explicit HotelContactModel(const core::Value& jsonDictionary);

    static const ModelClass& modelClass();
    const ModelClass& objectClass() const override { return modelClass(); }

    std::string name;
    std::string phone;
};

} // namespace lirvo
