#pragma once

#include "core/Value.h"

#include <memory>

namespace lirvo {

class APIResponse;

// What the layer's UI host hands the screen in its window: data (a
// dictionary) and the answer of the screen's request. Each answers whether
// the screen took it; the defaults take nothing.
class HRUiViewControllerPro {
public:
    virtual ~HRUiViewControllerPro() = default;

    virtual bool setViewControllerData(const core::Value& /*data*/) { return false; }
    virtual bool setViewControllerResponse(const std::shared_ptr<APIResponse>& /*response*/) { return false; }
};

} // namespace lirvo
