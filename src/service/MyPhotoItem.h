#pragma once

#include "core/Value.h"

namespace lirvo {

// One photo of a stay on the photo wall; null where the reply has no member.
struct MyPhotoItem {
    core::Value bigpic;   // address of the large image
    core::Value pic;      // address of the thumbnail
    core::Value jiangjin; // bonus earned by the photo
    // Review state, read as an integer: 1 or more passed, 0 waiting, below 0 rejected.
    core::Value shenhe;
    core::Value type;    // the photo's type code
    core::Value yuanyin; // reason of a rejection
};

} // namespace lirvo
