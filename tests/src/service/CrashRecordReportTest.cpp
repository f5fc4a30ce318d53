#include "MemberServiceTestSupport.h"

#include "core/UserDefaults.h"
#include "device/DeviceFacts.h"
#include "service/CrashRecordReport.h"
#include "service/SiftService.h"
#include "ui/Screen.h"

namespace lirvo::testing {
namespace {

using core::Value;

const std::string kCrashPath = "/v20/app_error_feedback.php";

class CrashRecordReportTest : public MemberServiceTest {
protected:
    // "name" becomes title1 and "str" the body, while "reason" and "username" are wrapped into
    // title2. The expected titles below repeat these texts, so both have to change together.
    static Value record() {
        return dict({{"name", "NSInvalidArgumentException"},
                     {"reason", "-[NSNull length]: unrecognized selector"},
                     {"str", "0   lirvo  0x0001 main\n1   lirvo  0x0002 start\n"},
                     {"username", "10012345601"}});
    }

    // Null once the record has been removed, which is how the tests tell a taken record from a
    // kept one.
    static Value stored() {
        return core::UserDefaults::standard().object(CrashRecordReport::kCrashRecordKey);
    }

    // Stores the record afresh, so a caller does not depend on what an earlier send left behind.
    // The checks are EXPECTs because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    std::shared_ptr<CrashRecordReport> sendStored() {
        core::UserDefaults::standard().setObject(CrashRecordReport::kCrashRecordKey, record());
        auto report = CrashRecordReport::create();
        EXPECT_TRUE(report->sendStoredRecord());
        EXPECT_TRUE(server.waitForRequests(kCrashPath, 1, 5));
        return report;
    }

    // Waits until the report's service has nothing more on its way.
    bool settle(const CrashRecordReport& report) {
        return waitFor([&] {
            // The second condition lets the wait end when a try finished without any verdict being
            // set.
            return report.siftService()->errorFeedbackAccepted().has_value() ||
                   !report.siftService()->request();
        });
    }
};

TEST_F(CrashRecordReportTest, TheRecordBecomesTitlesAndBodyWithThePhonesFacts) {
    const CrashRecordReport::Facts facts{"v2.1.1", "320*568", "iPhone 5s (GSM)", "7.0"};
    EXPECT_EQ(
        CrashRecordReport::feedbackDictionary(record(), facts),
        dict({{"body", "0   lirvo  0x0001 main\n1   lirvo  0x0002 start\n"},
              {"title1", "NSInvalidArgumentException"},
              {"title2", "<error = -[NSNull length]: unrecognized selector><soft = v2.1.1><size = 320*568>"
                         "<model = iPhone 5s (GSM)><version = 7.0><username = 10012345601>"}}));

    // A record missing its entries still goes out, with empty texts in their place.
    EXPECT_EQ(
        CrashRecordReport::feedbackDictionary(Value::dictionary(), facts),
        dict({{"body", ""},
              {"title1", ""},
              {"title2", "<error = ><soft = v2.1.1><size = 320*568><model = iPhone 5s (GSM)><version = 7.0>"
                         "<username = >"}}));

    // The facts of this phone: the screen in points, the model's name and the system version.
    ui::Screen::mainScreen().configure({320, 480});
    // The overrides must be set before Facts::current() is called. The machine identifier is
    // translated, "iPhone4,1" to "iPhone 4S", while the system version is passed on unchanged.
    core::Settings::setOverride(device::DeviceFacts::kMachineKey, Value("iPhone4,1"));
    core::Settings::setOverride(device::DeviceFacts::kSystemVersionKey, Value("6.1.3"));
    CrashRecordReport::Facts current = CrashRecordReport::Facts::current();
    EXPECT_EQ(current.screenSize, "320*480");
    EXPECT_EQ(current.model, "iPhone 4S");
    EXPECT_EQ(current.systemVersion, "6.1.3");
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // version number open.
    EXPECT_EQ(current.softVersion.rfind("v", 0), 0u);
}

TEST_F(CrashRecordReportTest, AnAcceptedRecordIsSentOnceAndLeavesTheUserDefaults) {
    ui::Screen::mainScreen().configure({320, 568});
    auto report = sendStored();
    ASSERT_TRUE(settle(*report));
    // Gives work that follows the verdict on the main loop time to run before the defaults are
    // read.
    support::spinMainFor(0.05);

    auto posted = server.withState([](booking::ServiceState& state) { return state.crashRecords; });
    ASSERT_EQ(posted.size(), 1u);
    const CrashRecordReport::Facts facts = CrashRecordReport::Facts::current();
    EXPECT_EQ(posted[0].value("title1"), "NSInvalidArgumentException");
    EXPECT_EQ(posted[0].value("title2"),
              "<error = -[NSNull length]: unrecognized selector><soft = " + facts.softVersion +
                  "><size = 320*568><model = " + facts.model + "><version = " + facts.systemVersion +
                  "><username = 10012345601>");
    EXPECT_EQ(posted[0].value("body"), "0   lirvo  0x0001 main\n1   lirvo  0x0002 start\n");
    EXPECT_EQ(posted[0].value("agent_id"), "182");
    EXPECT_TRUE(stored().isNull());

    // Nothing is left to send at the next start.
    EXPECT_FALSE(CrashRecordReport::create()->sendStoredRecord());
    // A request sent by mistake needs time to arrive, so the count is read only after a pause.
    support::spinMainFor(0.1);
    EXPECT_EQ(server.requestCount(kCrashPath), 1u);
}

TEST_F(CrashRecordReportTest, ARecordTheServiceDidNotAcceptStaysForTheNextStart) {
    struct Case {
        std::string what;
        std::function<void()> script;
        bool alert;
    };
    const std::vector<Case> cases = {
        {"refused", [&] { server.replaceReply(kCrashPath, R"({"isok":0,"msg":"签名错误"})", 1); }, false},
        {"server error page",
         [&] {
             server.replaceReply(kCrashPath, booking::ScriptedReply{500, "oops", "text/html", {}}, 1);
         },
         false},
        // Every try: the engine may try a dropped kept-alive connection once more. The
        // connection closed after the whole record went out: the service may have it, so
        // no alert says the connection failed; the record stays and goes again.
        {"connection dropped", [&] { server.dropConnection(kCrashPath); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a script from the previous case could still apply, and sendStored() would
        // be satisfied by the previous case's request.
        server.clearScripts();
        server.clearRequests();
        c.script();
        auto report = sendStored();
        ASSERT_TRUE(settle(*report));
        support::spinMainFor(0.05);
        // The verdict is optional: false and no verdict at all both pass, and only true fails.
        EXPECT_NE(report->siftService()->errorFeedbackAccepted(), true);
        EXPECT_EQ(stored(), record());
        EXPECT_EQ(!ui::test::alerts().empty(), c.alert)
            << "only a refused connection shows the network alert";
        // An alert left open would be counted in the next case.
        while (ui::test::pressAlertButton("确定")) {
        }
    }
    // The next start sends it again, and this time it is taken.
    server.clearScripts();
    // Nothing is stored here: the new report finds the record that the last case left behind.
    auto report = CrashRecordReport::create();
    ASSERT_TRUE(report->sendStoredRecord());
    ASSERT_TRUE(settle(*report));
    EXPECT_TRUE(stored().isNull());
}

TEST_F(CrashRecordReportTest, NoRecordOrAValueThatIsNoRecordSendsNothing) {
    EXPECT_FALSE(CrashRecordReport::create()->sendStoredRecord());
    core::UserDefaults::standard().setObject(CrashRecordReport::kCrashRecordKey, Value("garbage"));
    EXPECT_FALSE(CrashRecordReport::create()->sendStoredRecord());
    EXPECT_EQ(stored(), Value("garbage")) << "left as it was";
    support::spinMainFor(0.1);
    EXPECT_EQ(server.requestCount(kCrashPath), 0u);
}

} // namespace
} // namespace lirvo::testing
