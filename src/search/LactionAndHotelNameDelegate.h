#pragma once

#include "core/Value.h"

#include <cstdint>
#include <string>

namespace lirvo {

// Told by the location and hotel-name picker what the traveller chose. An
// entry is a dictionary with "name", "id" (empty for typed words) and, from a
// category list, "key" (the request parameter that carries the id).
class LactionAndHotelNameDelegate {
public:
    virtual ~LactionAndHotelNameDelegate() = default;
    // cellSelect:operationLevel0:operationLevel1:operationLevel2:
    virtual void cellSelect(const core::Value& dic, std::int32_t level0, std::int32_t level1,
                            const std::string& level2) = 0;
    // SearchBack:operationLevel0: — an entry from the suggestions or the history.
    virtual void SearchBack(const core::Value& dic, std::int32_t level0) = 0;
    // SearchButtonClicked:operationLevel0: — typed words searched as they are.
    virtual void SearchButtonClicked(const core::Value& dic, std::int32_t level0) = 0;
    // BackAction:operationLevel1:operationLevel2:searchDicRecord: — the picker was left.
    virtual void BackAction(std::int32_t level0, std::int32_t level1, const std::string& level2,
                            const core::Value& searchDicRecord) = 0;
};

} // namespace lirvo
