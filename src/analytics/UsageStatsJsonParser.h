#pragma once

#include "connect/HROSDKJSONParser.h"

namespace lirvo {

// JSON text to values for usage analytics.
// Usage analytics carries the connect layer's JSON codec under its own
// names: the same class, error codes, texts and domain, not a copy of it.
using UsageStatsJsonParser = HROSDKJSONParser;

} // namespace lirvo
