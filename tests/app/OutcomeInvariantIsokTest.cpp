// The explorer reads a reply's isok on its own, as the service layer reads it for a change (a whole
// number, finite and small enough to convert; the text of one), and never by converting a number
// it cannot hold.
#include "explorer/OutcomeInvariant.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lirvo::explorer {
namespace {

TEST(OutcomeInvariantIsokTest, AWholeNumberInRangeIsReadAndNothingElse) {
    struct Case {
        const char* body;
        std::optional<long long> isok;
    };
    const Case cases[] = {
        {R"({"isok":1})", 1},
        {R"({"isok":0})", 0},
        {R"({"isok":1.0})", 1},
        {R"({"isok":-2.0})", -2},
        {R"({"isok":" 1 "})", 1},
        {R"({"isok":999999999999999.0})", 999999999999999LL},
        {R"({"isok":1.5})", std::nullopt},
        // Past the range the service's reading takes: no number, whatever it converts to.
        {R"({"isok":1e15})", std::nullopt},
        {R"({"isok":-1e15})", std::nullopt},
        {R"({"isok":1e300})", std::nullopt},
        {R"({"isok":-1e300})", std::nullopt},
        {R"({"isok":9.3e18})", std::nullopt},
        {R"({"isok":-9.223372036854775808e18})", std::nullopt},
        {R"({"isok":"yes"})", std::nullopt},
        {R"({"msg":"ok"})", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutcomeInvariant::isokOf(c.body), c.isok) << c.body;
}

} // namespace
} // namespace lirvo::explorer
