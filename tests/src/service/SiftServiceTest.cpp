#include "MemberServiceTestSupport.h"

#include "service/SiftService.h"

namespace lirvo::testing {
namespace {

using core::Value;

// The paths pick out logged requests by address, and those for brands and crash records also say
// which reply to replace.
const std::string kBrandsPath = "/v20/checkPinPaiByCity.php";
const std::string kChainsPath = "/v20/getLiansuoByCity.php";
const std::string kAreaKindsPath = "/v20/checkSqDibiao.php";
const std::string kAreasPath = "/v20/getShaiXuan.php";
const std::string kSiftCrashPath = "/v20/app_error_feedback.php";

using SiftServiceTest = MemberServiceTest;

TEST_F(SiftServiceTest, EachFilterCallIsSentWithItsParametersInOrderAndItsCode) {
    struct Case {
        std::function<void(SiftService&)> call;
        std::string path;
        // Compared as one whole string, so the order of the parameters and their encoding count as
        // well as their values.
        std::string rawQuery;
        unsigned state;
    };
    // The expected order differs per call: "code" precedes "os" for the brands and follows it for
    // the others. What is signed differs too, as "type" enters the code for the chains but not for
    // the areas.
    const std::vector<Case> cases = {
        // The code comes before os here.
        {[](auto& s) {
             s.checkPinpaiByCity(dict({{"ecityid", "0101"}}));
         },
         kBrandsPath, "ecityid=0101&code=" + Constants::requestCode({"0101"}) + "&os=ios",
         SiftService::kCheckPinpaiByCity},
        // The city id and the category key signed one after the other: "01013" and the salt.
        {[](auto& s) {
             s.getLiansuoByCity(dict({{"ecityid", "0101"}, {"type", 3}}));
         },
         kChainsPath,
         "ecityid=0101&type=3&os=ios&code=" +
             pythonMd5("01013" + std::string(Constants::kDefaultRequestCodeSalt)),
         SiftService::kGetLiansuoByCity},
        {[](auto& s) {
             s.checkSqDibiao(dict({{"cityid", "0101"}}));
         },
         kAreaKindsPath, "cityid=0101&os=ios&code=" + Constants::requestCode({"0101"}),
         SiftService::kCheckSqDibiao},
        // Signed by the city alone, as the district categories are.
        {[](auto& s) {
             s.getSaixuan(dict({{"type", "shangyequ"}, {"cityid", "0101"}}));
         },
         kAreasPath, "type=shangyequ&cityid=0101&os=ios&code=" + Constants::requestCode({"0101"}),
         SiftService::kGetSaixuan},
    };
    // One service makes all the calls, so the state in the last log line has to change with each
    // of them.
    auto service = make<SiftService>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(finish([&] { c.call(*service); }));
        EXPECT_EQ(lastRequest(c.path).rawQuery, c.rawQuery);
        EXPECT_EQ(lastRequest(c.path).status, 200);
        EXPECT_EQ(log->back(), "finished 12 state " + std::to_string(c.state));
    }
}

TEST_F(SiftServiceTest, TheCrashRecordGoesOutWithTheAgentIdItIsSignedWith) {
    struct Case {
        Value dic;
        std::string agentId;
    };
    // The first record names no agent, so 182 has to be filled in, both as the "agent_id" field
    // and as the input of the code. The second brings its own 200, which must replace the default
    // in both places.
    const std::vector<Case> cases = {
        {dict({{"title1", "NSRangeException"}, {"title2", "<error = x>"}, {"body", "0 lirvo\n"}}), "182"},
        {dict({{"agent_id", "200"}, {"title1", "t"}, {"title2", "u"}, {"body", "v"}}), "200"},
    };
    auto service = make<SiftService>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.agentId);
        ASSERT_TRUE(finish([&] { service->app_error_feedback(c.dic); }));
        booking::LoggedRequest sent = lastRequest(kSiftCrashPath);
        EXPECT_EQ(sent.method, "POST");
        // Compares the field names as a sequence, so a missing, additional or reordered field
        // fails here before any value is looked at.
        EXPECT_EQ(sent.paramNames(),
                  (std::vector<std::string>{"os", "code", "agent_id", "title1", "title2", "body"}));
        EXPECT_EQ(sent.form.value("os"), "ios");
        EXPECT_EQ(sent.form.value("code"), Constants::requestCode({c.agentId}));
        EXPECT_EQ(sent.form.value("agent_id"), c.agentId);
        EXPECT_EQ(sent.form.value("title1"), c.dic["title1"].description());
        // The first record's body ends in a line break, which has to survive the encoding of the
        // form.
        EXPECT_EQ(sent.form.value("body"), c.dic["body"].description());
        EXPECT_EQ(service->errorFeedbackAccepted(), true);
        EXPECT_EQ(log->back(), "finished 12 state 4");
    }
    // Counted after both calls: two records mean that each call was stored once.
    EXPECT_EQ(server.withState([](booking::ServiceState& state) { return state.crashRecords.size(); }), 2u);
}

TEST_F(SiftServiceTest, BrandsAndTheirChainsDistrictsAndTheirEntries) {
    auto service = make<SiftService>();
    ASSERT_TRUE(finish([&] { service->checkPinpaiByCity(dict({{"ecityid", "0101"}})); }));
    const Value brands = service->checkPinpaiByCityArray();
    // The loop below reads entries 0 and 1, so fewer than two categories must stop the case here.
    ASSERT_GE(brands.size(), 2u);
    // The brand picker asks for the chains of the first two categories, one after the other.
    for (std::size_t i = 0; i < 2; ++i) {
        // The type comes from the brands reply instead of a fixed number, which shows that the
        // keys of one reply are accepted by the next call.
        ASSERT_TRUE(finish([&] {
            service->getLiansuoByCity(dict({{"ecityid", "0101"}, {"type", brands.at(i)["key"]}}));
        }));
        ASSERT_TRUE(service->getLiansuoByCityArray().isArray());
        ASSERT_FALSE(service->getLiansuoByCityArray().empty());
        EXPECT_TRUE(service->getLiansuoByCityArray().at(0).contains("id"));
        EXPECT_TRUE(service->getLiansuoByCityArray().at(0).contains("name"));
    }

    EXPECT_TRUE(service->arrayCheckSqDibiao().isNull()) << "nothing before the first reply";
    ASSERT_TRUE(finish([&] { service->checkSqDibiao(dict({{"cityid", "0101"}})); }));
    const Value kinds = service->arrayCheckSqDibiao();
    ASSERT_EQ(kinds.size(), 4u);
    EXPECT_EQ(kinds.at(0)["key"].description(), "shangyequ");
    ASSERT_TRUE(finish([&] {
        // The first kind's key, "shangyequ", becomes the type of this request, so the list of
        // kinds has to be fetched beforehand.
        service->getSaixuan(dict({{"type", kinds.at(0)["key"]}, {"cityid", "0101"}}));
    }));
    ASSERT_FALSE(service->arrayGetSaixuan().empty());
    EXPECT_EQ(service->arrayGetSaixuan().at(0)["name"].description(), "云岫商圈");

    // A crash record's reply leaves the four lists alone.
    const Value before[] = {service->checkPinpaiByCityArray(), service->getLiansuoByCityArray(),
                            service->arrayCheckSqDibiao(), service->arrayGetSaixuan()};
    ASSERT_TRUE(finish([&] {
        service->app_error_feedback(dict({{"title1", "a"}, {"title2", "b"}, {"body", "c"}}));
    }));
    // Asks for the same object and not merely equal content, so a list that was cleared and
    // rebuilt with the same entries would fail too.
    EXPECT_TRUE(service->checkPinpaiByCityArray().isSameObject(before[0]));
    EXPECT_TRUE(service->getLiansuoByCityArray().isSameObject(before[1]));
    EXPECT_TRUE(service->arrayCheckSqDibiao().isSameObject(before[2]));
    EXPECT_TRUE(service->arrayGetSaixuan().isSameObject(before[3]));
}

TEST_F(SiftServiceTest, ARefusedOrUnreadableReplyLeavesTheListNil) {
    struct Case {
        std::string body;
        bool nil;
        bool accepted; // as a crash record's reply
    };
    // Only an "isok" of zero, as number or string, or an unreadable body counts as a refusal; a
    // reply without "isok" is taken as a success. In each row `accepted` is the opposite of `nil`,
    // because both calls judge the body alike.
    const std::vector<Case> cases = {
        {R"({"isok":1,"result":[{"name":"经济连锁","key":"1"}]})", false, true},
        {R"({"result":[{"name":"经济连锁","key":"1"}]})", false, true},
        {R"({"isok":0,"msg":"城市不存在","result":[]})", true, false},
        {R"({"isok":"0"})", true, false},
        {"Internal Server Error", true, false},
    };
    // Kept across the rows on purpose of the check: the second row leaves a list behind, so the
    // null expected in the third shows that a refusal clears the earlier result.
    auto service = make<SiftService>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // The replacement serves one reply, so it is set again for every row and always before the
        // call that uses it up.
        server.replaceReply(kBrandsPath, c.body, 1);
        // The call has to come to an end even when the body cannot be read; the failure shows in
        // the null list.
        ASSERT_TRUE(finish([&] { service->checkPinpaiByCity(dict({{"ecityid", "0101"}})); }));
        EXPECT_EQ(service->checkPinpaiByCityArray().isNull(), c.nil);

        server.replaceReply(kSiftCrashPath, c.body, 1);
        ASSERT_TRUE(finish([&] { service->app_error_feedback(dict({{"title1", "a"}})); }));
        EXPECT_EQ(service->errorFeedbackAccepted(), c.accepted);
    }
    // Checked after all the rows, so neither a refusal, with or without a message, nor an
    // unreadable body may have raised an alert.
    EXPECT_TRUE(ui::test::alerts().empty());
}

} // namespace
} // namespace lirvo::testing
