#pragma once

#include "core/Value.h"

namespace lirvo {

// One recommended application of the older app-list call; null where the
// reply has no such member.
struct RecommendApp {
    core::Value app_id;      // "id"
    core::Value app_name;    // "app_name"
    core::Value app_desc;    // "app_desc"
    core::Value app_icon;    // "app_icon": address of the icon
    core::Value app_downurl; // "app_downurl": address of the store page
};

} // namespace lirvo
