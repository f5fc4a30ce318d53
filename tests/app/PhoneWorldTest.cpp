// The launcher's phone around the app: peer apps, URLs between them, the
// pasteboards kept beside the app home.
#include "world/PhoneWorld.h"
#include "LauncherTestSupport.h"
#include "apps/KeyedArchive.h"
#include "core/FileSystem.h"
#include "core/PropertyList.h"
#include "core/Url.h"
#include "launcher/Launcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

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
        plantBoard(home, c.name, c.owner, {{c.type, core::bytesFromString("kept")}});
        const LauncherRun run = runScript("boards\n", "--installed none --home '" + home.path() + "'");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(hasLine(run.out, c.boardLine)) << run.out;
        EXPECT_TRUE(hasLine(run.out, c.itemLine)) << run.out;
        EXPECT_EQ(run.out.find('\r'), std::string::npos);
    }
}

// Every control character a board's name, owner, type or text item holds
// prints in one visible form: a text item holding ESC [2K ESC [1A erased the
// transcript's line above on a terminal, BEL rang, a right-to-left override
// showed what followed reversed.
TEST(PhoneWorldTest, EveryControlCharacterOnABoardPrintsEscaped) {
    struct Case {
        const char* name;
        std::string text;
        const char* shown; // inside the quotes
        // Whether the board's name, owner and type hold it too (a kept board
        // whose record only the binary form carries is left out as damaged).
        bool inNames;
    };
    const Case cases[] = {
        {"erase and move up", "a\x1b[2K\x1b[1Ab", "a\\x1b[2K\\x1b[1Ab", false},
        {"bell, backspace, vertical tab, form feed, NUL-free C0", "\a\b\v\f\x01\x1f",
         "\\x07\\x08\\x0b\\x0c\\x01\\x1f", false},
        {"line end, return, tab", "1\n2\r3\t4", "1\\n2\\r3\\t4", true},
        {"delete", "x\x7fy", "x\\x7fy", true},
        {"C1 controls: next line, eight-bit CSI", "x\u0085y\u009bz", "x\\u0085y\\u009bz", true},
        {"line and paragraph separators", "x\u2028y\u2029z", "x\\u2028y\\u2029z", true},
        {"bidirectional controls", "\u202e\u202a\u200f\u2066\u2069\u061c",
         "\\u202e\\u202a\\u200f\\u2066\\u2069\\u061c", true},
        // What prints as nothing: a board named "finch\u200b_register" printed as finch_register.
        {"format characters: zero-width space, byte-order mark, soft hyphen, word joiner, interlinear "
         "annotation, language tag",
         "finch\u200b_register\ufeff\u00ad\u2060\ufff9\U000E0001",
         "finch\\u200b_register\\ufeff\\u00ad\\u2060\\ufff9\\U000e0001", true},
        {"joiners", "a\u200db\u200cc", "a\\u200db\\u200cc", true},
        {"fillers", "\u115f\u1160\u3164\uffa0\u2800", "\\u115f\\u1160\\u3164\\uffa0\\u2800", true},
        {"what is no control stays", "青禾 café ✓", "青禾 café ✓", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeptHome home;
        const std::string named = c.inNames ? c.text : std::string("plain");
        const std::string shownName = c.inNames ? c.shown : "plain";
        plantBoard(home, "board " + named, "owner " + named,
                   {{"type " + named, core::bytesFromString(c.text)}});
        const LauncherRun run = runScript("boards\n", "--installed none --home '" + home.path() + "'");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(hasLine(run.out, "  \"board " + shownName + "\" (persistent, \"owner " + shownName +
                                         "\"): 1 item"))
            << run.out;
        EXPECT_TRUE(hasLine(run.out, "    0 \"type " + shownName + "\" " + std::to_string(c.text.size()) +
                                         " bytes: text \"" + c.shown + "\""))
            << run.out;
        for (char control : {'\x1b', '\a', '\b', '\v', '\f', '\r', '\x01', '\x1f', '\x7f'})
            EXPECT_EQ(run.out.find(control), std::string::npos);
        for (const char* point : {"\u0085", "\u009b", "\u2028", "\u2029", "\u202e", "\u200b", "\u200d",
                                  "\ufeff", "\u00ad", "\u3164", "\u2800", "\U000E0001"})
            EXPECT_EQ(run.out.find(point), std::string::npos);
    }
}

// A URL another app opened, and a peer's line that names it, print each
// character in one visible form, as a board's item does: control, C1,
// bidirectional, format character or filler.
TEST(PhoneWorldTest, EveryInvisibleCharacterOfAnOpenedUrlPrintsEscaped) {
    struct Case {
        const char* name;
        std::string text;
        const char* shown;
    };
    const Case cases[] = {
        {"C1 next line", "\u0085", "\\u0085"},
        {"right-to-left override", "\u202e", "\\u202e"},
        {"zero-width space and joiner", "\u200b\u200d", "\\u200b\\u200d"},
        {"word joiner and language tag", "\u2060\U000E0001", "\\u2060\\U000e0001"},
        {"Hangul filler and blank Braille", "\u3164\u2800", "\\u3164\\u2800"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LauncherRun run =
            // Quoted, since a line refuses an unseen character outside quoted text; the URL keeps
            // the quotes as its own characters.
            runScript("peer testapp open lirvotestapp://a\"" + c.text + "\"b\n", "--installed testapp");
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string shownUrl = std::string("lirvotestapp://a\"") + c.shown + "\"b";
        bool urlLine = false;
        bool peerLine = false;
        for (const std::string& line : lines(run.out)) {
            urlLine = urlLine || (line.rfind("url: com.lirvo.testapp -> ", 0) == 0 &&
                                  line.find(" " + shownUrl + ": ") != std::string::npos);
            peerLine = peerLine ||
                       (line.rfind("peer testapp: ", 0) == 0 && line.find(shownUrl) != std::string::npos);
        }
        EXPECT_TRUE(urlLine) << run.out;
        EXPECT_TRUE(peerLine) << run.out;
        // Only the step's header, the command as given, holds it as it is.
        for (const std::string& line : lines(run.out)) {
            if (line.rfind("== ", 0) != 0) {
                EXPECT_EQ(line.find(c.text), std::string::npos) << line;
            }
        }
    }
}

namespace {

// An object whose fields each reference the one below, `fanOut` times,
// `levels` deep, over a text: a few hundred bytes that stand for about
// fanOut^levels values.
core::Value sharedLevels(int levels, int fanOut, const std::string& leaf) {
    core::Value below = core::Value(leaf);
    for (int level = 0; level < levels; ++level) {
        core::Value fields = core::Value::dictionary();
        for (int i = 0; i < fanOut; ++i)
            fields.setEntry("field" + std::to_string(i), below);
        below = apps::KeyedArchive::object({"SharedNode"}, fields);
    }
    return below;
}

} // namespace

// A keyed-archive item whose objects reference shared objects many times:
// `boards` took ten seconds and 165 MB and printed one line of 42 MB for
// 787 bytes, and ran on past a minute for 1,237. One that stands for fewer
// values and bytes than the reader's bounds prints its line up to the line's
// bound and says how much it left off; one that stands for more is refused
// with the reason.
TEST(PhoneWorldTest, ASharedReferenceArchiveOnABoardPrintsWithinItsBound) {
    const core::Bytes within =
        apps::KeyedArchive::writeRoot(sharedLevels(11, 3, std::string(64, 'a'))).value();
    const core::Bytes past =
        apps::KeyedArchive::writeRoot(sharedLevels(24, 3, std::string(560, 'b'))).value();
    KeptHome home;
    plantBoard(home, "shared", "com.example.owner", {{"org.test.within", within}, {"org.test.past", past}});
    const auto started = std::chrono::steady_clock::now();
    const LauncherRun run = runScript("boards\n", "--installed none --home '" + home.path() + "'");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_EQ(run.status, 0) << run.err;
    std::size_t longest = 0;
    for (const std::string& line : lines(run.out))
        longest = std::max(longest, line.size());
    EXPECT_LE(longest, PhoneWorld::kShownLineBytes);
    const std::string withinHead = "    0 \"org.test.within\" " + std::to_string(within.size()) +
                                   " bytes: archive {\"root\": {\"field0\": {\"field0\": ";
    bool cut = false;
    for (const std::string& line : lines(run.out))
        if (line.rfind(withinHead, 0) == 0)
            cut = line.find(" bytes left off)") != std::string::npos;
    EXPECT_TRUE(cut) << run.out.substr(0, 2000);
    EXPECT_TRUE(
        hasLine(run.out, "    1 \"org.test.past\" " + std::to_string(past.size()) +
                             " bytes: archive not read: it stands for more than 16777216 bytes of text "
                             "and data (an object referenced many times counts each time)"))
        << run.out.substr(0, 2000);
    std::printf("[ figures ] items of %zu and %zu bytes: boards in %.2f s (the whole run), longest line %zu "
                "bytes\n",
                within.size(), past.size(), seconds, longest);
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
