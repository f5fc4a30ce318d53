#pragma once

#include "core/Value.h"

namespace lirvo {

// Told by the brand picker which brands were chosen.
class JiuDianPinPaiViewControllerDelegate {
public:
    virtual ~JiuDianPinPaiViewControllerDelegate() = default;
    // selsectSureJ: — one group per category with a chosen brand, in category
    // order: {"key": the category's key, "body": the chosen brands in row
    // order}; empty for "不限" or nothing chosen.
    virtual void selsectSureJ(const core::Value& groups) = 0;
};

} // namespace lirvo
