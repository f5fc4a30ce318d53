#pragma once

#include "connect/HROSDKJSONBase.h"

namespace lirvo {

// What the usage analytics' JSON parser, writer and the two together share.
// Usage analytics carries the connect layer's JSON codec under its own
// names: the same class, error codes, texts and domain, not a copy of it.
using UsageStatsJsonBase = HROSDKJSONBase;

} // namespace lirvo
