#include "analytics/UsageStatsJSON.h"
#include "analytics/UsageStatsJsonBase.h"
#include "analytics/UsageStatsJsonParser.h"
#include "analytics/UsageStatsJsonWriter.h"

#include <type_traits>

namespace lirvo {

// The analytics names must stay the connect layer's codec itself: a copy
// would drift from it in errors and texts.
static_assert(std::is_same_v<UsageStatsJSON, HROSDKJSON>);
static_assert(std::is_same_v<UsageStatsJsonParser, HROSDKJSONParser>);
static_assert(std::is_same_v<UsageStatsJsonWriter, HROSDKJSONWriter>);
static_assert(std::is_base_of_v<UsageStatsJsonBase, UsageStatsJSON>);

} // namespace lirvo
