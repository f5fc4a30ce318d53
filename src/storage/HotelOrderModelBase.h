#pragma once

#include "storage/DAOBase.h"
#include "storage/HotelOrderModel.h"

namespace lirvo {

// The table "HotelOrder" of the local database: orders kept without an account, as HotelOrderModel.
class HotelOrderModelBase final : public DAOBase {
public:
    static constexpr const char* kTableName = "HotelOrder";

    std::string getTableName() const override { return kTableName; }
    const ModelClass& getBindingModelClass() const override { return HotelOrderModel::modelClass(); }
};

} // namespace lirvo
