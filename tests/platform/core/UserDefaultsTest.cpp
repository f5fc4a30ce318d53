/*
 * Checks a persistent key-value store through its process-wide instance and the property list file
 * behind it. Each test first creates a TempHome and only then asks for standard(), so the store is
 * read and written under that home. Values go in through the setters, come back through typed
 * reads or as whole objects, and reach the file through synchronize() or when the instance is
 * dropped. To prove that something is on disk, a test reads it through another instance rather
 * than the one that wrote it.
 */
#include "core/UserDefaults.h"
#include "DataTestSupport.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/PropertyList.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <thread>

using core::FileSystem;
using core::UserDefaults;
using core::Value;

TEST(UserDefaults, TypedReadsFollowThePlatformRules) {
    support::TempHome home;
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setString("NotificationBool", "yes");
    defaults.setString("yesText", "YES");
    defaults.setString("prefixed", "12abc");
    defaults.setInteger("openNum2", 42);
    defaults.setBool("DataUpgraded", true);
    defaults.setDouble("ts", 2.5);
    defaults.setObject("list", Value::array({1, 2}));

    struct Case {
        const char* key;
        const char* text;
        bool flag;
        std::int64_t integer;
        double real;
    };
    // Each row gives one stored value as all four typed reads see it. "12abc" yields 12 from its
    // leading digits and counts as true, while "yes" is true yet 0 as a number. The double 2.5
    // loses its fraction as an integer and gives 2.
    const Case cases[] = {
        {"NotificationBool", "yes", true, 0, 0},
        {"yesText", "YES", true, 0, 0},
        {"prefixed", "12abc", true, 12, 12},
        {"openNum2", "42", true, 42, 42},
        {"DataUpgraded", "1", true, 1, 1},
        {"ts", "2.5", true, 2, 2.5},
        {"list", "", false, 0, 0}, // a container is no text or number
        {"missing", "", false, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(defaults.stringForKey(c.key), c.text) << c.key;
        EXPECT_EQ(defaults.boolForKey(c.key), c.flag) << c.key;
        EXPECT_EQ(defaults.integerForKey(c.key), c.integer) << c.key;
        EXPECT_EQ(defaults.doubleForKey(c.key), c.real) << c.key;
    }

    Value list = defaults.object("list");
    list.append(3);
    EXPECT_EQ(defaults.object("list").size(), 2u) << "a read hands out a copy";
    defaults.removeObject("list");
    // Storing a null value at the top level removes the key, just as removeObject() does. A null
    // nested inside a container is refused instead.
    defaults.setObject("openNum2", Value());
    EXPECT_TRUE(defaults.object("list").isNull());
    EXPECT_TRUE(defaults.object("openNum2").isNull());
}

TEST(UserDefaults, SurviveANewInstanceOnTheSameHome) {
    support::TempHome home;
    // Mixes text, an array, a date and raw bytes, so a type lost on the way through the file would
    // show up in the comparison.
    Value record = Value::dictionary({{"name", "NSRangeException"},
                                      {"reason", "index 3 beyond bounds"},
                                      {"callStack", Value::array({"0 lirvo", "1 libc"})},
                                      {"when", Value(core::Date(1136214245))},
                                      {"token", Value(core::Bytes{0xde, 0xad})}});
    {
        UserDefaults& defaults = UserDefaults::standard();
        defaults.setObject("NSException", record);
        defaults.setString("token_no", "abc123");
        defaults.setInteger("MHA_SDK_DATA_SENT_TS", 1700000000);
        ASSERT_TRUE(defaults.synchronize());
        defaults.setBool("DataUpgraded", true); // pending: written when the instance goes away
    }
    std::string path = FileSystem::preferencesDirectory() + "/com.lirvo.client.plist";
    EXPECT_EQ(UserDefaults::standardPath(), path);
    // Drops the shared instance, which writes the pending DataUpgraded. The earlier reference is
    // dead from here on, hence its own block above.
    UserDefaults::resetStandardForTesting();

    UserDefaults& reopened = UserDefaults::standard();
    EXPECT_TRUE(datatest::identical(reopened.object("NSException"), record));
    EXPECT_EQ(reopened.stringForKey("token_no"), "abc123");
    EXPECT_EQ(reopened.integerForKey("MHA_SDK_DATA_SENT_TS"), 1700000000);
    EXPECT_TRUE(reopened.boolForKey("DataUpgraded"));

    core::PropertyList::Format format{};
    core::PropertyList::readFile(path, nullptr, &format);
    EXPECT_EQ(format, core::PropertyList::Format::Xml);
}

TEST(UserDefaults, RefusedValueChangesNothing) {
    support::TempHome home;
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setObject("history", Value::array({"北京"}));
    core::Log::Capture log;
    // One null element refuses the whole array: "上海" is not stored either, and the old "北京" stays.
    EXPECT_FALSE(defaults.setObject("history", Value::array({"上海", Value()})));
    // The explicit length 7 keeps the zero byte inside the key; without it the string would end at
    // "bad", an ordinary key.
    EXPECT_FALSE(defaults.setObject(std::string("bad\0key", 7), 1));
    EXPECT_TRUE(log.contains("not storing \"history\""));
    EXPECT_TRUE(datatest::identical(defaults.object("history"), Value::array({"北京"})));
    EXPECT_TRUE(defaults.synchronize());
}

TEST(UserDefaults, DamagedFileIsKeptAsideAndDefaultsStartEmpty) {
    support::TempHome home;
    std::string path = UserDefaults::standardPath();
    core::Bytes damaged = core::bytesFromString("<?xml version=\"1.0\"?><plist><dict><key>a</key>");
    // Must be written before the first standard() call, which loads the file. The log capture also
    // has to be in place by then to see the message about the move.
    ASSERT_TRUE(FileSystem::writeAtomically(path, damaged));
    core::Log::Capture log;
    UserDefaults& defaults = UserDefaults::standard();
    EXPECT_TRUE(defaults.dictionaryRepresentation().empty());
    EXPECT_TRUE(log.contains("moved to " + path + ".damaged"));
    EXPECT_EQ(FileSystem::readFile(path + ".damaged"), damaged);

    defaults.setString("appFirstGO", "appFirstGO1");
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(UserDefaults(path).stringForKey("appFirstGO"), "appFirstGO1");
}

TEST(UserDefaults, ConcurrentWritersLoseNothing) {
    support::TempHome home;
    UserDefaults& defaults = UserDefaults::standard();
    constexpr int kThreads = 8;
    constexpr int kKeysPerThread = 100;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&defaults, t] {
            for (int i = 0; i < kKeysPerThread; ++i) {
                std::string key = "k" + std::to_string(t) + "-" + std::to_string(i);
                // Keys and values are unique per thread, since i stays below 1000: thread 3 stores
                // 3025 under "k3-25". No other thread writes that key, so the read straight after
                // must match exactly.
                defaults.setInteger(key, t * 1000 + i);
                EXPECT_EQ(defaults.integerForKey(key), t * 1000 + i);
                // Saves at i = 0, 25, 50 and 75, so files are written while other threads are
                // still storing.
                if (i % 25 == 0) {
                    EXPECT_TRUE(defaults.synchronize());
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Needed after the joins, because keys 76 to 99 of a thread may have missed every earlier
    // save. The file must then hold 8 * 100 = 800 entries.
    ASSERT_TRUE(defaults.synchronize());

    UserDefaults reread(UserDefaults::standardPath());
    EXPECT_EQ(reread.dictionaryRepresentation().size(), std::size_t(kThreads * kKeysPerThread));
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(reread.integerForKey("k" + std::to_string(t) + "-" + std::to_string(kKeysPerThread - 1)),
                  t * 1000 + kKeysPerThread - 1);
}
