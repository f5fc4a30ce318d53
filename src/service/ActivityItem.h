#pragma once

#include "core/Value.h"

namespace lirvo {

// One promotion of the home screen's banner. Each field is null until set;
// the promotion call fills only the name, the banner picture and the page.
struct ActivityItem {
    core::Value activityId;
    core::Value activityName; // "name"
    core::Value activityPic;  // "pic": address of the banner picture
    core::Value activityUrl;  // "url": address of the promotion page
    core::Value activityStartTime;
    core::Value activityOs;
    core::Value activityEndTime;
    core::Value activitySort;
};

} // namespace lirvo
