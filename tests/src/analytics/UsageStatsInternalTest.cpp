/*
 * Checks how usage records are held, saved, reloaded and cleared. Records enter the instance
 * lists, are copied into job lists for an upload, and leave the instance lists once the job is
 * marked done; a save moves them to a property list file that is consumed when it is loaded. Crash
 * records are filtered by the stored app version on the way back in. Saves may run while other
 * threads add records, so one test counts every record across files and lists. The fixture resets
 * the shared instances and waits for queued saves.
 */
#include "analytics/UsageStatsInternal.h"
#include "analytics/USTEkv.h"
#include "analytics/USTEvent.h"
#include "analytics/USTJob.h"
#include "analytics/USTLaunch.h"
#include "analytics/USTTerminate.h"
#include "analytics/USTUtil.h"
#include "analytics/UsageStatsSharedUDID.h"
#include "analytics/UsageStatsState.h"

#include "core/DateFormat.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/PropertyList.h"
#include "core/UserDefaults.h"
#include "device/PasteboardServer.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <thread>

namespace {

using lirvo::UsageStatsInternal;

class UsageStatsInternalTest : public ::testing::Test {
protected:
    void SetUp() override {
        device::PasteboardServer::resetForTesting();
        lirvo::UsageStatsState::resetSharedForTesting();
        lirvo::UsageStatsSharedUDID::resetForTesting();
        UsageStatsInternal::resetSharedForTesting();
        core::dates::setTimeZone("Asia/Shanghai");
    }
    void TearDown() override {
        // A queued save must finish while the temporary home still exists, because the home is
        // destroyed after TearDown.
        UsageStatsInternal::waitForSaves();
        core::dates::resetTimeZone();
    }
    // One tag is enough for the lists, which take any dictionary; the tests use this shape for
    // launches and errors as well as for events.
    static core::Value event(const std::string& tag) {
        return core::Value::dictionary({{"tag", core::Value(tag)}});
    }
    support::ManualClock clock;
    support::TempHome home;
};

TEST_F(UsageStatsInternalTest, JobWithOneLaunchHasBodyAndHeaderOnly) {
    lirvo::USTJob job;
    lirvo::USTLaunch launch;
    launch.setSession_id("S");
    job.launches.append(launch.attributes());
    const auto text = job.toJsonWithHeader(lirvo::USTUtil::header());
    ASSERT_TRUE(text);
    const auto parsed = lirvo::USTUtil::JSONValue(*text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->keys(), (std::vector<std::string>{"body", "header"}));
    // Empty record lists are left out of the body altogether, so a job with one launch has one key
    // there.
    EXPECT_EQ((*parsed)["body"].keys(), (std::vector<std::string>{"launch"}));
    EXPECT_EQ((*parsed)["body"]["launch"].at(0)["date"].asString(), "2024-01-15");
    EXPECT_EQ((*parsed)["body"]["launch"].at(0)["time"].asString(), "00:00:00");
    EXPECT_TRUE(job.hasTask());
    // A job without records still has its body, as an empty dictionary.
    EXPECT_EQ(lirvo::USTJob().toDictionary(false),
              core::Value::dictionary({{"body", core::Value::dictionary()}}));
}

TEST_F(UsageStatsInternalTest, RecordDictionaries) {
    lirvo::USTTerminate exit(12);
    // One zero coordinate spoils the pair: the valid longitude is dropped too, and with it the
    // time of the fix.
    exit.setLatitude(0);
    exit.setLongitude(120.5);
    core::Value dictionary = exit.attributes();
    EXPECT_FALSE(dictionary.contains("activities"));
    EXPECT_FALSE(dictionary.contains("lat"));
    EXPECT_FALSE(dictionary.contains("lng"));
    EXPECT_FALSE(dictionary.contains("gps_time"));
    EXPECT_EQ(dictionary["duration"].asDouble(), 12);

    core::Value values = core::Value::dictionary();
    for (int i = 0; i < 12; ++i)
        values.set("k" + std::to_string(i), core::Value("v"));
    // Of the 12 given values 10 are kept; the other 2 entries are the record's own.
    EXPECT_EQ(lirvo::USTEkv("id", "", values).attributes().size(), 2u + 10u);

    // The 200-byte key is cut to 128 bytes instead of being refused. The number is kept as a
    // number although it brings the warning about strings.
    const std::string longKey(200, 'k');
    core::Value mixed = core::Value::dictionary({{longKey, core::Value("v")}, {"n", core::Value(7)}});
    lirvo::UsageStatsState::shared()->setLogEnabled(true);
    core::Log::Capture log;
    const core::Value ekv = lirvo::USTEkv("id", "", mixed).attributes();
    EXPECT_TRUE(ekv.contains(std::string(128, 'k')));
    EXPECT_EQ(ekv["n"].asInteger(), 7);
    EXPECT_TRUE(log.contains("(Warning) UsageStats event's keys and values must be string"));

    lirvo::USTEvent labelled;
    labelled.setEvent_id("tag");
    std::string label;
    for (int i = 0; i < 100; ++i)
        label += "中";
    labelled.setLabel(label);
    // 100 characters of three bytes make 300; the label stops at 85 whole characters, 255 bytes.
    EXPECT_EQ(labelled.attributes()["label"].asString().size(), 255u);
}

TEST_F(UsageStatsInternalTest, JobFileRoundTripAndDeletion) {
    auto internal = UsageStatsInternal::sharedInternal();
    internal->jobToFile();
    EXPECT_FALSE(core::FileSystem::exists(UsageStatsInternal::jobFilePath())); // nothing to keep

    internal->addEvent(event("a"));
    internal->jobToFile();
    const std::string path = UsageStatsInternal::jobFilePath();
    // Python reads the file back, which proves it a standard property list with no entry besides
    // the event.
    EXPECT_EQ(support::runCommand(
                  "python3 -c \"import plistlib,sys; print(plistlib.load(open(sys.argv[1],'rb')))\" " + path),
              "{'body': {'event': [{'tag': 'a'}]}}\n");
    // Loading consumes the file, so records cannot be read in twice by a later load.
    EXPECT_EQ(internal->loadJobDataFromFile()["body"]["event"].size(), 1u);
    EXPECT_FALSE(core::FileSystem::exists(path));

    // An unreadable file is removed too; left in place, it would meet each later load again.
    std::ofstream(path) << "not a property list";
    EXPECT_TRUE(internal->loadJobDataFromFile().empty());
    EXPECT_FALSE(core::FileSystem::exists(path));
}

TEST_F(UsageStatsInternalTest, CrashRecordsFollowTheStoredAppVersion) {
    lirvo::UsageStatsState::shared()->setAppVersion("2.1a");
    const core::Value file = core::Value::dictionary(
        {{"body", core::Value::dictionary({{"error", core::Value::array({event("crash")})},
                                           {"launch", core::Value::array({event("l")})}})}});
    struct Case {
        core::Value stored;
        std::size_t errors; // the instance's own one, plus the file's when loaded
        // The stored version is compared without regard to case, so 2.1A matches 2.1a: one own
        // error plus the file's one make 2, and the mark is cleared. With 1.0 the own error stays
        // and so does the mark. With no stored version none remains, not even the instance's own.
        // The launch is loaded in all three rows.
        bool keyKept;
    } cases[] = {{core::Value("2.1A"), 2, false}, {core::Value("1.0"), 1, true}, {core::Value(), 0, false}};
    for (const Case& c : cases) {
        // A new instance for each row keeps the counts from adding up across rows.
        auto internal = std::make_shared<UsageStatsInternal>();
        internal->addError(event("old"));
        auto& defaults = core::UserDefaults::standard();
        defaults.removeObject("USAppVersion");
        if (!c.stored.isNull())
            defaults.setObject("USAppVersion", c.stored);
        internal->fillJobDataFromDictionary(file);
        const auto lists = internal->instanceLists();
        EXPECT_EQ(lists.launches.size(), 1u);
        // Another version drops the file's crashes but keeps the instance's own.
        EXPECT_EQ(lists.errors.size(), c.errors) << c.stored.description();
        EXPECT_EQ(!defaults.object("USAppVersion").isNull(), c.keyKept);
    }
}

TEST_F(UsageStatsInternalTest, DoneRemovesOneEntryPerSentRecord) {
    auto internal = UsageStatsInternal::sharedInternal();
    internal->addEvent(event("a"));
    // Takes a copy for the job: the instance keeps its records until the job is marked done.
    internal->fillJobData();
    internal->addEvent(event("a")); // made while the job was away: an equal twin
    // The two events are equal by value. Removing whatever equals a sent record would lose the
    // second one, which was never sent, so one entry goes for one sent record.
    internal->markJobDone(internal->jobLists());
    EXPECT_EQ(internal->instanceLists().events.size(), 1u);
    EXPECT_EQ(core::UserDefaults::standard().stringForKey("lastPostDate"), "2024-01-15");
}

TEST_F(UsageStatsInternalTest, RecordsAppendedDuringSaveAndCleanEndUpExactlyOnce) {
    auto internal = UsageStatsInternal::sharedInternal();
    // Three threads make 900 records, and the tag of thread and number tells each one from the
    // others.
    constexpr int kPerThread = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([internal, t] {
            for (int i = 0; i < kPerThread; ++i)
                internal->addEvent(event(std::to_string(t) + ":" + std::to_string(i)));
        });
    // Save and clean while the threads record; each file is taken away before
    // the next save, so every record must be in exactly one file or the lists.
    std::multiset<std::string> seen;
    const std::string path = UsageStatsInternal::jobFilePath();
    auto collect = [&] {
        const core::Value written = core::PropertyList::readFile(path);
        for (const core::Value& record : written["body"]["event"].items())
            seen.insert(record["tag"].asString());
        core::FileSystem::removeItem(path);
    };
    for (int i = 0; i < 20; ++i) {
        internal->internalSaveJobToFileAndClean(true);
        collect();
    }
    // The threads must be done before the last look at the lists, or a record added after it would
    // seem lost.
    for (auto& thread : threads)
        thread.join();
    const auto left = internal->instanceLists();
    for (const core::Value& record : left.events.items())
        seen.insert(record["tag"].asString());
    // The total rules out strays; the counts below then show that each tag occurs once.
    EXPECT_EQ(seen.size(), 3u * kPerThread);
    for (int t = 0; t < 3; ++t)
        for (int i = 0; i < kPerThread; ++i)
            EXPECT_EQ(seen.count(std::to_string(t) + ":" + std::to_string(i)), 1u);
}

TEST_F(UsageStatsInternalTest, SaveQueuedBeforeResetStillWritesAWholeFile) {
    UsageStatsInternal::sharedInternal()->addLaunch(event("l"));
    UsageStatsInternal::saveJobAndClean(false);
    // The reset comes while the save may still be waiting, so the save must work on the records it
    // was queued for and not on whatever instance is shared by the time it runs.
    UsageStatsInternal::resetSharedForTesting();
    lirvo::UsageStatsState::resetSharedForTesting();
    UsageStatsInternal::waitForSaves();
    const core::Value written = core::PropertyList::readFile(UsageStatsInternal::jobFilePath());
    EXPECT_EQ(written["body"]["launch"].size(), 1u);
}

} // namespace
