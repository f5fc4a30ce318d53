#include "MHATestSupport.h"

#include "connect/MHAHelper.h"
#include "connect/MHASessionEnv.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/UserDefaults.h"

#include <gtest/gtest.h>

using namespace lirvo;
using lirvo::testing::MHATestBase;
namespace flags = lirvo::testing::flags;

namespace {

class MHAStoreTest : public MHATestBase {
protected:
    MHAStore& store() { return MHAStore::getInstance(); }
};

std::string removeIfNotExists(std::string statement) {
    const std::string prefix = "create table if not exists ";
    return "CREATE TABLE " + statement.substr(prefix.size());
}

} // namespace

// SQLite keeps each table's statement, dropping "if not exists": what is
// left must be the statement the store was given, byte for byte.
TEST_F(MHAStoreTest, TablesAreMadeWithTheirExactStatements) {
    store().waitForQueue();
    EXPECT_EQ(sqlite("select sql from sqlite_master where name='events';"),
              removeIfNotExists(MHAStore::kCreateEventsTable));
    EXPECT_EQ(sqlite("select sql from sqlite_master where name='user';"),
              removeIfNotExists(MHAStore::kCreateUserTable));
    EXPECT_EQ(sqlite("select sql from sqlite_master where name='config';"),
              removeIfNotExists(MHAStore::kCreateConfigTable));
    EXPECT_EQ(core::UserDefaults::standard().integerForKey(MHAStore::kDBVersionKey), 1);
}

// Quotes of both kinds and a text far past the old 1,024-byte statement
// reach the table and come back unchanged.
TEST_F(MHAStoreTest, AnyTextIsStoredAndReadBackWhole) {
    std::string longText;
    while (longText.size() < 2000)
        longText += "客房 it's \"fine\" ";
    auto event = customEvent("o'clock \"quoted\"", core::Value::array({core::Value(longText)}));
    const std::string json = event->toJsonString();
    ASSERT_GT(json.size(), 2000u);
    store().storeEvent(event);
    drain();
    EXPECT_EQ(store().storedEventCount(), 1u);
    EXPECT_EQ(sqlite("select content from events;"), json);
    std::vector<MHAStoreEvent> loaded;
    store().loadCachedEvents(loaded);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].content, json);
    EXPECT_EQ(loaded[0].ts, event->ts());
    EXPECT_EQ(loaded[0].status, 1u);
}

TEST_F(MHAStoreTest, SeventyFiveEventsGoOutAsThirtyThirtyAndFifteen) {
    for (int i = 0; i < 75; ++i) {
        store().storeEvent(customEvent("e" + std::to_string(i)));
        if (i % 10 == 9)
            clock.advance(1);
    }
    drain();
    EXPECT_EQ(store().storedEventCount(), 75u);
    store().sendCachedEvents(-1);
    drain();
    auto batches = collector.batches();
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].events.size(), 30u);
    EXPECT_EQ(batches[1].events.size(), 30u);
    EXPECT_EQ(batches[2].events.size(), 15u);
    EXPECT_NE(batches[0].events[0].find("\"ei\":\"e0\""), std::string::npos);
    EXPECT_EQ(sqlite("select count(*) from events;"), "0");
    EXPECT_EQ(store().storedEventCount(), 0u);
}

// The retry rule: back to waiting with the count after one and two failed
// sends, deleted at the third.
TEST_F(MHAStoreTest, ABatchFailingThreeTimesIsDeleted) {
    store().storeEvent(customEvent("retry"));
    drain();
    server.replaceReply(MHADispatcher::kPath, "", 500, 3);
    const char* expected[] = {"1|1", "1|2", ""};
    for (const char* rows : expected) {
        store().sendCachedEvents(-1);
        drain();
        EXPECT_EQ(sqlite("select status, send_count from events;"), rows);
    }
    EXPECT_EQ(server.requestCount(MHADispatcher::kPath), 3u);
    EXPECT_EQ(store().storedEventCount(), 0u);
}

// With three events in the oldest second and 1,024 waiting, one more
// deletes those three; the count follows the table from then on.
TEST_F(MHAStoreTest, TheCapDeletesTheOldestSecondAndLowersTheCount) {
    std::string rows;
    for (int i = 0; i < 1024; ++i)
        rows += "insert into events(content, status, send_count, ts) values('{\"n\":" + std::to_string(i) +
                "}', 1, 0, " + std::to_string(i < 3 ? 1000 : 2000 + i) + ");\n";
    prepareDatabase(rows);
    store().waitForQueue();
    ASSERT_EQ(store().storedEventCount(), 1024u);

    core::Log::Capture log;
    store().storeEvent(customEvent("one more"));
    drain();
    EXPECT_TRUE(log.contains("Too many events stored in db, erase oldest event"));
    EXPECT_EQ(sqlite("select count(*) from events where ts = 1000;"), "0");
    EXPECT_EQ(sqlite("select count(*) from events;"), "1022");
    EXPECT_EQ(store().storedEventCount(), 1022u);

    store().storeEvent(customEvent("and another"));
    drain();
    EXPECT_EQ(sqlite("select count(*) from events;"), "1023");
    EXPECT_EQ(store().storedEventCount(), 1023u);
}

// Events left being sent by an ended run wait again and go out.
TEST_F(MHAStoreTest, EventsLeftBeingSentAreSentAfterTheNextStart) {
    prepareDatabase("insert into events(content, status, send_count, ts) values('{\"left\":1}', 2, 1, 5);\n"
                    "insert into events(content, status, send_count, ts) values('{\"left\":2}', 1, 0, 6);\n");
    store().waitForQueue();
    EXPECT_EQ(sqlite("select status from events order by ts;"), "1\n1");
    EXPECT_EQ(store().storedEventCount(), 2u);
    store().sendCachedEvents(-1);
    drain();
    ASSERT_EQ(collector.batchCount(), 1u);
    EXPECT_EQ(collector.batches()[0].json, "[{\"left\":1},{\"left\":2}]");
}

// A session record written on "StatStore" loads the user record there too:
// the load runs at once instead of waiting for its own queue.
TEST_F(MHAStoreTest, TheUserLoadFromTheStoreQueueEnds) {
    std::shared_ptr<User> user;
    ASSERT_TRUE(store().taskQueue().sync([&] { user = store().loadUser(); }));
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->uid, MHAHelper::getInstance().getEnv().deviceid);
    EXPECT_EQ(user->userType, 0);

    auto session = std::make_shared<MHASessionEnv>();
    store().storeEvent(session);
    drain();
    EXPECT_NE(sqlite("select content from events;").find("\"ut\":0"), std::string::npos);
    EXPECT_EQ(sqlite("select count(*) from user;"), "1");
}

// The first session on a later day reports the stored type with 2 set.
TEST_F(MHAStoreTest, AUserSeenOnALaterDayBecomesType2) {
    EXPECT_EQ(MHAHelper::getInstance().getUser()->userType, 0);
    clock.advance(86400);
    EXPECT_EQ(MHAHelper::getInstance().getUser()->userType, 2);
    drain();
    EXPECT_EQ(sqlite("select user_type, ts from user;"),
              "2|" + std::to_string(static_cast<long long>(clock.now().timeIntervalSince1970())));
}

// A stored user of another application version: the type becomes 2, or 3
// when the last change was on an earlier day; the row takes the new version.
TEST_F(MHAStoreTest, AVersionChangeMakesType2Or3OnANewDay) {
    struct Case {
        const char* name;
        long long secondsBefore;
        int type;
    } cases[] = {{"the same day", 0, 2}, {"an earlier day", 86400, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MHA::resetForTesting();
        core::FileSystem::removeItem(MHAStore::databasePath());
        const auto now = static_cast<long long>(clock.now().timeIntervalSince1970());
        prepareDatabase("insert into user values('device', 0, '0.9-old', " +
                        std::to_string(now - c.secondsBefore) + ");\n");
        const std::string version = MHAHelper::getInstance().getEnv().app_version.value_or("");
        ASSERT_NE(version, "0.9-old");
        EXPECT_EQ(MHAHelper::getInstance().getUser()->userType, c.type);
        drain();
        EXPECT_EQ(sqlite("select user_type, app_ver, ts from user;"),
                  std::to_string(c.type) + "|" + version + "|" + std::to_string(now));
    }
}

TEST_F(MHAStoreTest, ConfigurationRowsAreReplacedAndLoaded) {
    auto config = std::make_shared<MHADataConfig>();
    config->type = 1;
    config->content = R"({"rs":2,"note":"it's"})";
    config->md5 = "m'd5";
    config->version = 5;
    store().storeConfig(config);
    config->version = 6;
    store().storeConfig(config);
    drain();
    EXPECT_EQ(sqlite("select type, content, md5sum, version from config;"),
              R"(1|{"rs":2,"note":"it's"}|m'd5|6)");
    std::vector<std::shared_ptr<MHADataConfig>> loaded;
    store().loadConfig([&](const std::shared_ptr<MHADataConfig>& row) { loaded.push_back(row); });
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]->content, config->content);
    EXPECT_EQ(loaded[0]->version, 6u);
}

// A corrupt file is replaced by a fresh database; its events are lost.
TEST_F(MHAStoreTest, ACorruptDatabaseIsMadeAgain) {
    std::string rows;
    for (int i = 0; i < 400; ++i)
        rows += "insert into events(content, status, send_count, ts) values('" + std::string(200, 'x') +
                "', 1, 0, " + std::to_string(i) + ");\n";
    prepareDatabase(rows);
    store().waitForQueue();
    store().closeDB();
    {
        // Spoil the pages that hold the rows, leaving the header and schema.
        std::fstream file(MHAStore::databasePath(), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(4096 * 3);
        const std::string junk(4096 * 4, '\x5a');
        file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    core::Log::Capture log;
    EXPECT_EQ(store().updateDatabase("update events set status = 1 where ts >= 0"),
              MHAStore::kCorruptResultCode);
    drain();
    EXPECT_TRUE(log.contains("Failed to execute sql:"));
    EXPECT_EQ(sqlite("select count(*) from events;"), "0");
    store().storeEvent(customEvent("after"));
    drain();
    EXPECT_EQ(sqlite("select count(*) from events;"), "1");
}
