#include "service/ReplyFacts.h"
#include "foundation/json/Json.h"
#include "service/ChangeOutcome.h"
#include "service/ReadVerdict.h"
#include "service/ReplyFields.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lirvo::testing {
namespace {

// The two readings of "isok" where they part: a read takes the value's integer reading (its
// prefix, its whole part, true as 1), a change only a plain whole number. Each row also says what
// the reading's users make of it: a read's verdict, and a change's outcome.
TEST(ReplyFacts, TheTwoReadingsOfIsokPartWhereAChangeCannotBeSure) {
    struct Case {
        const char* what;
        const char* isok; // as the reply's JSON spells it
        std::optional<long long> forReads;
        std::optional<long long> forChanges;
        ReadVerdict::Kind read; // a read whose payload was there
        ChangeOutcome::Kind change;
    };
    using V = ReadVerdict::Kind;
    constexpr ChangeOutcome::Kind kUnknown = ChangeOutcome::Kind::kUnknown;
    const Case cases[] = {
        {"a yes with words after it", R"("1abc")", 1, std::nullopt, V::Answered, kUnknown},
        {"a yes with a point", R"("1.0")", 1, std::nullopt, V::Answered, kUnknown},
        {"a fraction above one", "1.9", 1, std::nullopt, V::Answered, kUnknown},
        {"true", "true", 1, std::nullopt, V::Answered, kUnknown},
        {"a word", R"("yes")", 0, std::nullopt, V::Refused, kUnknown},
        {"an empty text", R"("")", 0, std::nullopt, V::Refused, kUnknown},
        {"a list", "[1]", 0, std::nullopt, V::Refused, kUnknown},
        {"a number past any count", "1e20", INT64_MAX, std::nullopt, V::Refused, kUnknown},
        {"a no with words after it", R"("0 - try later")", 0, std::nullopt, V::Refused, kUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = std::string(R"({"isok":)") + c.isok + R"(,"msg":"m","result":{}})";
        const core::Value reply = json::JSONValue(text);
        ASSERT_TRUE(reply.isDictionary());
        EXPECT_EQ(ReplyFacts::isokForReads(reply), c.forReads);
        EXPECT_EQ(ReplyFacts::isokForChanges(reply), c.forChanges);
        EXPECT_EQ(ReplyFields::isSuccess(reply), c.forReads == 1);
        EXPECT_EQ(ReplyFields::isFailure(reply), c.forReads == 0);
        EXPECT_EQ(ReadVerdict::of(reply, ReplyFields::isSuccess(reply), 200).kind(), c.read);
        const ChangeOutcome outcome = ChangeOutcome::ofReply(200, text);
        EXPECT_EQ(ChangeOutcome::word(outcome.kind), std::string(ChangeOutcome::word(c.change)));
        EXPECT_EQ(outcome.isok(), c.forChanges);
    }
}

// Where both readings agree, a change is as sure as a read, and the first server error is one
// status for both: from it on, a yes is no answer to a read and no done to a change.
TEST(ReplyFacts, BothReadingsAgreeOnPlainNumbersAndOneStatusIsTheFirstServerError) {
    for (const char* isok : {"1", R"(" 1 ")", "1.0"}) {
        SCOPED_TRACE(isok);
        const std::string text = std::string(R"({"isok":)") + isok + "}";
        const core::Value reply = json::JSONValue(text);
        EXPECT_EQ(ReplyFacts::isokForReads(reply), 1);
        EXPECT_EQ(ReplyFacts::isokForChanges(reply), 1);
        EXPECT_TRUE(ChangeOutcome::ofReply(499, text).done());
        EXPECT_TRUE(ReadVerdict::of(reply, true, 499).isAnswered());
        EXPECT_TRUE(ChangeOutcome::ofReply(ReplyFacts::kFirstServerErrorStatus, text).unknown());
        EXPECT_FALSE(ReadVerdict::of(reply, true, ReplyFacts::kFirstServerErrorStatus).isAnswered());
    }
    EXPECT_EQ(ReplyFacts::kFirstServerErrorStatus, 500);
    const core::Value noIsok = json::JSONValue(R"({"isok":null})");
    EXPECT_EQ(ReplyFacts::isokForReads(noIsok), std::nullopt);
    EXPECT_EQ(ReplyFacts::isokForChanges(noIsok), std::nullopt);
    EXPECT_EQ(ReplyFacts::isokForReads(json::JSONValue("[1]")), std::nullopt);
}

} // namespace
} // namespace lirvo::testing
