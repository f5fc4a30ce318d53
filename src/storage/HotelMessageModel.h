#pragma once

#include "core/Value.h"
#include "storage/ModelBase.h"

#include <string>

namespace lirvo {

// Stored in the local database: a received push message (timer: the notification's time stamp).
// Every field is text; its primary key is "mid".
class HotelMessageModel : public ModelBase {
public:
    HotelMessageModel();
    // Each field from the dictionary's value under the key of the same name.
    explicit HotelMessageModel(const core::Value& jsonDictionary);

    static const ModelClass& modelClass();
    const ModelClass& objectClass() const override { return modelClass(); }

    std::string mid;
    std::string title;
    std::string orderid;
    std::string timer;
};

} // namespace lirvo
