#include "analytics/UsageStatsJSON.h"
#include "analytics/UsageStatsJsonBase.h"
#include "analytics/UsageStatsJsonParser.h"
#include "analytics/UsageStatsJsonWriter.h"

#include "src/connect/JsonCodecContract.h"

namespace {

// Usage analytics' names for the same codec: every promise of the connect
// layer's codec holds under them, error domain included.
struct UsageStatsNames {
    using Base = lirvo::UsageStatsJsonBase;
    using Parser = lirvo::UsageStatsJsonParser;
    using Writer = lirvo::UsageStatsJsonWriter;
    using Both = lirvo::UsageStatsJSON;
};

} // namespace

namespace json_contract {
INSTANTIATE_TYPED_TEST_SUITE_P(UsageStats, JsonCodecContract, UsageStatsNames);
} // namespace json_contract
