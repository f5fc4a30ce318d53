#pragma once

#include "core/Value.h"

namespace lirvo {

// The outcome of a booking: the order made, or the refusal. Fields are text
// (a number in the reply becomes its decimal text); null when the reply had
// no such key.
struct OrderItem {
    core::Value orderId;     // "order_id"
    core::Value hotelName;   // "hotelname"
    core::Value xinghao;     // "xinghao": room type name
    core::Value rooms;       // "rooms"
    core::Value formtime;    // "formtime": when the order was made
    core::Value orderstatus; // "orderstatus"
    core::Value z_price;     // "z_price": total price
    core::Value jiangJin;    // "Jiangjin": bonus
    core::Value key;         // "key": the order's key
    core::Value startTime;   // "tm1": check-in
    core::Value endTime;     // "tm2": check-out
    // A refused booking: the service's text, never empty (the order result
    // screen takes an item with an orderError as a failed booking), and its
    // kind (the service's "b").
    core::Value orderError;
    core::Value orderErrorType;

    // Declared for the screens; no reply fills them.
    core::Value orderRules;
    core::Value orderAgentId;
    core::Value orderInfo;
    core::Value orderKey;
};

} // namespace lirvo
