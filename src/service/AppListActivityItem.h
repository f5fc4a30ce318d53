#pragma once

#include "core/Value.h"

namespace lirvo {

// One activity of the message centre's activities tab; each field is the
// reply's member of the same name, null when the reply has none.
struct AppListActivityItem {
    core::Value activity_name;
    core::Value activity_url;
    core::Value activity_starttime;
    core::Value activity_endtime;
};

} // namespace lirvo
