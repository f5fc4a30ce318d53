/*
 * Drives crash capture from the raw image header to the uploaded error record. One test feeds
 * hand-built headers to the image reader; the others raise an exception or a signal and follow
 * what is left behind. An exception goes through the installed handler into the job file, and the
 * next start sends it if the stored app version still matches. A signal leaves a short note that
 * the next installation turns into an error record. The handler, the loaded images and the usage
 * singletons are shared by the process, so the fixture resets them around each test.
 */
#include "analytics/USTImageInfo.h"
#include "analytics/USTUtil.h"
#include "analytics/UncaughtExceptionHandler.h"
#include "analytics/UsageStats.h"
#include "analytics/UsageStatsInternal.h"
#include "analytics/UsageStatsSharedUDID.h"
#include "analytics/UsageStatsState.h"

#include "core/DateFormat.h"
#include "core/DictionaryFile.h"
#include "core/FileSystem.h"
#include "core/NotificationCenter.h"
#include "core/Settings.h"
#include "core/UserDefaults.h"
#include "device/DeviceFacts.h"
#include "device/LoadedImages.h"
#include "device/PasteboardServer.h"
#include "support/MainLoop.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"
#include "support/TempHome.h"
#include "ui/Application.h"
#include "usagestats/Collector.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

using lirvo::UncaughtExceptionHandler;
using lirvo::UsageStats;
using lirvo::UsageStatsInternal;
using lirvo::USTImageInfo;

// Bytes written by python's struct, given as hexadecimal text.
core::Bytes pythonBytes(const std::string& expression) {
    // The expression lands inside a double-quoted shell argument, so it may hold single quotes but
    // no double ones. The parentheses make hex() apply to the whole sum and not just to its last
    // term.
    const std::string hex =
        support::runCommand("python3 -c \"import struct,sys; sys.stdout.write((" + expression + ").hex())\"");
    core::Bytes bytes;
    // Two digits make one byte. Empty output gives empty bytes, and an odd last digit would be
    // left out.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// A 32-bit header (order '<' or '>') with a __TEXT segment at 0x4000 and a UUID 00..0F.
std::string header32(const char* order, int cpu, int subtype, int commands = 2) {
    // The order mark also switches off struct's padding, so the sizes add up exactly: 28 bytes of
    // header, 56 of segment command and 24 of UUID command. The 80 in the header is 56 + 24, and
    // the whole is 108 bytes.
    const std::string o = order;
    return "struct.pack('" + o + "7I', 0xfeedface, " + std::to_string(cpu) + ", " + std::to_string(subtype) +
           ", 2, " + std::to_string(commands) + ", 80, 0)" + " + struct.pack('" + o +
           "II16sIIIIIIII', 1, 56, b'__TEXT', 0x4000, 0x1000, 0, 0x1000, 5, 5, 0, 0)" + " + struct.pack('" +
           o + "II', 27, 24) + bytes(range(16))";
}

// The members are built before SetUp and destroyed after TearDown, so the manual clock and the
// temporary home are in place for the whole of both.
class CrashCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        device::PasteboardServer::resetForTesting();
        device::LoadedImages::resetForTesting();
        lirvo::UsageStatsSharedUDID::resetForTesting();
        UsageStats::resetForTesting();
        core::dates::setTimeZone("Asia/Shanghai");
        // The collector must be running before its address can be set as the log and configuration
        // hosts. A failure here ends SetUp and gtest skips the test body.
        ASSERT_TRUE(collector.start());
        for (const char* key : {UsageStats::kLogHostKey, UsageStats::kLogSecondHostKey,
                                UsageStats::kConfigHostKey, UsageStats::kConfigSecondHostKey})
            core::Settings::setOverride(key, core::Value(collector.hostAddress()));
    }
    void TearDown() override {
        UsageStats::resetForTesting();
        // Work under way and queued saves must end here, while the temporary home and the
        // collector still exist.
        ASSERT_TRUE(support::spinMainUntil([] { return !UsageStats::busy(); }, 10));
        UsageStatsInternal::waitForSaves();
        device::LoadedImages::resetForTesting();
        core::Settings::clearOverrides();
        core::dates::resetTimeZone();
        // A test's own hook captures its locals: none outlives the test.
        ui::UncaughtExceptionHandler::set({});
    }
    // The path is one that qualifies for a report, and the header gives armv7, so the crash test
    // can look for these very facts in the record's context.
    static void addAppImage() {
        device::LoadedImages::addImageForTesting(
            {"/var/mobile/Applications/0A1B/Lirvo.app/Lirvo", 0x1000, pythonBytes(header32("<", 12, 9))});
    }

    support::ManualClock clock;
    support::TempHome home;
    usagestats::Collector collector;
};

TEST_F(CrashCaptureTest, MachOHeaderTable) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string path;
        std::optional<std::string> cpu; // nullopt: not read at all
        bool text;                      // a __TEXT address found
        bool uuid;
    };
    const std::string p = "/var/mobile/Applications/X/App.app/App";
    // The cut row claims 9 commands but keeps 100 bytes. The segment ends at 28 + 56 = 84 and is
    // read; the UUID command would need bytes 84 to 108, so no UUID is found. The 64-bit row has
    // one command, the UUID, and hence no text address. The last row is 64 bytes long, so it is
    // refused for its magic and not for being short.
    const Case cases[] = {
        {"32-bit, own order, armv7", header32("<", 12, 9), p, "armv7", true, true},
        {"32-bit, other order, armv7s", header32(">", 12, 11), p, "armv7s", true, true},
        {"arm, other subtype", header32("<", 12, 3), p, "arm-unknown", true, true},
        {"i386", header32("<", 7, 3), p, "i386", true, true},
        {"powerpc", header32("<", 18, 0), p, "powerpc", true, true},
        {"unknown type", header32("<", 99, 0), p, "???", true, true},
        {"64-bit, other order, x86_64",
         "struct.pack('>8I', 0xfeedfacf, 0x1000007, 3, 2, 1, 24, 0, 0) + struct.pack('>II', 27, 24) + "
         "bytes(range(16))",
         p, "x86_64", false, true},
        {"the walk stops at the end of the bytes", "(" + header32("<", 12, 6, 9) + ")[:100]", p, "armv6",
         true, false},
        {"bad magic", "struct.pack('<I', 0x7f454c46) + bytes(60)", p, std::nullopt, false, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        std::optional<core::Value> info = USTImageInfo::read(pythonBytes(row.bytes), 0x1000, row.path);
        // Fatal on purpose: past this point a present result means that the row has an expected
        // processor name to dereference.
        ASSERT_EQ(info.has_value(), row.cpu.has_value());
        if (!info)
            continue;
        EXPECT_EQ((*info)["cpu_arch"].asString(), *row.cpu);
        EXPECT_EQ((*info)["image_name"].asString(), "App");
        EXPECT_EQ((*info)["image_base_address"].asString(), "0x00001000");
        EXPECT_EQ((*info)["slide_address"].isNull(), !row.text);
        if (row.text) {
            EXPECT_EQ((*info)["slide_address"].asString(), "0x00004000");
        }
        EXPECT_EQ((*info)["binary_uuid"].isNull(), !row.uuid);
        if (row.uuid) {
            EXPECT_EQ((*info)["binary_uuid"].asString(), "00010203-0405-0607-0809-0A0B0C0D0E0F");
        }
    }
    // Application paths and Application Support qualify, while a system library does not.
    EXPECT_TRUE(USTImageInfo::qualifies("/var/mobile/Applications/X/App.app/App"));
    EXPECT_TRUE(USTImageInfo::qualifies("/private/Library/Application Support/x.dylib"));
    EXPECT_FALSE(USTImageInfo::qualifies("/usr/lib/x86_64-linux-gnu/libc.so.6"));
}

TEST_F(CrashCaptureTest, SwitchedOffNothingIsInstalledOrObserved) {
    UsageStats::setCrashReportEnabled(false);
    UsageStats::startWithAppkey("k", 0, std::nullopt);
    // Half a second is well past the short delay after which the handler is installed when the
    // switch is on, so a pending installation would have run by now.
    clock.advance(0.5);
    support::spinMainFor(0.05);
    EXPECT_FALSE(UncaughtExceptionHandler::isInstalled());
    addAppImage();
    // With nobody observing, the posted crash must leave neither an error record nor the app
    // version mark.
    core::NotificationCenter::defaultCenter().post(
        UsageStats::kCrashCatchNotification, nullptr,
        core::Value::dictionary({{"reason", core::Value("boom")}}));
    EXPECT_TRUE(UsageStatsInternal::sharedInternal()->instanceLists().errors.empty());
    EXPECT_TRUE(core::UserDefaults::standard().object("USAppVersion").isNull());
}

TEST_F(CrashCaptureTest, AFailureIsRecordedHandedOnAndSentByTheSameVersionOnly) {
    int appHandlerCalls = 0;
    // Set before the start, so that this is the earlier handler which the installed one has to
    // call in its turn.
    ui::UncaughtExceptionHandler::set([&](const ui::UncaughtException&) { ++appHandlerCalls; });
    addAppImage();
    UsageStats::startWithAppkey("k", 0, std::nullopt); // the switch starts on
    // Installation does not happen within the start call: the clock has to move and the main loop
    // has to run first.
    clock.advance(0.02);
    ASSERT_TRUE(support::spinMainUntil([] { return UncaughtExceptionHandler::isInstalled(); }, 5));
    ASSERT_TRUE(ui::UncaughtExceptionHandler::report(
        {"NSRangeException", "index 9 beyond bounds", {"0 Lirvo main"}}));
    EXPECT_EQ(appHandlerCalls, 1); // handed on, not replaced
    EXPECT_FALSE(UncaughtExceptionHandler::isInstalled());
    UsageStatsInternal::waitForSaves();
    EXPECT_EQ(core::UserDefaults::standard().stringForKey("USAppVersion"),
              lirvo::USTUtil::appVersionString());

    // The crash closes the session too, so the file holds one exit record next to the error.
    const core::Value file =
        core::DictionaryFile::dictionaryWithContentsOfFile(UsageStatsInternal::jobFilePath());
    ASSERT_EQ(file["body"]["error"].size(), 1u);
    EXPECT_EQ(file["body"]["terminate"].size(), 1u);
    const std::string context = file["body"]["error"].at(0)["context"].asString();
    EXPECT_NE(context.find("index 9 beyond bounds"), std::string::npos);
    EXPECT_NE(context.find("dSYM UUID: 00010203-0405-0607-0809-0A0B0C0D0E0F\nCPU Type: armv7\n"),
              std::string::npos);
    EXPECT_NE(context.find("Binary Image: Lirvo\nBase Address: 0x00001000\n"), std::string::npos);
    EXPECT_TRUE(collector.requests(usagestats::Collector::kAppLogsPath).empty()); // crashed: no send

    // The next launch, same version: the crash record goes with the launch.
    UsageStats::resetForTesting();
    // Switched off so that the second start installs no handler; sending the stored crash does not
    // depend on the switch.
    UsageStats::setCrashReportEnabled(false);
    UsageStats::startWithAppkey("k", 0, std::nullopt);
    core::NotificationCenter::defaultCenter().post(ui::Application::kDidBecomeActiveNotification);
    ASSERT_TRUE(support::spinMainUntil([] { return !UsageStats::busy(); }, 10));
    auto sent = collector.requests(usagestats::Collector::kAppLogsPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].content["body"]["error"].size(), 1u);
}

TEST_F(CrashCaptureTest, AnotherVersionDropsTheCrashRecordAndKeepsTheMark) {
    core::UserDefaults::standard().setString("USAppVersion", "0.9");
    auto internal = UsageStatsInternal::sharedInternal();
    internal->addError(core::Value::dictionary({{"context", core::Value("old")}}));
    internal->jobToFile();
    // The record must live in the file alone. An error still held by the instance survives a
    // version mismatch and would be uploaded.
    internal->clearInstanceData();
    UsageStats::setCrashReportEnabled(false);
    UsageStats::startWithAppkey("k", 0, std::nullopt);
    core::NotificationCenter::defaultCenter().post(ui::Application::kDidBecomeActiveNotification);
    ASSERT_TRUE(support::spinMainUntil([] { return !UsageStats::busy(); }, 10));
    auto sent = collector.requests(usagestats::Collector::kAppLogsPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0].content["body"].contains("error"));
    EXPECT_EQ(core::UserDefaults::standard().stringForKey("USAppVersion"), "0.9");
}

TEST_F(CrashCaptureTest, AFatalSignalIsNotedTheProcessDiesOfItAndTheNextStartRecordsIt) {
#if defined(__SANITIZE_ADDRESS__)
    // The child is forked from a process with a dozen threads; under the
    // address sanitizer its allocator can be left locked in the child, which
    // then hangs. The plain build runs this test.
    GTEST_SKIP() << "a fork of this threaded process can hang under the address sanitizer";
#endif
    // The child is a fork of this process: the same home, so its note is found here.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The handler has to note the signal and then let it kill the process; a plain exit would fail
    // the predicate. The empty pattern accepts any error output. The installation happens in the
    // child, so the parent still has its own handlers.
    EXPECT_EXIT(
        {
            UncaughtExceptionHandler::install();
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const std::string note = UncaughtExceptionHandler::signalNotePath();
    ASSERT_TRUE(core::FileSystem::exists(note));
    auto bytes = core::FileSystem::readFile(note);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), lirvo::USTUtil::appVersionString() + "\nSIGSEGV\n");

    // SIGPIPE is no crash: left as the process has it.
    struct sigaction before {};
    struct sigaction after {};
    // A null new action makes sigaction a pure query, so reading the handlers changes nothing.
    sigaction(SIGPIPE, nullptr, &before);
    UncaughtExceptionHandler::install();
    sigaction(SIGPIPE, nullptr, &after);
    EXPECT_EQ(before.sa_handler, after.sa_handler);
    struct sigaction segv {};
    sigaction(SIGSEGV, nullptr, &segv);
    EXPECT_NE(segv.sa_handler, SIG_DFL);
    UncaughtExceptionHandler::uninstall();
    sigaction(SIGSEGV, nullptr, &segv);
    EXPECT_EQ(segv.sa_handler, SIG_DFL);
    for (const auto& [number, name] : UncaughtExceptionHandler::hookedSignals())
        EXPECT_NE(number, SIGPIPE) << name;

    addAppImage();
    // Installing again picks up the child's note, turns it into an error record and removes the
    // file, so one signal is recorded once. The hooks are taken out right after, before later
    // tests run.
    UsageStats::installUncaughtExceptionHandler();
    UncaughtExceptionHandler::uninstall();
    EXPECT_FALSE(core::FileSystem::exists(note));
    auto errors = UsageStatsInternal::sharedInternal()->instanceLists().errors;
    ASSERT_EQ(errors.size(), 1u);
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // starts-with check.
    EXPECT_EQ(errors.at(0)["context"].asString().rfind("Application received signal SIGSEGV\n", 0), 0u);
}

} // namespace
