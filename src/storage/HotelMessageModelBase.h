#pragma once

#include "storage/DAOBase.h"
#include "storage/HotelMessageModel.h"

namespace lirvo {

// The table "HotelMessage" of the local database: received push messages, as HotelMessageModel.
class HotelMessageModelBase final : public DAOBase {
public:
    static constexpr const char* kTableName = "HotelMessage";

    std::string getTableName() const override { return kTableName; }
    const ModelClass& getBindingModelClass() const override { return HotelMessageModel::modelClass(); }
};

} // namespace lirvo
