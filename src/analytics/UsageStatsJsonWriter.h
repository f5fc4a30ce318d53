#pragma once

#include "connect/HROSDKJSONWriter.h"

namespace lirvo {

// Values to JSON text for usage analytics, compact and unsorted unless told otherwise.
// Usage analytics carries the connect layer's JSON codec under its own
// names: the same class, error codes, texts and domain, not a copy of it.
using UsageStatsJsonWriter = HROSDKJSONWriter;

} // namespace lirvo
