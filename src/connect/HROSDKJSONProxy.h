#pragma once

#include "core/Value.h"

namespace lirvo {

// An object that is not a dictionary or an array itself but stands for one
// when it is written as JSON: the writer writes what proxyForJson gives.
class HROSDKJSONProxy {
public:
    virtual ~HROSDKJSONProxy() = default;
    virtual core::Value proxyForJson() const = 0;
};

} // namespace lirvo
