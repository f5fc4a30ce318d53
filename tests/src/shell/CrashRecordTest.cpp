/*
 * Follows a crash record from the failing process to the server: the handler stores it in the user
 * defaults under NSException, the next launch posts it, and the record is removed once the server
 * has accepted it. Dropping the standard defaults object makes the next read come from the file,
 * so a test can tell a saved record from one held in memory.
 */
#include "ShellTestSupport.h"

#include "service/CrashRecordReport.h"
#include "service/SiftService.h"
#include "storage/KeychainUtils.h"
#include "storage/LocalFileTool.h"

#include <stdexcept>
#include <thread>

namespace lirvo::testing {
namespace {

using core::Value;

const std::string kCrashPath = "/v20/app_error_feedback.php";

class CrashRecordTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Without this value a launch would show the first-run guide.
        defaults().setString(AppDelegate::kAppFirstGOKey, AppDelegate::kGuideSeenValue);
    }

    // Two stack lines are enough to show that the record ends each of them with a newline, the
    // last one included.
    static ui::UncaughtException failure(std::string reason) {
        return {"NSRangeException",
                std::move(reason),
                {"0   lirvo   0x1000 -[HotelList row]", "1   lirvo   0x2000 main"}};
    }
};

TEST_F(CrashRecordTest, TheHandlerKeepsTheFailureWithTheSignedInUser) {
    launch();
    MyLirvoObject::sharedMyLirvoObject()->setUsername("10012345601");
    ASSERT_TRUE(ui::UncaughtExceptionHandler::report(failure("index 9 beyond bounds [0 .. 3]")));
    // The failure carries no user name, so the one in the record comes from the shared object at
    // the moment of the report.
    EXPECT_EQ(
        defaults().object("NSException"),
        Value::dictionary({{"name", Value("NSRangeException")},
                           {"reason", Value("index 9 beyond bounds [0 .. 3]")},
                           {"str", Value("0   lirvo   0x1000 -[HotelList row]\n1   lirvo   0x2000 main\n")},
                           {"username", Value("10012345601")}}));
    // Written to the file at once: the process is about to end.
    core::UserDefaults::resetStandardForTesting();
    EXPECT_EQ(defaults().object("NSException")["reason"], Value("index 9 beyond bounds [0 .. 3]"));
}

TEST_F(CrashRecordTest, TheNextLaunchSendsTheRecordAndForgetsIt) {
    launch();
    ASSERT_TRUE(ui::UncaughtExceptionHandler::report(failure("")));
    auto app = relaunch();
    auto sent = server.requests(kCrashPath);
    ASSERT_EQ(sent.size(), 1u);
    const CrashRecordReport::Facts facts = CrashRecordReport::Facts::current();
    // A failure without a reason: the report starts with an empty error part.
    EXPECT_EQ(sent[0].param("title1"), "NSRangeException");
    // The user name at the end is empty because this test sets none.
    EXPECT_EQ(sent[0].param("title2"), "<error = ><soft = " + facts.softVersion +
                                           "><size = 320*568><model = " + facts.model +
                                           "><version = " + facts.systemVersion + "><username = >");
    EXPECT_EQ(sent[0].param("body"), "0   lirvo   0x1000 -[HotelList row]\n1   lirvo   0x2000 main\n");
    EXPECT_TRUE(app->siftService());
    EXPECT_TRUE(defaults().object("NSException").isNull());

    // The record is gone by now, so a further start adds no request and the count stays at 1.
    relaunch();
    EXPECT_EQ(server.requestCount(kCrashPath), 1u);
}

TEST_F(CrashRecordTest, ARefusedOrLostRecordStaysForTheNextLaunch) {
    defaults().setObject("NSException", AppDelegate::crashRecord(failure("lost"), ""));
    // The reply arrives but says isok 0, and that alone must keep the record.
    server.replaceReply(kCrashPath, R"({"isok":0,"msg":"busy"})", 1);
    launch();
    EXPECT_EQ(server.requestCount(kCrashPath), 1u);
    EXPECT_EQ(defaults().object("NSException")["reason"], Value("lost"));

    // Lost on the way: a report (a POST) is never sent twice.
    server.dropConnection(kCrashPath, 1);
    // From 1 to 2: a retry of the dropped post would have made it 3.
    relaunch();
    EXPECT_EQ(server.requestCount(kCrashPath), 2u);
    EXPECT_EQ(defaults().object("NSException")["reason"], Value("lost"));

    // The refusal and the dropped connection were each set for one request, so this third post
    // gets the ordinary reply.
    relaunch();
    EXPECT_EQ(server.requestCount(kCrashPath), 3u);
    EXPECT_TRUE(defaults().object("NSException").isNull());
}

TEST_F(CrashRecordTest, NoRecordNoReport) {
    auto app = launch();
    EXPECT_EQ(server.requestCount(kCrashPath), 0u);
    EXPECT_FALSE(app->siftService());
}

// A real exception nobody catches: the process dies, and the record is in
// the defaults file for the next start.
TEST_F(CrashRecordTest, AnUncaughtExceptionEndsTheProcessWithTheRecordOnDisk) {
    launch();
    // The block runs in a child process, so the test sees nothing but what the child wrote to
    // disk. The empty pattern accepts whatever it prints.
    EXPECT_DEATH(
        {
            MyLirvoObject::sharedMyLirvoObject()->setUsername("10012345602");
            // Nobody catches an exception that leaves a thread's body.
            std::thread([] { throw std::out_of_range("row 12 of 3"); }).join();
        },
        "");
    // Defaults already loaded here know nothing of the child's write and have to be read again.
    core::UserDefaults::resetStandardForTesting();
    const Value record = defaults().object("NSException");
    ASSERT_TRUE(record.isDictionary());
    EXPECT_EQ(record["reason"], Value("row 12 of 3"));
    // A substring, because compilers spell a type's name differently.
    EXPECT_NE(record["name"].asString().find("out_of_range"), std::string::npos)
        << record["name"].description();
    EXPECT_EQ(record["username"], Value("10012345602"));
    EXPECT_FALSE(record["str"].asString().empty());
}

} // namespace
} // namespace lirvo::testing
