#pragma once

#include "core/Value.h"

namespace lirvo {

// A search suggestion of the older interface, as the reply delivered each
// value (null when absent).
struct SearchAutoItem {
    core::Value type;   // "type"
    core::Value name;   // "value"
    core::Value autoId; // "id"
};

} // namespace lirvo
