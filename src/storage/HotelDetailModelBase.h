#pragma once

#include "storage/DAOBase.h"
#include "storage/HotelDetailModel.h"

namespace lirvo {

// The table "HotelDetail" of the local database: favourite hotels, as HotelDetailModel.
class HotelDetailModelBase final : public DAOBase {
public:
    static constexpr const char* kTableName = "HotelDetail";

    std::string getTableName() const override { return kTableName; }
    const ModelClass& getBindingModelClass() const override { return HotelDetailModel::modelClass(); }
};

} // namespace lirvo
