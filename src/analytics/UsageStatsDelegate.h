#pragma once

#include "core/Value.h"

#include <string>

namespace lirvo {

// What an app may tell usage analytics about itself. Every operation is
// optional: the facade asks only those the delegate says it answers
// (`respondsTo` with "appKey", "channelId", "gender", "user_id", "age",
// "appUpdate:"), and holds the delegate weakly.
class UsageStatsDelegate {
public:
    virtual ~UsageStatsDelegate() = default;

    virtual bool respondsTo(const std::string& /*selector*/) const { return false; }
    virtual core::Value appKey() { return {}; }
    virtual core::Value channelId() { return {}; }
    virtual int gender() { return 0; }
    virtual core::Value user_id() { return {}; }
    virtual int age() { return 0; }
    // The update check's reply; called on the creation queue.
    virtual void appUpdate(const core::Value& /*reply*/) {}
};

} // namespace lirvo
