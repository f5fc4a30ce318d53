#pragma once

#include "core/Error.h"

#include <optional>
#include <string>

namespace lirvo {

class HRLoginViewKit;

// What the web login tells the facade (main thread; both optional). No error
// means the user cancelled.
class HRLoginViewDelegate {
public:
    virtual ~HRLoginViewDelegate() = default;

    virtual void loginViewKitDidSucceedLogin(HRLoginViewKit& /*kit*/, const std::string& /*serial*/) {}
    virtual void loginViewKitDidFailuredWithError(HRLoginViewKit& /*kit*/,
                                                  const std::optional<core::Error>& /*error*/,
                                                  const std::string& /*serial*/) {}
};

} // namespace lirvo
