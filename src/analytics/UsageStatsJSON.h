#pragma once

#include "connect/HROSDKJSON.h"

namespace lirvo {

// The usage analytics' parser and writer in one object.
// Usage analytics carries the connect layer's JSON codec under its own
// names: the same class, error codes, texts and domain, not a copy of it.
using UsageStatsJSON = HROSDKJSON;

} // namespace lirvo
