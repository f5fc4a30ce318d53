// The launcher's phone around the app: peer apps, URLs between them, the
// pasteboards kept beside the app home.
#include "world/PhoneWorld.h"
#include "LauncherTestSupport.h"
#include "core/FileSystem.h"
#include "core/PropertyList.h"
#include "core/Url.h"
#include "launcher/Launcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace lirvo::launcher {

using world::PhoneWorld;

namespace {

TEST(PhoneWorldTest, TheInterAppJourneyPrintsTheSameTwice) {
    const LauncherRun first = runLauncher("--journey inter-app");
    const LauncherRun second = runLauncher("--journey inter-app");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, second.out);
    EXPECT_EQ(first.err, "");
    for (const char* line : {
             "url: com.lirvo.client -> com.lirvo.testapp lirvotestapp://hello: YES, handled YES",
             "url: com.lirvo.testapp -> com.lirvo.client fn8a2c6e0b4d9f1357://platformId=finch: YES, handled "
             "NO",
             "  \"finch_register\" (persistent, \"com.lirvo.client\"): 1 item",
             "peer testapp: received lirvotestapp://hello from com.lirvo.client",
             "  \"com.apple.UIKit.pboard.general\" (general): 1 item",
             "    0 \"public.utf8-plain-text\" 15 bytes: text \"复制的文字\"",
             "url: com.lirvo.client -> (nobody) lirvotestapp://again: NO",
             "in front: com.phone.browser",
             "in front: com.lirvo.client",
         }) {
        EXPECT_TRUE(hasLine(first.out, line)) << line << "\n" << first.out;
    }
}

// Persistent boards and the general board outlive a relaunch and the run
// itself when the home is kept; a board that is not persistent goes with its app.
TEST(PhoneWorldTest, AKeptHomeKeepsThePersistentBoards) {
    KeptHome home;
    const LauncherRun first = runScript("peer testapp keep testapp.slot org.test 留着 kept\n"
                                        "peer testapp copy 复制\n"
                                        "relaunch\n"
                                        "boards\n",
                                        "--installed testapp --home '" + home.path() + "'");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(hasLine(first.out, "  \"testapp.slot\" (persistent, \"com.lirvo.testapp\"): 1 item"))
        << first.out;

    const LauncherRun second = runScript("boards\n", "--installed none --home '" + home.path() + "'");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(hasLine(second.out, "  \"com.apple.UIKit.pboard.general\" (general): 1 item")) << second.out;
    EXPECT_TRUE(hasLine(second.out, "    0 \"public.utf8-plain-text\" 6 bytes: text \"复制\""));
    EXPECT_TRUE(hasLine(second.out, "  \"testapp.slot\" (persistent, \"com.lirvo.testapp\"): 1 item"));
    EXPECT_TRUE(hasLine(second.out, "    0 \"org.test\" 11 bytes: text \"留着 kept\""));
}

// A kept board's name, owner or type holding a line end (a board file edited
// by hand) prints quoted and escaped, as a text item does: a LF split the
// transcript's line in two, a CR overwrote it on a terminal.
TEST(PhoneWorldTest, BoardNamesOwnersAndTypesPrintQuotedAndEscaped) {
    struct Case {
        std::string name;
        std::string owner;
        std::string type;
        const char* boardLine;
        const char* itemLine;
    };
    const Case cases[] = {
        {"hand\nedited", "com.example\rowner", "org.test",
         "  \"hand\\nedited\" (persistent, \"com.example\\rowner\"): 1 item",
         "    0 \"org.test\" 4 bytes: text \"kept\""},
        {"quoted \"slot\"\r", "com.example.owner", "org\ttest\n",
         "  \"quoted \\\"slot\\\"\\r\" (persistent, \"com.example.owner\"): 1 item",
         "    0 \"org\\ttest\\n\" 4 bytes: text \"kept\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boardLine);
        KeptHome home;
        auto fileName = [](const std::string& text) { return core::Url::percentEscape(text, "-_."); };
        const std::string folder = PhoneWorld::folderFor(home.path()) + "/Pasteboards/" + fileName(c.name);
        std::filesystem::create_directories(folder + "/1/0");
        ASSERT_TRUE(core::FileSystem::writeAtomically(folder + "/1/0/" + fileName(c.type),
                                                      core::bytesFromString("kept")));
        const core::Value record = core::Value::dictionary({
            {"name", core::Value(c.name)},
            {"persistent", core::Value(true)},
            {"general", core::Value(false)},
            {"owner", core::Value(c.owner)},
            {"sequence", core::Value(1)},
            {"generation", core::Value(1)},
            {"items", core::Value::array({core::Value::array({core::Value(c.type)})})},
        });
        ASSERT_TRUE(
            core::PropertyList::writeFile(folder + "/Board.plist", record, core::PropertyList::Format::Xml));

        const LauncherRun run = runScript("boards\n", "--installed none --home '" + home.path() + "'");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(hasLine(run.out, c.boardLine)) << run.out;
        EXPECT_TRUE(hasLine(run.out, c.itemLine)) << run.out;
        EXPECT_EQ(run.out.find('\r'), std::string::npos);
    }
}

TEST(PhoneWorldTest, SwitchingOffAndTheInstalledList) {
    const LauncherRun on =
        runScript("open-url lirvotestapp://x from com.lirvo.client\n", "--installed testapp");
    ASSERT_EQ(on.status, 0) << on.err;
    EXPECT_TRUE(hasLine(on.out, "in front: com.lirvo.testapp")) << on.out;
    const LauncherRun off = runScript("open-url lirvotestapp://x from com.lirvo.client\n",
                                      "--installed testapp --no-app-switching");
    ASSERT_EQ(off.status, 0) << off.err;
    EXPECT_TRUE(
        hasLine(off.out, "url: com.lirvo.client -> com.lirvo.testapp lirvotestapp://x: YES, handled YES"));
    EXPECT_EQ(off.out.find("in front:"), std::string::npos);

    const LauncherRun none =
        runScript("open-url lirvotestapp://x from com.lirvo.client\n", "--installed none");
    EXPECT_TRUE(hasLine(none.out, "url: com.lirvo.client -> (nobody) lirvotestapp://x: NO"));

    const LauncherRun bad = runLauncher("--installed testapp,nothing");
    EXPECT_EQ(bad.status, Launcher::kUsage);
    EXPECT_EQ(bad.err.substr(0, bad.err.find('\n')),
              "lirvo: no peer app named \"nothing\" (known: testapp, finch, robin, kite, kitezone; or none)");
}

// The messenger is on the phone unless the run says otherwise, and its
// commands reach it: what it will do shows under the step that told it.
TEST(PhoneWorldTest, TheMessengerIsInstalledByDefaultAndTakesItsCommands) {
    const LauncherRun run = runScript("peer finch answer -2\n"
                                      "peer finch answer 0 acct-7\n"
                                      "peer finch hold\n"
                                      "peer finch launch\n"
                                      "peer finch old\n"
                                      "open-url finch://probe from com.lirvo.client\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::size_t step = run.out.find("== 2. peer finch answer -2 ==");
    const std::size_t next = run.out.find("== 3. ", step);
    ASSERT_NE(step, std::string::npos) << run.out;
    ASSERT_NE(next, std::string::npos) << run.out;
    EXPECT_TRUE(hasLine(run.out.substr(step, next - step), "peer finch: will answer -2")) << run.out;
    for (const char* line : {
             "peer finch: will answer 0 with account acct-7",
             "peer finch: will not answer",
             "url: com.finch.messenger -> com.lirvo.client fn8a2c6e0b4d9f1357://platformId=finch: YES, "
             "handled YES",
             "peer finch: only the scheme finchapp now",
             "url: com.lirvo.client -> (nobody) finch://probe: NO",
         }) {
        EXPECT_TRUE(hasLine(run.out, line)) << line << "\n" << run.out;
    }
    // It reads the client's registration and publishes its interface version.
    const LauncherRun facts =
        runScript("peer finch registered\npeer finch registered nobody\npeer finch version 1.4.2\n"
                  "boards\n");
    ASSERT_EQ(facts.status, 0) << facts.err;
    for (const char* line : {
             "peer finch: registration {\"appIcon\": <258 bytes>, \"appIdentifier\": "
             "\"com.lirvo.client\", "
             "\"appName\": \"Lirvo\", \"firstLaunchTime\": \"1367370000\", \"laststLaunchTime\": "
             "\"1367370000\", "
             "\"appID\": \"fn8a2c6e0b4d9f1357\"}",
             "peer finch: no registration for nobody",
             "peer finch: published version 1.4.2",
             "  \"finch_sdk_infomation\" (persistent, \"com.finch.messenger\"): 1 item",
         }) {
        EXPECT_TRUE(hasLine(facts.out, line)) << line << "\n" << facts.out;
    }

    const LauncherRun none = runScript("peer finch answer -2\n", "--installed none");
    EXPECT_EQ(none.status, Launcher::kStepFailed);
    EXPECT_EQ(none.err, "lirvo: no peer app named \"finch\" is installed\n");
}

// The microblog is on the phone by default: the launch's registration shows
// on its board, and its commands reach it.
TEST(PhoneWorldTest, TheMicroblogIsInstalledByDefaultAndTakesItsCommands) {
    const LauncherRun run = runScript("boards\n"
                                      "peer robin registered\n"
                                      "peer robin answer -2\n"
                                      "peer robin answer hold\n"
                                      "peer robin answer old\n"
                                      "open-url robinsdk://request?id=1 from com.lirvo.client\n");
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* line : {
             "  \"robinsdk_registed_apps\" (persistent, \"com.lirvo.client\"): 1 item",
             "peer robin: registered 381920457 {\"name\": \"Lirvo\", \"appKey\": \"381920457\", "
             "\"bundleID\": \"com.lirvo.client\", \"iconData\": <258 bytes>}",
             "peer robin: will answer status -2",
             "peer robin: will not answer",
             "peer robin: only the scheme larkrobin now",
             "url: com.lirvo.client -> (nobody) robinsdk://request?id=1: NO",
         }) {
        EXPECT_TRUE(hasLine(run.out, line)) << line << "\n" << run.out;
    }
    const LauncherRun bad = runScript("peer robin answer soon\n");
    EXPECT_EQ(bad.status, Launcher::kStepFailed);
    EXPECT_EQ(bad.err, "lirvo: the app Robin answers with a whole number, hold, old, mismatch or damaged, "
                       "not \"soon\"\n");
}

TEST(PhoneWorldTest, AFailedWorldCommandEndsTheRunWithOneLine) {
    // A name or a command no peer has is refused before the app launches (exit 2).
    struct Row {
        const char* script;
        const char* line;
        int status{Launcher::kStepFailed};
    };
    const Row rows[] = {
        {"install bogus\n",
         "lirvo: install takes a peer app's name (testapp, finch, robin, kite, kitezone): install bogus\n",
         Launcher::kUsage},
        {"uninstall testapp\n", "lirvo: no peer app named \"testapp\" is installed\n"},
        {"peer testapp open x://\n", "lirvo: no peer app named \"testapp\" is installed\n"},
        {"install testapp\npeer testapp frobnicate\n",
         "lirvo: the app TestApp knows open URL, answer URL, hold, copy TEXT, keep BOARD TYPE TEXT and "
         "received\n"},
        {"peer\n", "lirvo: peer takes APP COMMAND...: peer\n", Launcher::kUsage},
        {"peer finch answer abc\n", "lirvo: the app Finch answers with a whole number, not \"abc\"\n"},
        {"peer finch answer 2147483648\n",
         "lirvo: the app Finch answers with a whole number, not \"2147483648\"\n"},
        {"peer finch answer\n",
         "lirvo: the app Finch answers with a result and perhaps an account: answer N [ACCOUNT]\n"},
        {"peer finch frobnicate\n", "lirvo: the app Finch knows answer N [ACCOUNT], hold, show [EXTINFO], "
                                    "get, launch, old, version V, registered [APPID], open URL, copy "
                                    "TEXT, keep BOARD TYPE TEXT and received\n"},
        {"uninstall finch\npeer finch answer -2\n", "lirvo: no peer app named \"finch\" is installed\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        const LauncherRun run = runScript(row.script);
        EXPECT_EQ(run.status, row.status);
        EXPECT_EQ(run.err, row.line);
    }
}

} // namespace
} // namespace lirvo::launcher
