#pragma once

#include "social/FNObject.h"

#include <optional>
#include <string>

namespace lirvo {

// The content of an authorisation request from the Finch app.
class FNAuthInternal final : public FNObject {
public:
    std::optional<std::string> scope;
    std::optional<std::string> state;
};
} // namespace lirvo
