#pragma once

#include "core/Value.h"

namespace lirvo {

// Told by the landmark and business-district picker which area was chosen.
class DiBiaoShangQuanViewControllerDelegate {
public:
    virtual ~DiBiaoShangQuanViewControllerDelegate() = default;
    // DBSQselsectSure: — {"key": the kind's key, "id", "name"} of the area, or
    // an empty dictionary for "不限".
    virtual void DBSQselsectSure(const core::Value& area) = 0;
};

} // namespace lirvo
