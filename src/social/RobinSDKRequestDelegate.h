#pragma once

#include "core/Error.h"

#include <optional>
#include <string>

namespace lirvo {

// Told the answer of a token revocation or an invitation: the body as text
// (none when there was no answer) and the error, if any. On the main thread.
class RobinSDKRequestDelegate {
public:
    virtual ~RobinSDKRequestDelegate() = default;
    virtual void didReceiveRobinSDKResponse(const std::optional<std::string>& /*result*/,
                                            const std::optional<core::Error>& /*error*/) {}
};

} // namespace lirvo
