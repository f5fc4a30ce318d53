#pragma once

#include "core/Value.h"
#include "storage/ModelBase.h"

#include <string>

namespace lirvo {

// Stored in the local database: an order kept without an account (z_price: total price, jiangJin: bonus,
// startTime and endTime: the stay). Every field is text; its primary key is "orderId".
class HotelOrderModel : public ModelBase {
public:
    HotelOrderModel();
    // Each field from the dictionary's value under the key of the same name.
    explicit HotelOrderModel(const core::Value& jsonDictionary);

    static const ModelClass& modelClass();
    const ModelClass& objectClass() const override { return modelClass(); }

    std::string orderId;
    std::string orderstatus;
    std::string hotelName;
    std::string z_price;
    std::string jiangJin;
    std::string startTime;
    std::string endTime;
};

} // namespace lirvo
