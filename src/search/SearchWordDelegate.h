#pragma once

#include "core/Value.h"

#include <cstdint>

namespace lirvo {

// Told by the keyword screen of the hotel list what the traveller chose.
class SearchWordDelegate {
public:
    virtual ~SearchWordDelegate() = default;
    // SearchClick:operationLevel0: — the entry and its kind (0 location, 1 hotel name).
    virtual void SearchClick(const core::Value& dic, std::int32_t kind) = 0;
};

} // namespace lirvo
