#pragma once

#include "storage/DAOBase.h"
#include "storage/HotelContactModel.h"

namespace lirvo {

// The table "HotelContact" of the local database: frequent guests kept without an account, as
// HotelContactModel.
class HotelContactModelBase final : public DAOBase {
public:
    static constexpr const char* kTableName = "HotelContact";

    std::string getTableName() const override { return kTableName; }
    const ModelClass& getBindingModelClass() const override { return HotelContactModel::modelClass(); }
};

} // namespace lirvo
