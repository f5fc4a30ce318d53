#pragma once

#include "core/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace lirvo {

// Told the outcome of one login (through the Kite or Kitezone application,
// or the web). Every operation is optional: the defaults do nothing.
class HeronLoginDelegate {
public:
    virtual ~HeronLoginDelegate() = default;

    virtual void heronDidLogin() {}
    // `cancelled`: the user cancelled.
    virtual void heronDidNotLogin(bool /*cancelled*/) {}
    virtual void heronDidNotNetWork() {}
    // A replacement for the permissions about to be asked for; none keeps them.
    virtual std::optional<std::vector<std::string>>
    getAuthorizedPermissions(const std::vector<std::string>& /*permissions*/,
                             const core::Value& /*extraParams*/) {
        return std::nullopt;
    }
};

} // namespace lirvo
