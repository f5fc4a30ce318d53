/*
 * Runs the public usage interface end to end against two local collectors, the first as main host
 * and the second as fallback. Starting and becoming active make a launch record; leaving saves an
 * exit record to the job file; the next activation uploads both. Further tests cover the send
 * policy, timed and attribute events, the delegate, the online configuration and the update check.
 * Time comes from a manual clock, so delays pass when a test advances it and the main loop runs.
 * Tests wait until nothing is busy before they read the results, since the work is asynchronous.
 */
#include "analytics/UsageStats.h"
#include "analytics/USTUtil.h"
#include "analytics/UncaughtExceptionHandler.h"
#include "analytics/UsageStatsInternal.h"
#include "analytics/UsageStatsSharedUDID.h"
#include "analytics/UsageStatsState.h"

#include "core/Clock.h"
#include "core/DateFormat.h"
#include "core/DictionaryFile.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/NotificationCenter.h"
#include "core/Settings.h"
#include "core/UserDefaults.h"
#include "device/DeviceFacts.h"
#include "device/PasteboardServer.h"
#include "support/MainLoop.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"
#include "support/TempHome.h"
#include "support/TestHttpServer.h"
#include "ui/Application.h"
#include "uitest/Alerts.h"
#include "uitest/Environment.h"
#include "usagestats/Collector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <set>

namespace {

// What python's zlib, parse_qs and json read off an upload's body: `print`
// runs over `c`, the decoded content.
std::string pythonReadsUpload(const std::string& body, const std::string& print) {
    // The body holds arbitrary bytes, so it travels through a file. The directory lives until the
    // function returns, which is after Python has finished.
    support::TempDir scratch;
    const std::string path = scratch.path() + "/body";
    std::ofstream(path, std::ios::binary) << body;
    // The steps undo the upload from the outside in: inflate, parse as a form, take the first
    // content field, parse that as JSON. The caller's print code sits inside a double-quoted shell
    // argument and may use single quotes only.
    const std::string script =
        "import zlib,json,sys;from urllib.parse import parse_qs;"
        "c=json.loads(parse_qs(zlib.decompress(open(sys.argv[1],'rb').read()).decode())"
        "['content'][0]);" +
        print;
    return support::runCommand("python3 -c \"" + script + "\" " + path);
}

using lirvo::UsageStats;
using lirvo::UsageStatsInternal;
using lirvo::UsageStatsState;
using usagestats::Collector;

constexpr const char* kAppKey = "5fd0cdb58a6bf23507dc6323";

// Two collectors let a test tell from their logs which host was asked. Resets are done at the
// start of a test, so its outcome does not depend on how the one before it ended.
class UsageStatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        device::PasteboardServer::resetForTesting();
        lirvo::UsageStatsSharedUDID::resetForTesting();
        UsageStats::resetForTesting();
        core::dates::setTimeZone("Asia/Shanghai");
        core::Settings::setOverride(device::DeviceFacts::kSystemVersionKey, core::Value("7.0"));
        // The collectors must be running before their addresses can be handed out as hosts. Log,
        // configuration and update each have a main and a second host.
        ASSERT_TRUE(first.start());
        ASSERT_TRUE(second.start());
        pointAt(UsageStats::kLogHostKey, first.hostAddress());
        pointAt(UsageStats::kLogSecondHostKey, second.hostAddress());
        pointAt(UsageStats::kConfigHostKey, first.hostAddress());
        pointAt(UsageStats::kConfigSecondHostKey, second.hostAddress());
        pointAt(UsageStats::kUpdateHostKey, first.hostAddress());
        pointAt(UsageStats::kUpdateSecondHostKey, second.hostAddress());
    }
    void TearDown() override {
        // A test that stops at a failed assertion can leave a request held. It has to be answered
        // before waiting, or the wait for idle would run on until its time-out.
        first.release();
        second.release();
        idle();
        UsageStatsInternal::waitForSaves();
        core::Settings::clearOverrides();
        core::dates::resetTimeZone();
    }
    static void pointAt(const char* key, const std::string& host) {
        core::Settings::setOverride(key, core::Value(host));
    }
    static void idle() {
        // An assertion in a helper returns from the helper alone: the test is marked as failed but
        // goes on after the call.
        ASSERT_TRUE(support::spinMainUntil([] { return !UsageStats::busy(); }, 10));
    }
    static void post(const char* name) { core::NotificationCenter::defaultCenter().post(name); }
    // The user leaves the app and comes back, `seconds` before each (the records saved in between).
    void leaveAndComeBack(double seconds) {
        // The clock moves twice, so a call with 60 takes 120 seconds in all. The save is awaited
        // before the return, so that coming back finds the job file complete.
        clock.advance(seconds);
        post(ui::Application::kWillResignActiveNotification);
        UsageStatsInternal::waitForSaves();
        clock.advance(seconds);
        post(ui::Application::kDidBecomeActiveNotification);
    }
    // The app's start: policy 0, then active.
    void startAndActivate(int policy = 0) {
        // Crash reporting is off, so these tests install no exception or signal handler. Policy 0
        // ends up as the one that sends at launch, and the wait makes the upload's outcome visible
        // to the caller.
        UsageStats::setCrashReportEnabled(false);
        UsageStats::startWithAppkey(kAppKey, policy, std::nullopt);
        post(ui::Application::kDidBecomeActiveNotification);
        idle();
    }
    static core::Value& defaultsObject(const char* key, core::Value& out) {
        out = core::UserDefaults::standard().object(key);
        return out;
    }

    support::ManualClock clock;
    support::TempHome home;
    Collector first;
    Collector second;
};

// ---- upload ----

TEST_F(UsageStatsTest, TheLaunchIsPostedDeflatedWithTheSdkHeaderAndPythonReadsIt) {
    // A plain server is used instead of the collector because this test needs the raw body and
    // headers, before anything has decoded them.
    support::TestHttpServer raw;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    raw.route("/app_logs", [&](const support::TestHttpRequest& request) {
        body = request.body;
        headers = request.headers;
        return support::TestHttpReply::text(Collector::kSuccessText);
    });
    // Overrides the host set by the fixture; it has to come before the start, which triggers the
    // upload.
    pointAt(UsageStats::kLogHostKey, "127.0.0.1:" + std::to_string(raw.port()));
    startAndActivate();

    ASSERT_FALSE(body.empty());
    std::map<std::string, std::string> seen;
    for (const auto& [name, value] : headers)
        seen[name] = value;
    EXPECT_EQ(seen["Content-encoding"], "deflate");
    EXPECT_EQ(seen["Content-Type"], "application/x-www-form-urlencoded");
    // The parts are the system with the library version, the escaped app name with its version,
    // the machine with the system version, and the digest of the app key. The key itself does not
    // appear in this header.
    EXPECT_EQ(seen["X-UsageStats-Sdk"],
              "iOS/2.2.0.SharedUDID " + lirvo::USTUtil::urlEncode(lirvo::USTUtil::appDisplayNameString()) +
                  "/" + lirvo::USTUtil::urlEncode(lirvo::USTUtil::appVersionString()) + " iPhone6,1/7.0 " +
                  lirvo::USTUtil::md5Value(kAppKey));
    // The manual clock's start is 2024-01-15 00:00 in Asia/Shanghai.
    EXPECT_EQ(pythonReadsUpload(
                  body, "l=c['body']['launch'];"
                        "print(c['header']['appkey'],len(l),l[0]['date'],l[0]['time'],sorted(c['body']))"),
              std::string(kAppKey) + " 1 2024-01-15 00:00:00 ['launch']\n");
    EXPECT_TRUE(second.requests().size() <= 1u); // only the configuration may go there: it is not asked here
    EXPECT_TRUE(second.requests(Collector::kAppLogsPath).empty());
}

// An app that gives its key and channel through its delegate only: the
// upload's header, the SDK header's hash and the session id all carry them.
TEST_F(UsageStatsTest, TheDelegatesKeyAndChannelReachTheUploadWhenNoneIsStored) {
    // It answers the key and the channel and nothing else, so other values have to come from
    // elsewhere.
    struct Keys final : lirvo::UsageStatsDelegate {
        bool respondsTo(const std::string& selector) const override {
            return selector == "appKey" || selector == "channelId";
        }
        core::Value appKey() override { return core::Value("k"); }
        core::Value channelId() override { return core::Value("c"); }
    };
    support::TestHttpServer raw;
    std::string body;
    std::string sdk;
    raw.route("/app_logs", [&](const support::TestHttpRequest& request) {
        body = request.body;
        sdk = request.header("X-UsageStats-Sdk").value_or("");
        return support::TestHttpReply::text(Collector::kSuccessText);
    });
    pointAt(UsageStats::kLogHostKey, "127.0.0.1:" + std::to_string(raw.port()));
    auto keys = std::make_shared<Keys>();
    UsageStats::setDelegate(keys, 0);
    UsageStats::setCrashReportEnabled(false);
    // The empty key leaves the delegate as the sole source. The delegate is set first, because the
    // session begun by the start already needs the key for its id.
    UsageStats::startWithAppkey("", 0, std::nullopt);
    // The manual clock stands still unless it is advanced, so this is also the second in which the
    // session id is made.
    const auto seconds = static_cast<long long>(core::Clock::now().timeIntervalSince1970());
    post(ui::Application::kDidBecomeActiveNotification);
    idle();

    ASSERT_FALSE(body.empty());
    const std::string md5k = lirvo::USTUtil::md5Value("k");
    ASSERT_GE(sdk.size(), md5k.size());
    // The digest of the key is the last part of the header, so comparing the tail is enough.
    EXPECT_EQ(sdk.substr(sdk.size() - md5k.size()), md5k) << sdk;
    EXPECT_EQ(lirvo::USTUtil::header()["appkey"].description(), "k");
    EXPECT_EQ(lirvo::USTUtil::header()["channel"].description(), "c");
    EXPECT_EQ(pythonReadsUpload(
                  body, "h=c['header'];print(h['appkey'],h['channel'],c['body']['launch'][0]['session_id'])"),
              "k c " + lirvo::USTUtil::md5Value(std::to_string(seconds) + "k") + "\n");
}

TEST_F(UsageStatsTest, OnlyTheExactSuccessTextCountsAndFailuresTryTheSecondHost) {
    struct Case {
        const char* name;
        Collector::Scripted reply;
        bool success;
    };
    // The text is compared as it stands: a missing or an extra blank makes it a failure. The
    // status is not looked at, so the exact text succeeds even with 500.
    const Case cases[] = {
        {"exact", Collector::Scripted::text("{\"success\": \"ok\"}"), true},
        {"exact with status 500", Collector::Scripted::text("{\"success\": \"ok\"}", 500), true},
        {"no blank after the colon", Collector::Scripted::text("{\"success\":\"ok\"}"), false},
        {"trailing blank", Collector::Scripted::text("{\"success\": \"ok\"} "), false},
        {"empty body", Collector::Scripted::text(""), false},
        {"dropped", Collector::Scripted::drop(), false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // A new home for each row, made before the reset, so that neither stored post dates nor a
        // job file come over from the row before.
        support::TempHome fresh;
        UsageStats::resetForTesting();
        first.clearLog();
        second.clearLog();
        // Standing, not once: the engine tries a dropped kept-alive connection once more on a fresh one.
        first.setStandingAnswer(Collector::kAppLogsPath, row.reply);
        // The second host fails as well, so a row that fails on the first host fails entirely and
        // its launch has to be kept.
        second.setStandingAnswer(Collector::kAppLogsPath, Collector::Scripted::text("no"));
        startAndActivate();
        // At least one and not exactly one, since a dropped connection may be tried again by the
        // engine.
        ASSERT_GE(first.requests(Collector::kAppLogsPath).size(), 1u);
        EXPECT_EQ(second.requests(Collector::kAppLogsPath).size(), row.success ? 0u : 1u);
        auto& defaults = core::UserDefaults::standard();
        EXPECT_EQ(defaults.object("lastPostDate").isNull(), !row.success);
        EXPECT_EQ(defaults.object("lastPostInterval").isNull(), !row.success);
        if (row.success) {
            EXPECT_EQ(defaults.stringForKey("lastPostDate"), "2024-01-15");
        }
        // Success takes the launch out of the instance; failure on both hosts leaves it there for
        // a later upload. The stored post date and time change on success alone.
        EXPECT_EQ(UsageStatsInternal::sharedInternal()->instanceLists().launches.size(),
                  row.success ? 0u : 1u);
        EXPECT_FALSE(UsageStats::hasUsageStatsJobRunning());
    }
    const std::string defaultsFile = core::UserDefaults::standardPath();
    EXPECT_FALSE(defaultsFile.empty());
}

TEST_F(UsageStatsTest, TheDefaultsFileKeepsTheLastPostForPython) {
    startAndActivate();
    // Python reads the file and not the process's memory, so the values have to be written out
    // first.
    core::UserDefaults::standard().synchronize();
    // 1705248000 is 2024-01-15 00:00 in Shanghai. The printed .0 shows that the time is stored as
    // a real number.
    EXPECT_EQ(
        support::runCommand("python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                            "print(d['lastPostDate'], d['lastPostInterval'])\" " +
                            core::UserDefaults::standardPath()),
        "2024-01-15 1705248000.0\n");
}

// ---- policy ----

TEST_F(UsageStatsTest, ReportPolicyTable) {
    struct Case {
        int given;
        const char* system;
        int job;
    };
    // The given numbers are mapped: 4 becomes 3, 6 stays 6, and 7 becomes 1 on system 3.1.3 but 2
    // from the 4.0 row. The remaining values in the table, the unknown 9 among them, fall back to
    // 1.
    const Case cases[] = {{4, "7.0", 3}, {6, "7.0", 6}, {7, "3.1.3", 1}, {7, "4.0", 2}, {0, "7.0", 1},
                          {1, "7.0", 1}, {2, "7.0", 1}, {3, "7.0", 1},   {5, "7.0", 1}, {9, "7.0", 1}};
    for (const Case& row : cases) {
        core::Settings::setOverride(device::DeviceFacts::kSystemVersionKey, core::Value(row.system));
        UsageStats::setReportPolicy(row.given);
        EXPECT_EQ(UsageStats::reportPolicy(), row.job) << row.given << " on " << row.system;
    }
    // A stored "report_policy" wins over the one the app gives.
    core::UserDefaults::standard().setInteger("report_policy", 4);
    // The app gives 0 here, which would map to 1; the result 3 can only come from the stored 4.
    UsageStats::startWithAppkey(kAppKey, 0, std::nullopt);
    EXPECT_EQ(UsageStats::reportPolicy(), 3);
}

TEST_F(UsageStatsTest, TheDecisionByKindAndPolicy) {
    startAndActivate(); // launched, and one post made now
    auto& defaults = core::UserDefaults::standard();
    struct Case {
        int policy;
        int kind;
        bool send;
    };
    // The policies are the ones an app gives, mapped before use. 1 sends for kind 0 alone; 7,
    // which is 2 on this system, sends for kind 1 alone; 4, which is 3, does not send for kinds 1
    // and 2.
    const Case cases[] = {{1, 0, true}, {1, 1, false}, {1, 2, false}, {7, 0, false},
                          {7, 1, true}, {7, 2, false}, {4, 1, false}, {4, 2, false}};
    for (const Case& row : cases) {
        UsageStats::setReportPolicy(row.policy);
        EXPECT_EQ(UsageStats::shouldCommitJob(row.kind), row.send) << row.policy << " kind " << row.kind;
    }
    // Policy 3: the day's first launch sends, the second not.
    UsageStats::setReportPolicy(4);
    EXPECT_FALSE(UsageStats::shouldCommitJob(0));
    // One day on, the stored date of the last post is no longer today, so a launch may send again.
    // With no stored date at all it may send too.
    clock.advance(86400);
    EXPECT_TRUE(UsageStats::shouldCommitJob(0));
    defaults.removeObject("lastPostDate");
    EXPECT_TRUE(UsageStats::shouldCommitJob(0));

    // Policy 6, interval 10: 11 s after the last post sends, 10 s not.
    UsageStats::setReportPolicy(6);
    UsageStats::setLogSendInterval(10);
    const double last = core::Clock::now().timeIntervalSince1970();
    // The time is set by hand to now, so the interval counts from a known point.
    defaults.setDouble("lastPostInterval", last);
    clock.advance(10);
    // The elapsed time has to exceed the interval: 10 is not more than 10, 11 is.
    EXPECT_FALSE(UsageStats::shouldCommitJob(2));
    clock.advance(1);
    EXPECT_TRUE(UsageStats::shouldCommitJob(2));
    // A stored interval of 30 wins.
    defaults.setInteger("usagestats_report_interval", 30);
    // 11 seconds have passed, enough for the interval of 10 set in memory but not for the stored
    // 30. After 20 more it is 31.
    EXPECT_FALSE(UsageStats::shouldCommitJob(2));
    clock.advance(20);
    EXPECT_TRUE(UsageStats::shouldCommitJob(2));
    // With no time of a last post there is nothing to wait for, and kind 1 sends under this policy
    // as well.
    defaults.removeObject("lastPostInterval");
    EXPECT_TRUE(UsageStats::shouldCommitJob(1));

    // No IPv4 interface: no job.
    core::Settings::setOverride(device::DeviceFacts::kMachineKey, core::Value("iPhone6,1"));
    core::Settings::setOverride(device::DeviceFacts::kNetworkInterfacesKey,
                                core::Value::array({core::Value::dictionary({{"name", core::Value("lo0")},
                                                                             {"ipv4", core::Value(true)},
                                                                             {"loopback", core::Value(true)},
                                                                             {"up", core::Value(true)}})}));
    EXPECT_TRUE(lirvo::USTUtil::accessString().empty());
    EXPECT_FALSE(UsageStats::shouldCommitJob(1));
}

TEST_F(UsageStatsTest, SetLogSendIntervalBounds) {
    // Values outside 10 to 86400 become 10 and are not moved to the nearer bound: 100000 gives 10,
    // not 86400. The upper bound itself is accepted.
    for (double given : {5.0, 100000.0, 9.99}) {
        UsageStats::setLogSendInterval(given);
        EXPECT_EQ(UsageStats::logSendInterval(), 10.0) << given;
    }
    UsageStats::setLogSendInterval(86400);
    EXPECT_EQ(UsageStats::logSendInterval(), 86400.0);
}

// ---- sessions ----

TEST_F(UsageStatsTest, OneLaunchWhetherActivationComesFirstOrNever) {
    // An answer that is not the success text keeps the launch in the instance list, where it can
    // be counted.
    first.setStandingAnswer(Collector::kAppLogsPath, Collector::Scripted::text("busy"));
    second.setStandingAnswer(Collector::kAppLogsPath, Collector::Scripted::text("busy"));
    startAndActivate();
    // Goes past the 1-second fallback: having become active already, the app must not get a second
    // launch from it.
    clock.advance(1.5);
    support::spinMainFor(0.05);
    idle();
    EXPECT_EQ(UsageStatsInternal::sharedInternal()->instanceLists().launches.size(), 1u);

    // Never active: the 1-second fallback makes the one launch.
    support::TempHome fresh;
    UsageStats::resetForTesting();
    UsageStats::startWithAppkey(kAppKey, 0, std::nullopt);
    support::spinMainFor(0.05);
    idle();
    // The main loop has run but the clock has not moved, so the fallback is not due yet.
    EXPECT_EQ(UsageStatsInternal::sharedInternal()->instanceLists().launches.size(), 0u);
    clock.advance(1.0);
    ASSERT_TRUE(support::spinMainUntil(
        [] { return UsageStatsInternal::sharedInternal()->instanceLists().launches.size() == 1; }, 5));
    idle();
    EXPECT_EQ(UsageStatsInternal::sharedInternal()->instanceLists().launches.size(), 1u);
}

TEST_F(UsageStatsTest, AnExitGoesToTheJobFileAndWithTheNextLaunch) {
    startAndActivate();
    // The stay of three hours is past the two-hour limit, so the exit record carries 60 and not
    // the real length.
    clock.advance(3 * 3600);
    post(ui::Application::kWillResignActiveNotification);
    UsageStatsInternal::waitForSaves();
    // Loading removes the file, which is why the records are put back below.
    core::Value file = UsageStatsInternal::sharedInternal()->loadJobDataFromFile();
    ASSERT_EQ(file["body"]["terminate"].size(), 1u);
    EXPECT_EQ(file["body"]["terminate"].at(0)["duration"].intValue(), 60); // over 2 hours: 60
    // Put back, as it was: the next launch sends it.
    UsageStatsInternal::sharedInternal()->fillJobDataFromDictionary(file);
    UsageStatsInternal::sharedInternal()->jobToFile();
    // Clearing the instance leaves the file as the one place that holds the exit, so finding it in
    // the upload proves that the next launch read the file.
    UsageStatsInternal::sharedInternal()->clearInstanceData();
    // The first launch has been uploaded already; clearing the log lets the count below speak of
    // the next one alone.
    first.clearLog();
    post(ui::Application::kDidBecomeActiveNotification);
    idle();
    auto sent = first.requests(Collector::kAppLogsPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].content["body"]["terminate"].size(), 1u);
    EXPECT_EQ(sent[0].content["body"]["launch"].size(), 1u);
    EXPECT_FALSE(core::FileSystem::exists(UsageStatsInternal::jobFilePath()));
}

// A job file left by an earlier run (or by anyone with the folder) may hold
// records the upload's JSON cannot carry: raw bytes, a date. Those records
// are dropped as the file is read; the others go out with the launch, and
// the uploads after it are not held back by them.
TEST_F(UsageStatsTest, JobFileRecordsJsonCannotCarryAreDroppedAndTheRestAreSent) {
    // The one record made of text and numbers, which JSON can carry; it must survive its bad
    // neighbours in the same file.
    const core::Value good = core::Value::dictionary({{"date", core::Value("2013-05-01")},
                                                      {"time", core::Value("09:05:00")},
                                                      {"session_id", core::Value("earlier")},
                                                      {"duration", core::Value(300)}});
    const core::Value withBytes = core::Value::dictionary(
        {{"date", core::Value("2013-05-01")}, {"time", core::Value(core::Bytes{0x41, 0xd4})}});
    const core::Value withDate = core::Value::dictionary({{"tag", core::Value(core::Date(1.0e9))}});
    const core::Value file = core::Value::dictionary(
        {{"body", core::Value::dictionary({{"launch", core::Value::array({withBytes})},
                                           {"terminate", core::Value::array({good})},
                                           {"event", core::Value::array({withDate})}})}});
    // Nothing has been saved in this new home yet, so the folder for the job file may not exist.
    core::FileSystem::createDirectories(core::FileSystem::cachesDirectory());
    ASSERT_TRUE(core::DictionaryFile::writeToFile(file, UsageStatsInternal::jobFilePath()));

    startAndActivate();
    auto sent = first.requests(Collector::kAppLogsPath);
    ASSERT_EQ(sent.size(), 1u);
    const auto& body = sent[0].content["body"];
    ASSERT_EQ(body["terminate"].size(), 1u);
    EXPECT_EQ(body["terminate"][0]["session_id"], "earlier");
    ASSERT_EQ(body["launch"].size(), 1u); // this launch's own
    // The clock's start time marks this as the new launch; the one from the file had raw bytes as
    // its time.
    EXPECT_EQ(body["launch"][0]["time"], "00:00:00");
    // The dropped record was the one event, and an empty list leaves its key out of the body.
    EXPECT_FALSE(body.contains("event"));
    EXPECT_FALSE(core::FileSystem::exists(UsageStatsInternal::jobFilePath()));
    EXPECT_EQ(UsageStatsInternal::sharedInternal()->instanceLists().launches.size(), 0u);

    // The next upload is not held back either.
    UsageStats::event("after");
    leaveAndComeBack(60);
    idle();
    sent = first.requests(Collector::kAppLogsPath);
    ASSERT_EQ(sent.size(), 2u);
    ASSERT_EQ(sent[1].content["body"]["event"].size(), 1u);
    EXPECT_EQ(sent[1].content["body"]["event"][0]["tag"], "after");
}

// The launch upload is still out when the app leaves and comes back: leaving
// saves the records (the launch among them) to the job file and coming back
// reads them again. Once the held upload succeeds, what it sent leaves memory
// as well as the file: the next upload does not carry the launch again.
TEST_F(UsageStatsTest, ALaunchHeldThroughAnExitAndAReturnIsSentOnce) {
    // Scripted for one request: the first upload hangs until it is released, and later ones get
    // the normal answer.
    first.script(Collector::kAppLogsPath, Collector::Scripted::hold());
    UsageStats::setCrashReportEnabled(false);
    UsageStats::startWithAppkey(kAppKey, 0, std::nullopt);
    post(ui::Application::kDidBecomeActiveNotification);
    ASSERT_TRUE(support::spinMainUntil([&] { return first.heldCount() == 1; }, 10));
    // The job lists hold what is being sent, so this is the exact record to look for in the later
    // requests.
    const core::Value launch = UsageStatsInternal::sharedInternal()->jobLists().launches;
    ASSERT_EQ(launch.size(), 1u);

    // The time away stays within the upload's time-out (the clock is the
    // requests' clock too): a time-out would rightly send the launch again.
    leaveAndComeBack(2);
    first.release();
    idle();

    // The next upload: the app leaves and comes back once more.
    leaveAndComeBack(60);
    idle();

    const auto sent = first.requests(Collector::kAppLogsPath);
    ASSERT_GE(sent.size(), 2u);
    // The three fields together identify a launch. The launch made on each return has another
    // time, so counting launches alone would not tell a repeat from a new one.
    auto same = [&](const nlohmann::json& record) {
        for (const char* key : {"date", "time", "session_id"})
            if (!record.contains(key) || record[key] != launch.at(0)[key].stringValue())
                return false;
        return true;
    };
    std::size_t times = 0;
    // Counts over each upload received so far, not just the last, so a repeat in any of them shows
    // up.
    for (const auto& request : sent)
        if (request.content.contains("body") && request.content["body"].contains("launch"))
            for (const auto& record : request.content["body"]["launch"])
                times += same(record) ? 1 : 0;
    EXPECT_EQ(times, 1u);
    EXPECT_EQ(UsageStatsInternal::sharedInternal()->instanceLists().launches.size(), 0u);
}

// ---- events ----

TEST_F(UsageStatsTest, EventIdsUpTo128BytesAreRecordedOthersWarnEvenWithTheLogOff) {
    UsageStats::setLogEnabled(false);
    core::Log::Capture log;
    // 128 bytes is the longest id accepted. One byte more, an empty id or one of blanks alone adds
    // no event.
    UsageStats::event(std::string(128, 'e'));
    EXPECT_EQ(UsageStatsInternal::sharedInternal()->instanceLists().events.size(), 1u);
    for (const std::string& bad : {std::string(129, 'e'), std::string(), std::string(" \t ")}) {
        UsageStats::event(bad);
        EXPECT_EQ(UsageStatsInternal::sharedInternal()->instanceLists().events.size(), 1u);
    }
    EXPECT_NE(log.text().find("(Warning) UsageStats event_id (" + std::string(129, 'e') +
                              ") max bytes length > 128"),
              std::string::npos);
    EXPECT_EQ(log.text().find("UsageStats: "), std::string::npos); // the switch keeps the rest quiet
}

TEST_F(UsageStatsTest, TimedEventsNestLastInFirstOutAndSixHoursAreDropped) {
    // The first event runs from second 0 to 6 and the second from 1 to 3. An end closes the latest
    // open begin with the same name and label, so 2000 ms is recorded first and 6000 ms after it.
    UsageStats::beginEvent("load", std::optional<std::string>("a"));
    clock.advance(1);
    UsageStats::beginEvent("load", std::optional<std::string>("a"));
    clock.advance(2);
    UsageStats::endEvent("load", std::optional<std::string>("a")); // the inner: 2 s
    clock.advance(3);
    UsageStats::endEvent("load", std::optional<std::string>("a")); // the outer: 6 s
    // An end without an open begin adds nothing, so two events remain.
    UsageStats::endEvent("load", std::optional<std::string>("a")); // none left
    auto events = UsageStatsInternal::sharedInternal()->instanceLists().events;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events.at(0)["du"].intValue(), 2000);
    EXPECT_EQ(events.at(1)["du"].intValue(), 6000);

    UsageStats::beginEvent("long");
    // Exactly six hours is already too long.
    clock.advance(6 * 3600);
    UsageStats::endEvent("long");
    EXPECT_EQ(UsageStatsInternal::sharedInternal()->instanceLists().events.size(), 2u);
}

// Both timed paths, the event and the keyed one (`endEvent:primarykey:`):
// under 6 hours an event carries its "du"; from 6 hours on it is dropped,
// also past the 24.8 days a 32-bit count of milliseconds holds.
TEST_F(UsageStatsTest, TimedEventsOfSixHoursOrMoreAreDroppedHoweverLong) {
    struct Row {
        const char* name;
        double seconds;
        std::optional<long long> du; // none: dropped
    };
    // 25 days are 2,160,000,000 ms, past the largest signed 32-bit number, 2,147,483,647. Wrapped
    // round, that would be negative and pass as shorter than six hours. 5 hours give 18,000,000
    // ms.
    const std::vector<Row> rows = {
        {"5 hours", 5 * 3600, 5LL * 3600 * 1000}, {"6 hours", 6 * 3600, std::nullopt},
        {"24 days", 24 * 86400, std::nullopt},    {"25 days", 25 * 86400, std::nullopt},
        {"50 days", 50 * 86400, std::nullopt},    {"400 days", 400 * 86400, std::nullopt},
    };
    auto internal = UsageStatsInternal::sharedInternal();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one instance and the 5-hour event stays in it, so each row compares with
        // the count before it and not with a fixed number.
        const std::size_t events = internal->instanceLists().events.size();
        UsageStats::beginEvent("stay");
        clock.advance(row.seconds);
        UsageStats::endEvent("stay");
        auto lists = internal->instanceLists();
        ASSERT_EQ(lists.events.size(), events + (row.du ? 1u : 0u));
        if (row.du) {
            EXPECT_EQ(lists.events.at(events)["du"].asInteger(), *row.du);
        }

        const std::size_t keyed = lists.currentEkvArray.size();
        // The keyed form is closed by name and key together and lands in another list than the
        // plain event, so it is measured separately.
        UsageStats::beginEvent("stay", "room", core::Value::dictionary({{"hotel", core::Value("1")}}));
        clock.advance(row.seconds);
        UsageStats::endEventPrimaryKey("stay", "room");
        lists = internal->instanceLists();
        ASSERT_EQ(lists.currentEkvArray.size(), keyed + (row.du ? 1u : 0u));
        if (row.du) {
            EXPECT_EQ(lists.currentEkvArray.at(keyed)["du"].asInteger(), *row.du);
        }
    }
}

// Events with attributes: the plain form goes straight into the session's
// list (with its durations when given); the keyed form waits for its end.
// What lacks an id, attributes or key is dropped.
TEST_F(UsageStatsTest, AttributeEventsAndKeyedTimedEventsJoinTheSessionsList) {
    auto internal = UsageStatsInternal::sharedInternal();
    const core::Value room =
        core::Value::dictionary({{"hotel", core::Value("1001")}, {"room", core::Value("2")}});
    UsageStats::eventAttributes("pay", room);
    // The last argument is the duration, stored just as it is given, while the call without it
    // leaves the field out.
    UsageStats::eventAttributes("pay", room, 5);
    UsageStats::eventAttributes("pay", core::Value::dictionary());
    UsageStats::eventAttributes("", room);
    auto lists = internal->instanceLists();
    // Four calls, two entries: the one with empty attributes and the one with an empty id are
    // dropped.
    ASSERT_EQ(lists.currentEkvArray.size(), 2u);
    EXPECT_EQ(lists.currentEkvArray.at(0)["id"].asString(), "pay");
    EXPECT_EQ(lists.currentEkvArray.at(0)["hotel"].asString(), "1001");
    EXPECT_EQ(lists.currentEkvArray.at(0)["room"].asString(), "2");
    EXPECT_FALSE(lists.currentEkvArray.at(0).contains("du"));
    EXPECT_EQ(lists.currentEkvArray.at(1)["du"].asInteger(), 5);
    // The two entries are also filed under the current session's id.
    EXPECT_EQ(lists.ekvSession[UsageStats::sessionID()].size(), 2u);

    UsageStats::beginEvent("stay", "", room);                        // no key
    UsageStats::beginEvent("stay", "r1", core::Value::dictionary()); // no attributes
    UsageStats::beginEvent("stay", "r1", room);
    clock.advance(2.5);
    // An end under another key must not close the begin under r1; the next line still finds it
    // open and records 2.5 seconds as 2500 ms.
    UsageStats::endEventPrimaryKey("stay", "r2"); // another key: nothing begun
    UsageStats::endEventPrimaryKey("stay", "r1");
    UsageStats::endEventPrimaryKey("stay", "r1"); // already ended
    lists = internal->instanceLists();
    ASSERT_EQ(lists.currentEkvArray.size(), 3u);
    EXPECT_EQ(lists.currentEkvArray.at(2)["id"].asString(), "stay");
    EXPECT_EQ(lists.currentEkvArray.at(2)["hotel"].asString(), "1001");
    EXPECT_EQ(lists.currentEkvArray.at(2)["du"].asInteger(), 2500);
}

// Page views and the last place go out with the exit record; a place with
// a zero coordinate keeps the one before.
TEST_F(UsageStatsTest, PageViewsAndThePlaceGoWithTheExit) {
    startAndActivate();
    UsageStats::beginLogPageView("HotelList");
    clock.advance(3);
    UsageStats::endLogPageView("HotelList");
    // The first end used up the begin, so this one adds no second page.
    UsageStats::endLogPageView("HotelList"); // not begun again
    UsageStats::logPageView("Map", 0);       // under a second
    UsageStats::logPageView("Detail", 4);
    UsageStats::setLatitude(31.2301, 121.4702);
    // Taken before the clock moves on. The two calls with a zero coordinate come a second later,
    // so an unchanged time of the fix shows that they touched neither the place nor its time.
    const auto fixed = static_cast<long long>(core::Clock::now().timeIntervalSince1970() * 1000);
    clock.advance(1);
    UsageStats::setLatitude(0, 120.1552);
    UsageStats::setLatitude(30.2741, 0);
    post(ui::Application::kWillResignActiveNotification);
    UsageStatsInternal::waitForSaves();
    core::Value file = UsageStatsInternal::sharedInternal()->loadJobDataFromFile();
    ASSERT_EQ(file["body"]["terminate"].size(), 1u);
    const core::Value exit = file["body"]["terminate"].at(0);
    // Five page calls leave two pages, as pairs of name and seconds: 3 seconds measured by begin
    // and end, and 4 as given.
    ASSERT_EQ(exit["activities"].size(), 2u);
    EXPECT_EQ(exit["activities"].at(0).at(0).asString(), "HotelList");
    EXPECT_EQ(exit["activities"].at(0).at(1).asInteger(), 3);
    EXPECT_EQ(exit["activities"].at(1).at(0).asString(), "Detail");
    EXPECT_EQ(exit["activities"].at(1).at(1).asInteger(), 4);
    EXPECT_DOUBLE_EQ(exit["lat"].doubleValue(), 31.2301);
    EXPECT_DOUBLE_EQ(exit["lng"].doubleValue(), 121.4702);
    EXPECT_EQ(exit["gps_time"].asInteger(), fixed);
}

// The delegate is asked only what it says it answers, and its answers are
// kept to their ranges.
TEST_F(UsageStatsTest, TheDelegateIsAskedOnlyWhatItAnswers) {
    // Notes each question it is asked, so the test can check both the values and which methods
    // were called at all.
    struct Asked final : lirvo::UsageStatsDelegate {
        std::set<std::string> answers;
        int genderValue{2};
        int ageValue{30};
        mutable std::vector<std::string> calls;
        bool respondsTo(const std::string& selector) const override { return answers.count(selector) > 0; }
        core::Value appKey() override { return note("appKey", core::Value("dk")); }
        core::Value channelId() override { return note("channelId", core::Value("dc")); }
        int gender() override { return note("gender", core::Value(genderValue)).intValue(); }
        core::Value user_id() override { return note("user_id", core::Value(42)); }
        int age() override { return note("age", core::Value(ageValue)).intValue(); }
        void appUpdate(const core::Value& reply) override { // on the creation queue
            // The version is written before the atomic flag is raised, because the test thread
            // reads it once it has seen the flag.
            updateVersion = reply["version"].asString();
            updated = true;
        }
        std::string updateVersion;
        std::atomic<bool> updated{false};
        core::Value note(const char* name, core::Value value) {
            calls.push_back(name);
            return value;
        }
    };
    const std::vector<std::string> all = {"appKey", "channelId", "gender", "user_id", "age", "appUpdate:"};
    ui::test::resetKit();
    auto facade = UsageStats::sharedInstance();

    // Answers to no selector: the facade has to return its own defaults without calling any of the
    // methods.
    auto none = std::make_shared<Asked>();
    UsageStats::setDelegate(none, 0);
    EXPECT_EQ(facade->appKeyValue(), "");
    EXPECT_EQ(facade->channelIdValue(), "App Store");
    EXPECT_EQ(facade->gender(), 0);
    EXPECT_EQ(facade->user_id(), "");
    EXPECT_EQ(facade->age(), 0);
    EXPECT_TRUE(none->calls.empty());

    auto every = std::make_shared<Asked>();
    every->answers = std::set<std::string>(all.begin(), all.end());
    UsageStats::setDelegate(every, 0);
    EXPECT_EQ(facade->appKeyValue(), "dk");
    EXPECT_EQ(facade->channelIdValue(), "dc");
    EXPECT_EQ(facade->gender(), 2);
    // The delegate gives the number 42 and the facade returns it as text.
    EXPECT_EQ(facade->user_id(), "42");
    EXPECT_EQ(facade->age(), 30);
    // The last selector is left out because the update method makes no note and has not been asked
    // yet. The order must be that of the calls above.
    EXPECT_EQ(every->calls, std::vector<std::string>(all.begin(), all.end() - 1));
    // The update check's answer goes to the delegate instead of an alert.
    first.script(Collector::kUpdatePath, Collector::Scripted::text(R"({"update": "YES", "version": "2.2"})"));
    UsageStats::checkUpdate();
    ASSERT_TRUE(support::spinMainUntil([&] { return every->updated.load(); }, 10));
    idle();
    EXPECT_EQ(every->updateVersion, "2.2");
    // Gives a wrongly queued alert the chance to appear before its absence is checked.
    support::spinMainFor(0.02);
    EXPECT_TRUE(ui::test::alerts().empty());
    EXPECT_FALSE(none->updated.load());

    // Out of range: gender beyond 2, age 0 or beyond 200.
    struct Range {
        int gender, age, shownGender, shownAge;
    };
    // Out-of-range answers turn into 0 and not into the nearest bound: gender 3 and -1 give 0, age
    // 201 gives 0, while 200 and 1 pass unchanged.
    for (const Range& r :
         {Range{3, 0, 0, 0}, Range{-1, 201, 0, 0}, Range{0, 200, 0, 200}, Range{1, 1, 1, 1}}) {
        every->genderValue = r.gender;
        every->ageValue = r.age;
        EXPECT_EQ(facade->gender(), r.shownGender) << r.gender;
        EXPECT_EQ(facade->age(), r.shownAge) << r.age;
    }
}

TEST_F(UsageStatsTest, EventsDuringAHeldUploadStayAndStartNoSecondJob) {
    first.script(Collector::kAppLogsPath, Collector::Scripted::hold());
    UsageStats::setCrashReportEnabled(false);
    UsageStats::startWithAppkey(kAppKey, 6, std::nullopt); // policy 6: events may send
    post(ui::Application::kDidBecomeActiveNotification);
    ASSERT_TRUE(support::spinMainUntil([&] { return first.heldCount() == 1; }, 10));
    EXPECT_TRUE(UsageStats::hasUsageStatsJobRunning());
    // Recorded after the job took its copy, so it is not part of the held upload and must still be
    // there when that upload succeeds.
    UsageStats::event("tap");
    // This kind may send under policy 6, but a job is already running, so no second request may go
    // out.
    UsageStats::preparePerformJob(2);
    first.release();
    idle();
    EXPECT_EQ(first.requests(Collector::kAppLogsPath).size(), 1u);
    auto lists = UsageStatsInternal::sharedInternal()->instanceLists();
    // The launch was sent and is gone, while the event waits for a later upload.
    EXPECT_EQ(lists.launches.size(), 0u);
    ASSERT_EQ(lists.events.size(), 1u);
    EXPECT_EQ(lists.events.at(0)["tag"].asString(), "tap");
}

TEST_F(UsageStatsTest, AResetWhileAnUploadIsHeldLetsTheLateAnswerChangeNothing) {
    first.script(Collector::kAppLogsPath, Collector::Scripted::hold());
    UsageStats::setCrashReportEnabled(false);
    UsageStats::startWithAppkey(kAppKey, 0, std::nullopt);
    post(ui::Application::kDidBecomeActiveNotification);
    ASSERT_TRUE(support::spinMainUntil([&] { return first.heldCount() == 1; }, 10));
    // The running job belongs to the state before the reset. Its answer, though a success, must
    // neither store a post date nor take records from the new instance.
    UsageStats::resetForTesting();
    UsageStats::event("after");
    first.release();
    idle();
    EXPECT_TRUE(core::UserDefaults::standard().object("lastPostDate").isNull());
    EXPECT_EQ(UsageStatsInternal::sharedInternal()->instanceLists().events.size(), 1u);
    EXPECT_FALSE(UsageStats::hasUsageStatsJobRunning());
}

// ---- online configuration ----

TEST_F(UsageStatsTest, ConfigurationRepliesAreStoredAsTheyAllow) {
    struct Case {
        const char* reply;
        int storedInterval;
        bool paramsStored;
    };
    // The interval is stored whatever config_update says: 5 and 86401 are out of bounds and become
    // 10, while 86400 is kept. The parameters need the exact word Yes; with YES they are not
    // stored.
    const Case cases[] = {
        {R"({"config_update": "Yes", "report_interval": 5, "online_params": {"a": 1}, "last_config_time": "t1"})",
         10, true},
        {R"({"config_update": "YES", "report_interval": 86400, "online_params": {"a": 1}})", 86400, false},
        {R"({"config_update": "Yes", "report_interval": 86401, "online_params": {"b": "x"}})", 10, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.reply);
        // The parameters are kept in the defaults, so a new home stops one row's values from
        // answering for the next.
        support::TempHome fresh;
        UsageStats::resetForTesting();
        first.script(Collector::kConfigPath, Collector::Scripted::text(row.reply));
        int notified = 0;
        core::Value carried;
        auto observer = core::NotificationCenter::defaultCenter().addObserver(
            UsageStats::kOnlineConfigDidFinishedNotification, UsageStats::notificationSender(),
            [&](const core::Notification& n) {
                ++notified;
                carried = n.userInfo;
            });
        UsageStats::updateOnlineConfig();
        ASSERT_TRUE(support::spinMainUntil([&] { return notified == 1; }, 10));
        auto& defaults = core::UserDefaults::standard();
        EXPECT_EQ(defaults.integerForKey("usagestats_report_interval"), row.storedInterval);
        EXPECT_EQ(UsageStats::logSendInterval(), row.storedInterval);
        EXPECT_EQ(!defaults.object("online_params").isNull(), row.paramsStored);
        // The notification comes in either case; it carries the parameters only when they have
        // been stored.
        EXPECT_EQ(carried.isNull(), !row.paramsStored);
        if (!row.paramsStored) {
            EXPECT_FALSE(UsageStats::getConfigParams("a"));
        } else {
            // One line serves both storing rows: the first stores a, the third stores b with the
            // value x.
            EXPECT_TRUE(UsageStats::getConfigParams("a") || UsageStats::getConfigParams("b") == "x");
        }
    }
}

TEST_F(UsageStatsTest, PolicySixAppliesAtOnceAndIsSentBackAndDownHostsStillNotify) {
    first.script(Collector::kConfigPath,
                 Collector::Scripted::text(
                     R"({"config_update": "Yes", "report_policy": 6, "online_params": {"k": "v"}})"));
    int notified = 0;
    auto observer = core::NotificationCenter::defaultCenter().addObserver(
        UsageStats::kOnlineConfigDidFinishedNotification, nullptr,
        [&](const core::Notification&) { ++notified; });
    UsageStats::updateOnlineConfig();
    ASSERT_TRUE(support::spinMainUntil([&] { return notified == 1; }, 10));
    EXPECT_EQ(UsageStats::reportPolicy(), 6);
    // The first host answered, so the second must not be asked at all.
    EXPECT_TRUE(second.requests(Collector::kConfigPath).empty());

    // Both hosts down: the notification comes with the parameters stored before.
    first.stop();
    second.stop();
    core::Value carried;
    auto second_observer = core::NotificationCenter::defaultCenter().addObserver(
        UsageStats::kOnlineConfigDidFinishedNotification, nullptr,
        [&](const core::Notification& n) { carried = n.userInfo; });
    UsageStats::updateOnlineConfig();
    ASSERT_TRUE(support::spinMainUntil([&] { return notified == 2; }, 10));
    EXPECT_EQ(carried["k"].asString(), "v");

    first.clearLog();
    ASSERT_TRUE(first.start(nullptr, 0));
    // The collector has been started again, so its address is read and set anew.
    pointAt(UsageStats::kConfigHostKey, first.hostAddress());
    UsageStats::updateOnlineConfig();
    ASSERT_TRUE(support::spinMainUntil([&] { return notified == 3; }, 10));
    auto asked = first.requests(Collector::kConfigPath);
    ASSERT_EQ(asked.size(), 1u);
    // The policy taken from the first reply goes back as text in the request. The app key is empty
    // because this test never started with one.
    EXPECT_EQ(asked[0].content["report_policy"], "6");
    EXPECT_EQ(asked[0].content["type"], "online_config");
    EXPECT_EQ(asked[0].content["appkey"], "");
}

// ---- update check ----

class UpdateDelegate : public lirvo::UsageStatsDelegate {};

TEST_F(UsageStatsTest, AnUpdateShowsTheAlertAndOpensOnlyWebAddresses) {
    ui::test::resetKit();
    struct Case {
        const char* path;
        bool opens;
    };
    for (const Case& row : {Case{"https://store.example/lirvo", true}, Case{"lirvo-store://x", false}}) {
        SCOPED_TRACE(row.path);
        UsageStats::resetForTesting();
        nlohmann::json reply = {
            {"update", "YES"}, {"version", "2.2"}, {"update_log", "faster"}, {"path", row.path}};
        first.script(Collector::kUpdatePath, Collector::Scripted::text(reply.dump()));
        // The application's list of opened addresses grows across rows, so the row compares with
        // the length before it.
        const std::size_t openedBefore = ui::Application::shared().openedURLs().size();
        UsageStats::checkUpdate();
        ASSERT_TRUE(support::spinMainUntil([] { return !ui::test::alerts().empty(); }, 10));
        const auto alert = ui::test::alerts().back();
        EXPECT_EQ(alert.title, "有可用的新版本2.2");
        EXPECT_EQ(alert.message, "faster");
        // Pressing the button also takes the alert away; the next row waits for a list that is no
        // longer empty and would otherwise find this one.
        ASSERT_TRUE(ui::test::pressAlertButton("访问 Store"));
        EXPECT_EQ(ui::Application::shared().openedURLs().size(), openedBefore + (row.opens ? 1 : 0));
        EXPECT_EQ(first.requests(Collector::kUpdatePath).back().content["type"], "update");
    }
    // Anything but "YES": no alert.
    first.script(Collector::kUpdatePath, Collector::Scripted::text(R"({"update": "Yes"})"));
    const std::size_t asked = first.requests(Collector::kUpdatePath).size();
    UsageStats::checkUpdate();
    // Waits for the request to arrive and then for its answer to be handled, so an empty alert
    // list is not just a check made too early.
    ASSERT_TRUE(support::spinMainUntil(
        [&] { return first.requests(Collector::kUpdatePath).size() == asked + 1; }, 10));
    idle();
    support::spinMainFor(0.02);
    EXPECT_TRUE(ui::test::alerts().empty());
}

TEST_F(UsageStatsTest, TheUpdateSelectorIsNotCalledWhenItsDelegateIsGone) {
    first.script(Collector::kUpdatePath, Collector::Scripted::hold());
    int called = 0;
    auto delegate = std::make_shared<UpdateDelegate>();
    UsageStats::checkUpdateWithDelegate(delegate, [&](const core::Value&) { ++called; });
    // The request has to be on its way before the delegate goes, so that its end falls between
    // asking and answering.
    ASSERT_TRUE(support::spinMainUntil([&] { return first.heldCount() == 1; }, 10));
    // Drops the test's reference while the answer is held back. A check that kept the delegate
    // alive itself would still make the call and fail the test.
    delegate.reset();
    first.release();
    idle();
    support::spinMainFor(0.02);
    EXPECT_EQ(called, 0);
}

} // namespace
