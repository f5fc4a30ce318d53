// Registration boards of other apps' making the app reads at every launch: a
// list whose objects share one string many times is refused with its reason
// and counts as absent, and the app's own boards and defaults read as before.
#include "LauncherTestSupport.h"
#include "apps/KeyedArchive.h"
#include "core/FileSystem.h"
#include "core/PropertyList.h"
#include "core/Url.h"
#include "support/SharedPropertyLists.h"
#include "world/PhoneWorld.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace lirvo::launcher {

using world::PhoneWorld;

namespace {

constexpr const char* kFinchBoard = "finch_register";
constexpr const char* kRobinBoard = "robinsdk_registed_apps";
constexpr const char* kOtherAppKey = "555000111";
// The boards are the app's own, as it leaves them.
constexpr const char* kClientOwner = "com.lirvo.client";
constexpr const char* kRefusal =
    "binary property list stands for more than 4194304 bytes (an object referenced many times counts each "
    "time)";

// The line of `boards` that shows the item of that type, "" for none.
std::string itemLine(const std::string& out, const std::string& type) {
    for (const std::string& line : lines(out))
        if (line.find(" \"" + type + "\" ") != std::string::npos && line.rfind("    ", 0) == 0)
            return line;
    return "";
}

double secondsSince(std::chrono::steady_clock::time_point started) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

constexpr const char* kScript = "boards\npeer finch registered\npeer robin registered\n";

} // namespace

// A registration board holding a list of arrays, each holding the next one
// twice, over one string, read at every launch: 17 levels over 16 KiB (16.5
// KB standing for 2 GiB) made the launch take 48 s and 4.27 GB; 12 levels
// under another app's key of the messenger's record (64 MiB) was kept and
// written back, so every launch paid. The item is refused with its reason,
// the launch goes on, and the messenger's board then holds the app's own
// entry; another app's item on the microblog's board is kept as it is and
// shown refused.
TEST(SharedListBoardsTest, ASharedListOnARegistrationBoardIsRefusedAndTheLaunchGoesOn) {
    struct Case {
        const char* name;
        const char* board;
        std::string type;
        core::Bytes bytes;
    };
    const Case cases[] = {
        {"the messenger's record as the shared list", kFinchBoard, "content",
         support::sharedArrays(17, 16384)},
        {"the shared list under another app's key of the messenger's record", kFinchBoard, "content",
         support::sharedArraysUnderKey("com.example.other", 12, 16384)},
        {"another app's item on the microblog's board as the shared list", kRobinBoard, kOtherAppKey,
         support::sharedArrays(17, 16384)},
        {"another app's item on the microblog's board as a shared keyed archive", kRobinBoard, kOtherAppKey,
         support::sharedArraysArchive(16, 1024)},
    };
    KeptHome clean;
    auto started = std::chrono::steady_clock::now();
    const LauncherRun baseline = runScript(kScript, "--log --home '" + clean.path() + "'");
    std::printf("[ figures ] a clean home: %.2f s\n", secondsSince(started));
    ASSERT_EQ(baseline.status, 0) << baseline.err;
    const std::string ownRegistration =
        "peer finch: registration {\"appIcon\": <258 bytes>, \"appIdentifier\": "
        "\"com.lirvo.client\", \"appName\": \"Lirvo\"";

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeptHome home;
        plantBoard(home, c.board, kClientOwner, {{c.type, c.bytes}});
        for (int launch = 1; launch <= 2; ++launch) {
            SCOPED_TRACE(launch);
            started = std::chrono::steady_clock::now();
            const LauncherRun run = runScript(kScript, "--log --home '" + home.path() + "'");
            std::printf("[ figures ] %s (%zu bytes), launch %d: %.2f s\n", c.name, c.bytes.size(), launch,
                        secondsSince(started));
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_LT(run.out.size(), baseline.out.size() + 4096);
            // The app registers itself with the messenger whatever the board held.
            bool registered = false;
            for (const std::string& line : lines(run.out))
                registered = registered || line.rfind(ownRegistration, 0) == 0;
            EXPECT_TRUE(registered) << run.out;
            const std::string content = itemLine(run.out, "content");
            EXPECT_NE(content.find(" bytes: plist {\"fn8a2c6e0b4d9f1357\": {\"appIcon\": <258 bytes>"),
                      std::string::npos)
                << content;
            EXPECT_EQ(content.find("com.example.other"), std::string::npos) << content;
            if (std::string(c.board) == kFinchBoard) {
                // Said once, at the launch that found it; the board then holds the app's own entry.
                const std::string said = "FNApiRegister: finch_register not read: The data is not a property "
                                         "list: " +
                                         std::string(kRefusal) + ".";
                EXPECT_EQ(run.err.find(said) != std::string::npos, launch == 1) << run.err;
                EXPECT_TRUE(
                    hasLine(run.out, "  \"finch_register\" (persistent, \"com.lirvo.client\"): 1 item"))
                    << run.out;
            } else {
                EXPECT_TRUE(hasLine(run.out,
                                    "  \"robinsdk_registed_apps\" (persistent, \"com.lirvo.client\"): "
                                    "2 items"))
                    << run.out;
                EXPECT_EQ(itemLine(run.out, kOtherAppKey),
                          "    1 \"" + std::string(kOtherAppKey) + "\" " + std::to_string(c.bytes.size()) +
                              " bytes: plist not read: not a property list: " + kRefusal);
                EXPECT_TRUE(hasLine(run.out, "peer robin: registered " + std::string(kOtherAppKey) +
                                                 " unreadable: not a property list: " + kRefusal))
                    << run.out;
            }
        }
    }
}

// What the app writes itself shares equal strings and keys: a
// messenger's record of many apps with one icon, the microblog's board of
// many apps and a defaults file of many entries holding one text are read as
// before (the guide seen stays seen, every registration is found).
TEST(SharedListBoardsTest, TheAppsOwnBoardsOfManyEntriesAndItsDefaultsAreReadAsBefore) {
    KeptHome home;
    const core::Bytes icon(2048, 0x42);
    core::Value registrations = core::Value::dictionary();
    for (int i = 0; i < 400; ++i)
        registrations.set("fn" + std::to_string(100000 + i),
                          core::Value::dictionary({{"appIcon", core::Value(icon)},
                                                   {"appIdentifier", "com.example.app" + std::to_string(i)},
                                                   {"appName", "Example"},
                                                   {"firstLaunchTime", "1367370000"},
                                                   {"laststLaunchTime", "1367370000"},
                                                   {"appID", "fn" + std::to_string(100000 + i)}}));
    std::vector<std::pair<std::string, core::Bytes>> robinItems;
    for (int i = 0; i < 60; ++i) {
        const std::string key = std::to_string(700000000 + i);
        robinItems.push_back({key, *apps::KeyedArchive::writeRoot(
                                       core::Value::dictionary({{"name", "Example"},
                                                                {"appKey", key},
                                                                {"bundleID", "com.example.app"},
                                                                {"iconData", core::Value(icon)}}))});
    }
    plantBoard(
        home, kFinchBoard, kClientOwner,
        {{"content", *core::PropertyList::serialize(registrations, core::PropertyList::Format::Binary)}});
    plantBoard(home, kRobinBoard, kClientOwner, robinItems);
    core::Value defaults = core::Value::dictionary({{"appFirstGO", "appFirstGO1"}});
    const std::string kept(1024, 'k');
    for (int i = 0; i < 3000; ++i)
        defaults.set("planted" + std::to_string(i), core::Value(kept));
    const std::string defaultsFile = home.path() + "/Library/Preferences/com.lirvo.client.plist";
    std::filesystem::create_directories(home.path() + "/Library/Preferences");
    ASSERT_TRUE(core::PropertyList::writeFile(defaultsFile, defaults, core::PropertyList::Format::Binary));

    const LauncherRun run = runScript("peer finch registered fn100399\n" + std::string(kScript),
                                      "--log --home '" + home.path() + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("not read"), std::string::npos) << run.err;
    EXPECT_EQ(lastScreen(run.out).find("GuideView"), std::string::npos) << "the guide seen stays seen";
    EXPECT_TRUE(hasLine(run.out, "peer finch: registration {\"appIcon\": <2048 bytes>, \"appIdentifier\": "
                                 "\"com.example.app399\", \"appName\": \"Example\", \"firstLaunchTime\": "
                                 "\"1367370000\", \"laststLaunchTime\": \"1367370000\", \"appID\": "
                                 "\"fn100399\"}"))
        << run.out;
    EXPECT_TRUE(hasLine(run.out, "  \"robinsdk_registed_apps\" (persistent, \"com.lirvo.client\"): 61 items"))
        << run.out;
    EXPECT_TRUE(hasLine(run.out,
                        "peer robin: registered 700000059 {\"name\": \"Example\", \"appKey\": "
                        "\"700000059\", \"bundleID\": \"com.example.app\", \"iconData\": <2048 bytes>}"))
        << run.out;
    EXPECT_EQ(run.out.find("unreadable"), std::string::npos);

    // The messenger's record holds every app and the app's own entry; the defaults every entry.
    const core::Value again = core::PropertyList::readFile(defaultsFile);
    EXPECT_EQ(again["planted2999"], core::Value(kept));
    EXPECT_EQ(again["appFirstGO"], core::Value("appFirstGO1"));
}

} // namespace lirvo::launcher
