/*
 * Carries an order number beside the inherited title and description. The converter puts it into
 * the wallet URL and refuses the payload when it is absent or empty.
 */
#pragma once

#include "connect/KiteApiObject.h"

namespace lirvo {

// A payment handed to Kite's wallet.
class KiteApiPayObject final : public KiteApiObject {
public:
    std::optional<std::string> OrderNo;

    static std::shared_ptr<KiteApiPayObject> objectWithOrderNo(std::optional<std::string> orderNo) {
        auto object = std::make_shared<KiteApiPayObject>();
        object->OrderNo = std::move(orderNo);
        return object;
    }
    Kind kind() const override { return Kind::Pay; }
    const char* className() const override { return "KiteApiPayObject"; }
};

} // namespace lirvo
