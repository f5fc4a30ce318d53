/*
 * Drives the MHA engine through its tracking calls and the application's notifications, then
 * checks which records reached the collector and which stayed in the events table. Tests that look
 * at records call drain(true) first, because tracking, storing and sending pass work from queue to
 * queue. The engine writes a session record ahead of the first tracked event, so one tracked event
 * leaves two records. Time is moved by hand on clock, which begins at 1705248000, midnight in
 * Shanghai, so that session and period limits can be hit to the second. Rows that a start should
 * find must be prepared before that start.
 */
#include "MHATestSupport.h"

#include "connect/HXJSONDecoder.h"
#include "connect/MHADataConfigHolder.h"
#include "connect/MHAHelper.h"
#include "core/Log.h"
#include "core/NotificationCenter.h"
#include "core/UserDefaults.h"
#include "device/DeviceFacts.h"
#include "ui/Application.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

using namespace lirvo;
using lirvo::testing::MHATestBase;
namespace flags = lirvo::testing::flags;

namespace {

// Adds the reading side to the shared fixture: rows still stored, sizes of the batches received,
// and a way to play application notifications. The strategy tests further down build on it too.
class MHATest : public MHATestBase {
protected:
    // The stored events' JSON texts, oldest first.
    std::vector<std::string> storedEvents() {
        std::vector<std::string> rows;
        // Each output line is taken as one event, which needs JSON texts without raw line breaks.
        // A query that fails comes back as its error text and is then counted as rows, so it
        // upsets the size checks instead of looking like an empty table.
        std::istringstream lines(sqlite("select content from events order by event_id;"));
        for (std::string line; std::getline(lines, line);)
            if (!line.empty())
                rows.push_back(line);
        return rows;
    }
    // One comparison of the result covers how many batches came, their order and their sizes.
    // Sends answered by server.replaceReply do not appear here, as the test with two failed sends
    // shows.
    std::vector<std::size_t> batchSizes() {
        std::vector<std::size_t> sizes;
        for (const auto& batch : collector.batches())
            sizes.push_back(batch.events.size());
        return sizes;
    }
    static void post(const char* notification) {
        // The tests read MHA::sessionId() right after this, without a drain, so they depend on the
        // engine having handled the notification by the time post returns.
        core::NotificationCenter::defaultCenter().post(notification, nullptr);
    }
    static bool has(const std::string& json, const std::string& piece) {
        // A plain text search: key order and spacing count. A piece that spans several keys
        // therefore also fixes their order, and one that ends in a closing brace proves that no
        // further key follows.
        return json.find(piece) != std::string::npos;
    }
};

} // namespace

// The first tracking call starts a session: its record comes first and the
// custom event carries its id; keys in the order the collector expects.
TEST_F(MHATest, TheFirstEventStartsASession) {
    // Without a network both records stay in the table, where their full text can be compared.
    network = flags::kNone;
    MHA::startWithAppkey(std::string("KCA100392817"));
    MHA::trackCustomEvent(std::string("open"), core::Value::array({core::Value("hotel"), core::Value(3)}));
    drain(true);
    const std::vector<std::string> events = storedEvents();
    ASSERT_EQ(events.size(), 2u);
    const std::string sid = std::to_string(MHA::sessionId());
    ASSERT_NE(MHA::sessionId(), 0u);
    // With a start position of 0, rfind can match only at the very beginning, so this checks that
    // the record starts with these keys in this order.
    EXPECT_EQ(
        events[0].rfind("{\"ts\":1705248000,\"si\":" + sid + ",\"mc\":\"02:4C:52:56:4F:01\",\"ui\":\"", 0),
        0u)
        << events[0];
    EXPECT_TRUE(
        has(events[0], "\"et\":2,\"ky\":\"KCA100392817\",\"ev\":{\"tz\":\"Asia/Shanghai\",\"ov\":\"7.0\""));
    EXPECT_TRUE(has(events[0], "\"op\":\"46000\""));
    EXPECT_TRUE(has(events[0], "\"ch\":\"appstore\"},\"ut\":0,\"cfg\":{\"1\":{},\"2\":{}}}"));
    EXPECT_TRUE(has(events[1], "\"si\":" + sid + ","));
    EXPECT_TRUE(has(events[1], "\"et\":1000,\"ky\":\"KCA100392817\",\"ei\":\"open\",\"ar\":[\"hotel\",3]}"));
    // A duration belongs to events tracked with a begin and an end; a plain event must not carry
    // the key at all.
    EXPECT_FALSE(has(events[1], "\"du\""));
}

TEST_F(MHATest, StartRefusesAMissingKey) {
    core::Log::Capture log;
    // A missing key and an empty one are refused alike, each call with its own line. The whole log
    // text is compared, so any additional line would fail the test.
    MHA::startWithAppkey(std::nullopt);
    MHA::startWithAppkey(std::string());
    EXPECT_EQ(log.text(), "[ERROR]Failed to star mha sdk with nil/empty appkey.\n"
                          "[ERROR]Failed to star mha sdk with nil/empty appkey.\n");
    MHA::trackCustomEvent(std::nullopt, {});
    MHA::trackCustomKeyValueEvent(std::string(), {});
    EXPECT_TRUE(log.contains("[ERROR]Failed to trace nil event_id."));
    EXPECT_TRUE(log.contains("[ERROR]Failed to trace nil/empty event_id."));
}

// Strategy 5: the first event only records the send time; a day later every
// stored event goes out.
TEST_F(MHATest, StrategyFiveSendsOncePerPeriod) {
    network = flags::kCellular;
    MHA::start4KiteConnect("100392817");
    // start4KiteConnect brings its own settings: strategy 5, the channel KiteConnect and an app
    // key made by putting KCA before the number given, as the first batch below shows.
    EXPECT_EQ(MHAConfig::getInstance().reportStrategy(), 5);
    MHA::trackCustomEvent(std::string("a"), {});
    drain(true);
    EXPECT_EQ(storedEvents().size(), 2u);
    EXPECT_EQ(collector.batchCount(), 0u);
    EXPECT_EQ(core::UserDefaults::standard().integerForKey(MHA::kDataSentTimeKey), 1705248000);

    // Now 23:59 local time: one minute short of the 1,440-minute period and still the same day. So
    // "b" adds a single row without a session record, which makes 3 rows and not 4.
    clock.advance(1439 * 60);
    MHA::trackCustomEvent(std::string("b"), {});
    drain(true);
    EXPECT_EQ(storedEvents().size(), 3u);
    EXPECT_EQ(collector.batchCount(), 0u);

    clock.advance(60); // 1,440 minutes: also the next day, so a new session
    MHA::trackCustomEvent(std::string("c"), {});
    drain(true);
    // The new session's record sends the four stored events; a send of all
    // goes on until none waits, so "c", stored behind them, follows.
    EXPECT_EQ(batchSizes(), (std::vector<std::size_t>{4, 1}));
    EXPECT_TRUE(has(collector.batches()[0].json, "\"ky\":\"KCA100392817\""));
    EXPECT_TRUE(has(collector.batches()[0].json, "\"ch\":\"KiteConnect\""));
    EXPECT_TRUE(has(collector.batches()[1].json, "\"ei\":\"c\""));
    EXPECT_EQ(storedEvents().size(), 0u);
    // A send under this strategy moves the stored time forward to the moment of sending, so the
    // next period is counted from here.
    EXPECT_EQ(core::UserDefaults::standard().integerForKey(MHA::kDataSentTimeKey), 1705248000 + 86400);
}

// One event tracked (with its session record) under each strategy and network.
struct StrategyCase {
    // Becomes part of the test's name through the generator at the end of the list, so it must be
    // unique and made of letters, digits or underscores only.
    const char* name;
    std::int32_t strategy;
    std::uint32_t network;
    bool smartReporting;
    // Expected batch sizes in order. Three records arise in each case, the session's, "a" and "b",
    // so {1, 1, 1} means that each went alone and {3} that they went together.
    std::vector<std::size_t> batches;
    std::size_t stored;
    // An empty text skips the log check.
    const char* logLine;
};

// The case's name in test listings.
void PrintTo(const StrategyCase& c, std::ostream* out) {
    *out << c.name;
}

class MHAStrategyTest : public MHATest, public ::testing::WithParamInterface<StrategyCase> {};

TEST_P(MHAStrategyTest, DecidesBetweenSendingAndStoring) {
    const StrategyCase& c = GetParam();
    network = c.network;
    MHAConfig::getInstance().setReportStrategy(c.strategy);
    MHAConfig::getInstance().setSmartReporting(c.smartReporting);
    // Equal to the number of records tracked below, so strategy 2 holds back the first two and
    // sends all three when the last one arrives.
    MHAConfig::getInstance().setMinBatchReportCount(3);
    MHA::startWithAppkey(std::string("key"));
    // Opened after the start, so that only lines written while tracking are searched.
    core::Log::Capture log;
    MHA::trackCustomEvent(std::string("a"), {});
    MHA::trackCustomKeyValueEvent(std::string("b"), core::Value::dictionary({{"k", "v"}}));
    drain(true);
    EXPECT_EQ(batchSizes(), c.batches);
    EXPECT_EQ(storedEvents().size(), c.stored);
    if (*c.logLine) {
        EXPECT_TRUE(log.contains(c.logLine)) << log.text();
    }
}

// Neighbouring rows differ in few settings to show what decides. Strategy 3 with smart reporting
// sends on WiFi but stores on cellular; strategy 4 sends on WiFi even with smart reporting off.
// Strategy 9 leaves neither a batch nor a row, only its log line.
INSTANTIATE_TEST_SUITE_P(
    Strategies, MHAStrategyTest,
    ::testing::Values(
        StrategyCase{"SmartWiFiSendsAtOnce", 3, flags::kWiFi, true, {1, 1, 1}, 0, ""},
        StrategyCase{"NoNetworkStores", 1, flags::kNone, true, {}, 3, "Store event since no active network."},
        StrategyCase{"OneSendsOnCellular", 1, flags::kCellular, true, {1, 1, 1}, 0, ""},
        StrategyCase{"TwoSendsABatchOfMinBatch", 2, flags::kCellular, true, {3}, 0, ""},
        StrategyCase{"ThreeStores", 3, flags::kCellular, true, {}, 3, ""},
        StrategyCase{"FourSendsOnWiFi", 4, flags::kWiFi, false, {1, 1, 1}, 0, ""},
        StrategyCase{"FourStoresOnCellular", 4, flags::kCellular, true, {}, 3, ""},
        StrategyCase{"SixStores", 6, flags::kCellular, true, {}, 3, ""},
        StrategyCase{"NineDrops", 9, flags::kCellular, true, {}, 0, "Not supported report strategy:9"}),
    [](const ::testing::TestParamInfo<StrategyCase>& info) { return std::string(info.param.name); });

// A send that fails keeps the event; the next success takes it along.
TEST_F(MHATest, AFailedSendStoresTheEvent) {
    network = flags::kWiFi;
    MHA::startWithAppkey(std::string("key"));
    // Two failures, one for the session record and one for "a", since each is sent on its own
    // here. Both then wait in the table.
    server.replaceReply(MHADispatcher::kPath, "", 500, 2);
    MHA::trackCustomEvent(std::string("a"), {});
    drain(true);
    EXPECT_EQ(storedEvents().size(), 2u);
    MHA::trackCustomEvent(std::string("b"), {});
    drain(true);
    // "b" goes out alone first; its success then triggers one batch with the two stored records.
    EXPECT_EQ(batchSizes(), (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(storedEvents().size(), 0u);
}

// Leaving and coming back: 29 s keeps the session, 30 s starts a new one,
// and so does the first check after local midnight.
TEST_F(MHATest, VisitsAndMidnightStartSessions) {
    network = flags::kNone;
    MHA::startWithAppkey(std::string("key"));
    MHA::trackCustomEvent(std::string("a"), {});
    const std::uint32_t first = MHA::sessionId();
    ASSERT_NE(first, 0u);

    post(ui::Application::kWillResignActiveNotification);
    post(ui::Application::kDidEnterBackgroundNotification);
    clock.advance(29);
    post(ui::Application::kWillEnterForegroundNotification);
    post(ui::Application::kDidBecomeActiveNotification);
    EXPECT_EQ(MHA::sessionId(), first);

    // Only the resign and become-active pair is posted this time, so these two are enough to
    // measure the time away.
    post(ui::Application::kWillResignActiveNotification);
    clock.advance(30);
    post(ui::Application::kDidBecomeActiveNotification);
    const std::uint32_t second = MHA::sessionId();
    EXPECT_NE(second, first);

    // 2024-01-15 23:59:59 local, then midnight.
    clock.advance(86400 - 59 - 1);
    // The clock stands at 29 + 30 + 86340 = 86399 s after midnight. Almost a day has passed since
    // the last return, yet the session stays: the 30 s limit concerns time away, not time in use.
    MHA::sessionCheck(false);
    EXPECT_EQ(MHA::sessionId(), second);
    clock.advance(1);
    MHA::sessionCheck(false);
    const std::uint32_t third = MHA::sessionId();
    EXPECT_NE(third, second);

    drain(true);
    std::vector<std::string> sessions;
    for (const std::string& event : storedEvents())
        if (has(event, "\"et\":2,"))
            sessions.push_back(event);
    ASSERT_EQ(sessions.size(), 3u);
    EXPECT_TRUE(has(sessions[1], "\"si\":" + std::to_string(second) + ","));
    EXPECT_TRUE(has(sessions[2], "\"si\":" + std::to_string(third) + ","));
}

TEST_F(MHATest, TimedEventsMeasureFromTheirFirstBegin) {
    network = flags::kNone;
    MHA::startWithAppkey(std::string("key"));
    core::Log::Capture log;
    MHA::trackCustomEventEnd(std::string("never"), {}); // no begin yet in this process: silent
    EXPECT_EQ(log.text(), "");

    const core::Value args = core::Value::array({core::Value("x"), core::Value(2)});
    // Begin and end fall in the same second, and the record below still carries "du":1, so a
    // duration of zero is reported as 1.
    MHA::trackCustomEventBegin(std::string("quick"), {});
    MHA::trackCustomEventEnd(std::string("quick"), {});
    MHA::trackCustomEventBegin(std::string("t"), args);
    clock.advance(5);
    // The repeated begin is refused and leaves the first one in force: begun at 0 s and ended at
    // 10 s, the event reports 10, not 5. The key in the log is the event id, a bracket and the
    // arguments run together.
    MHA::trackCustomEventBegin(std::string("t"), args);
    EXPECT_TRUE(log.contains("[ERROR]Duplicate key t[x2 for event_id:t"));
    clock.advance(5);
    MHA::trackCustomEventEnd(std::string("t"), args);
    // The first end has used up the key, so a second one finds nothing, logs that and records no
    // event.
    MHA::trackCustomEventEnd(std::string("t"), args);
    EXPECT_TRUE(log.contains("[ERROR]NULL key t[x2 for event_id:t"));
    MHA::trackCustomKeyValueEventBegin(std::string("kv"), core::Value::dictionary({{"a", 1}}));
    clock.advance(2);
    MHA::trackCustomKeyValueEventEnd(std::string("kv"), core::Value::dictionary({{"a", 1}}));
    MHA::trackCustomKeyValueEventEnd(std::string("kv"), core::Value::dictionary({{"a", 1}}));
    EXPECT_TRUE(log.contains("[ERROR]NULL key kv{a1 for event_id:kv"));

    drain(true);
    const std::vector<std::string> events = storedEvents();
    ASSERT_EQ(events.size(), 4u); // the session record and three timed events
    EXPECT_TRUE(has(events[1], "\"ei\":\"quick\",\"du\":1}"));
    EXPECT_TRUE(has(events[2], "\"ei\":\"t\",\"ar\":[\"x\",2],\"du\":10}"));
    EXPECT_TRUE(has(events[3], "\"ei\":\"kv\",\"kv\":{\"a\":1},\"du\":2}"));
}

TEST_F(MHATest, TheKiteAccountIsReportedEachTimeItIsGiven) {
    network = flags::kNone;
    MHA::startWithAppkey(std::string("key"));
    MHA::trackCustomEvent(std::string("a"), {});
    MHA::reportKite("traveller@kite");
    MHA::reportKite("traveller@kite");
    MHA::trackCustomEvent(std::string("b"), {});
    drain(true);
    std::size_t additions = 0;
    for (const std::string& event : storedEvents())
        if (has(event, "\"et\":1001,\"ky\":\"key\",\"kite\":\"traveller@kite\"}"))
            ++additions;
    // The same account given twice makes two records; repeats are not merged.
    EXPECT_EQ(additions, 2u);
}

// The collector's reply switches the strategy and is stored; the same
// version again changes nothing.
TEST_F(MHATest, OnlineConfigurationFromTheReply) {
    network = flags::kWiFi;
    MHAConfig::getInstance().setDebugEnable(true);
    MHA::startWithAppkey(std::string("key"));
    collector.replyWithConfig(R"({"cfg":{"1":{"c":{"rs":2},"v":5,"m":"x"}}})", "rc4", -1);
    MHA::trackCustomEvent(std::string("a"), {});
    drain(true);
    EXPECT_EQ(MHAConfig::getInstance().reportStrategy(), 2);
    EXPECT_EQ(sqlite("select type, content, md5sum, version from config;"), R"(1|{"rs":2}|x|5)");

    // Strategy 3 sends at once on WiFi, which fetches the same reply again. It also makes a wrong
    // second application visible, because that would turn the strategy back to 2.
    MHAConfig::getInstance().setReportStrategy(3);
    core::Log::Capture log;
    MHA::trackCustomEvent(std::string("b"), {});
    drain(true);
    EXPECT_EQ(MHAConfig::getInstance().reportStrategy(), 3);
    EXPECT_TRUE(log.contains("[WARN]Local has version:5 for config:1, while remote has version:5"));
    EXPECT_EQ(sqlite("select version from config;"), "5");
}

TEST_F(MHATest, HibernationComparesVersionsAsNumbers) {
    MHADataConfigHolder& holder = MHADataConfigHolder::initSingleton(nullptr);
    struct Case {
        const char* hibernate;
        bool stillEnabled;
    } cases[] = {{"0.5.1", true}, {"0.5.2", false}, {"0.6", false}, {"0.10", false}};
    int version = 10;
    for (const Case& c : cases) {
        // A case that hibernates leaves recording off, so each one must switch it on again before
        // its own reply is judged.
        MHAConfig::getInstance().setStatEnable(true);
        // The version rises from 11 to 14 over the cases, because a reply with a version already
        // held would be ignored. "0.10" is the telling case: compared as text it sorts before
        // "0.5.1", as numbers it comes after "0.5.2".
        const std::string reply = R"({"cfg":{"1":{"c":{"__HIBERNATE__":")" + std::string(c.hibernate) +
                                  R"("},"v":)" + std::to_string(++version) + R"(,"m":"x"}}})";
        holder.updateOnlineConfig(
            HXJSONDecoder::decoderWithParseOptions(0)->objectWithData(core::bytesFromString(reply)));
        EXPECT_EQ(MHAConfig::getInstance().statEnable(), c.stillEnabled) << c.hibernate;
    }
    // Off, the engine records nothing.
    MHAConfig::getInstance().setStatEnable(false);
    MHA::trackCustomEvent(std::string("a"), {});
    EXPECT_EQ(MHA::sessionId(), 0u);
}

// The termination notice closes the store while the collector holds a
// batch; the answer that comes later still settles the rows.
TEST_F(MHATest, TerminationWhileABatchIsHeld) {
    network = flags::kNone;
    MHAConfig::getInstance().setDebugEnable(true);
    MHA::startWithAppkey(std::string("key"));
    MHA::trackCustomEvent(std::string("a"), {});
    drain(true);
    ASSERT_EQ(storedEvents().size(), 2u);

    // Replies must be held before the send, and the request must have arrived before the
    // termination notice is posted; otherwise the batch could be settled before the store closes.
    // The store is asked to send directly, which works although the network flag says there is
    // none.
    server.holdReplies(MHADispatcher::kPath);
    MHAStore::getInstance().sendCachedEvents(-1);
    ASSERT_TRUE(server.waitForRequests(MHADispatcher::kPath, 1, 10));
    core::Log::Capture log;
    post(ui::Application::kWillTerminateNotification);
    EXPECT_TRUE(log.contains("MHA shutdown."));
    server.releaseReplies(MHADispatcher::kPath);
    drain(true);
    // The held batch is neither lost nor sent a second time.
    EXPECT_EQ(collector.batchCount(), 1u);
    EXPECT_EQ(storedEvents().size(), 0u);
}

// Strategy 3 keeps events for the next start, which sends them all.
TEST_F(MHATest, TheStartSendsStoredEventsUnderStrategyThree) {
    prepareDatabase("insert into events(content, status, send_count, ts) values('{\"kept\":1}', 1, 0, 5);\n");
    MHA::startWithAppkey(std::string("key"));
    drain(true);
    // The batch holds the prepared row and nothing else: a start by itself writes no session
    // record.
    ASSERT_EQ(collector.batchCount(), 1u);
    EXPECT_EQ(collector.batches()[0].json, "[{\"kept\":1}]");
    EXPECT_EQ(storedEvents().size(), 0u);
}

// A stored configuration is applied before that decision: here strategy 2,
// so the waiting event stays.
TEST_F(MHATest, TheStartAppliesTheStoredConfiguration) {
    prepareDatabase("insert into events(content, status, send_count, ts) values('{\"kept\":1}', 1, 0, 5);\n"
                    "insert into config values(1, '{\"rs\":2}', 'x', 5);\n"
                    "insert into config values(2, '{\"theme\":\"dark\"}', 'y', 3);\n");
    MHA::startWithAppkey(std::string("key"));
    drain(true);
    EXPECT_EQ(MHAConfig::getInstance().reportStrategy(), 2);
    EXPECT_EQ(collector.batchCount(), 0u);
    // The row of type 2 supplies the custom properties, while the one of type 1 has set the
    // strategy. A name missing from it, such as "font", yields the caller's default.
    EXPECT_EQ(MHAConfig::getInstance().getCustomProperty("theme", core::Value("light")), core::Value("dark"));
    EXPECT_EQ(MHAConfig::getInstance().getCustomProperty("font", core::Value("serif")), core::Value("serif"));
}

// An older phone without a SIM: "ui" is the shared device id, no "op".
TEST_F(MHATest, SessionRecordsOfAnOlderPhoneWithoutACarrier) {
    // System version and carrier are set before the first tracking call, which creates the session
    // record that reports them.
    ui::test::useSystemVersion("5.1");
    core::Settings::setOverride(device::DeviceFacts::kHasCellularProviderKey, core::Value(false));
    network = flags::kNone;
    MHA::trackCustomEvent(std::string("a"), {});
    drain(true);
    const std::vector<std::string> events = storedEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(has(events[0], "\"ui\":\"" + MHAHelper::getInstance().getEnv().deviceid + "\""));
    EXPECT_EQ(MHAHelper::getInstance().getEnv().deviceid.size(), 40u);
    EXPECT_TRUE(has(events[0], "\"ov\":\"5.1\""));
    EXPECT_FALSE(has(events[0], "\"op\""));
    EXPECT_FALSE(has(events[0], "\"ky\"")); // tracked before any start: no app key
}
