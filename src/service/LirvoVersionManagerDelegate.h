#pragma once

#include "core/Value.h"

#include <string>

namespace lirvo {

// What the version manager tells its delegate, always on the main thread.
// Both operations are optional: the defaults do nothing.
class LirvoVersionManagerDelegate {
public:
    virtual ~LirvoVersionManagerDelegate() = default;

    // The answer of a version check: whether a newer version exists, whether
    // the update is mandatory, where to get it, the text to show and the new
    // version's number. Not sent, failed or not newer: NO, NO and empty texts.
    virtual void checkVersionFinish(bool /*needUpdate*/, bool /*isEnforceUpdate*/,
                                    const std::string& /*updateUrl*/, const std::string& /*updateMsg*/,
                                    const std::string& /*versions*/) {}
    // The place of a position: the reply's "result" dictionary, whose
    // "ecityid" and "name" are the city's id and name.
    virtual void getMyLoactionFinish(const core::Value& /*result*/) {}
};

} // namespace lirvo
