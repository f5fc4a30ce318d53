/*
 * Exercises a scripted peer app against device-wide state: the installed apps, the log of opened
 * URLs and the pasteboard server. In the main exchange one app puts a property list on the general
 * pasteboard and opens the other's scheme; the receiver reads it, and its scripted answer
 * overwrites it and opens the first app's scheme in return. URLs arrive through the main loop, so
 * tests spin it before looking at what was received. The property-list codec is also compared with
 * the platform's in both directions.
 */
#include "apps/PeerApp.h"

#include "apps/KeyedArchive.h"
#include "apps/PropertyListCodec.h"
#include "core/PropertyList.h"
#include "device/InstalledApps.h"
#include "device/Pasteboard.h"
#include "device/PasteboardServer.h"
#include "support/MainLoop.h"
#include "support/ManualClock.h"
#include "support/OpenedURLs.h"

#include <gtest/gtest.h>

using apps::PeerApp;
using apps::PropertyListCodec;
using core::Bytes;
using core::Value;

namespace {

// Installed apps and pasteboards outlive a test object, so both are reset before and after each
// test; a board left by one test would otherwise turn up in the snapshot another test reads.
class PeerAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        device::InstalledApps::resetForTesting();
        device::PasteboardServer::useMemory();
    }
    void TearDown() override {
        device::InstalledApps::resetForTesting();
        device::PasteboardServer::useMemory();
    }
    static void pump() { EXPECT_TRUE(support::spinMainUntilURLsHandedOver()); }

    support::ManualClock clock;
};

// A stand-in of a vendor's app: it decodes the record its wire carries.
class RecordReadingApp final : public PeerApp {
public:
    RecordReadingApp()
        : PeerApp("com.finch.app", "Finch", {"finchapp", "finch"}) {}

protected:
    // Notes the command found on the general pasteboard; its result becomes the `handled` flag of
    // the opened-URL log. With no "content" there, the codec gets empty bytes and reads them as
    // null.
    bool handleURL(const Received& received) override {
        auto board = device::Pasteboard::generalPasteboard();
        Value record = PropertyListCodec::read(board->dataForPasteboardType("content").value_or(Bytes()));
        note("command " + record["fn8a2c6e0b4d9f1357"]["command"].description());
        return received.url.rfind("finchapp://app/", 0) == 0;
    }
};

} // namespace

TEST_F(PeerAppTest, APeerReceivesRecordsAndAnswersAsScripted) {
    auto finch = std::make_shared<RecordReadingApp>();
    finch->install();
    auto client = std::make_shared<PeerApp>("com.lirvo.client.test", "Client",
                                            std::vector<std::string>{"fn8a2c6e0b4d9f1357"});
    client->install();

    // The scripted answer writes its own record, then opens the client's scheme.
    finch->answerNextWith([](PeerApp& app, const PeerApp::Received&) {
        // The answer reuses the request's board and type, so it must run after `handleURL` has
        // read them; the expected log shows that order, "command 1020" before "opened".
        Value answer = Value::dictionary(
            {{"fn8a2c6e0b4d9f1357", Value::dictionary({{"command", "2020"}, {"result", "-2"}})}});
        device::Pasteboard::generalPasteboard()->setData(*PropertyListCodec::writeBinary(answer), "content");
        app.openURL("fn8a2c6e0b4d9f1357://platformId=finch");
    });
    Value request = Value::dictionary(
        {{"fn8a2c6e0b4d9f1357", Value::dictionary({{"command", "1020"}, {"title", "青禾之舍"}})}});
    device::Pasteboard::generalPasteboard()->setData(*PropertyListCodec::writeBinary(request), "content");
    EXPECT_TRUE(client->openURL("finchapp://app/fn8a2c6e0b4d9f1357/sendreq/?"));
    // Two hops (the request to the peer, its answer back): wait for the second.
    support::spinMainUntil([&] { return !client->received().empty(); }, 5);

    EXPECT_EQ(finch->log(),
              (std::vector<std::string>{
                  "received finchapp://app/fn8a2c6e0b4d9f1357/sendreq/? from com.lirvo.client.test",
                  "command 1020", "opened fn8a2c6e0b4d9f1357://platformId=finch"}));
    ASSERT_EQ(client->received().size(), 1u);
    EXPECT_EQ(client->received()[0].sourceApplication, "com.finch.app");
    // The request had no "result", so reading -2 shows that the answer replaced it.
    EXPECT_EQ(PropertyListCodec::read(*device::Pasteboard::generalPasteboard()->dataForPasteboardType(
                  "content"))["fn8a2c6e0b4d9f1357"]["result"],
              Value("-2"));
    auto log = device::InstalledApps::openedURLs();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].handled); // the app's own answer to the phone

    // Each scripted answer serves one URL; afterwards the app only records.
    EXPECT_EQ(finch->pendingAnswers(), 0u);
    // Reaches the same app by its second scheme, but fails the prefix check in `handleURL` and
    // finds no answer queued: finch's count goes from 1 to 2 while the client's stays at 1.
    client->openURL("finch://");
    pump();
    EXPECT_EQ(finch->received().size(), 2u);
    EXPECT_FALSE(device::InstalledApps::openedURLs().back().handled);
    EXPECT_EQ(client->received().size(), 1u);
}

TEST_F(PeerAppTest, BoardsAPeerMakesAreItsOwn) {
    auto robin = std::make_shared<PeerApp>("com.robin.app", "Robin", std::vector<std::string>{"robinsdk"});
    robin->install();
    robin->pasteboardWithName("robinsdk_response_X", true)->setString("answer");
    robin->pasteboardWithUniqueName();
    auto server = device::PasteboardServer::shared();
    for (const auto& board : server->snapshot())
        EXPECT_EQ(board.owner, "com.robin.app") << board.name;
    // Neither board was marked persistent here, and both must be gone once their owner ends.
    server->applicationDidEnd("com.robin.app");
    EXPECT_TRUE(server->snapshot().empty());
}

TEST_F(PeerAppTest, LauncherCommands) {
    auto app =
        std::make_shared<PeerApp>("com.lirvo.testapp", "TestApp", std::vector<std::string>{"lirvotestapp"});
    app->install();
    struct Row {
        std::vector<std::string> words;
        bool ok;
        std::vector<std::string> output;
    };
    // The rows run in order on one app and build on each other: "received" comes before anything
    // is opened, and "hold" follows the "answer" it drops. Trailing words are joined with a space,
    // so "复制的" and "text" end up as one string.
    const Row rows[] = {
        {{"received"}, true, {"(nothing)"}},
        {{"copy", "复制的", "text"}, true, {}},
        {{"open", "lirvotestapp://self"}, true, {"opened: YES"}},
        {{"open", "nobody://x"}, true, {"opened: NO"}},
        {{"answer", "lirvotestapp://again"}, true, {}},
        {{"hold"}, true, {}},
        {{"keep", "testapp.slot", "org.test", "kept", "text"}, true, {}},
        {{"keep", "testapp.slot", "org.test"}, false, {}},
        {{"frobnicate"}, false, {}},
        {{"open"}, false, {}},
    };
    for (const Row& row : rows) {
        std::vector<std::string> output;
        std::string error;
        EXPECT_EQ(app->command(row.words, &output, &error), row.ok) << row.words[0];
        EXPECT_EQ(output, row.output) << row.words[0];
        EXPECT_EQ(error.empty(), row.ok) << row.words[0];
    }
    EXPECT_EQ(device::Pasteboard::generalPasteboard()->string(), "复制的 text");
    auto kept = device::Pasteboard::pasteboardWithName("testapp.slot", false);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->isPersistent());
    EXPECT_EQ(kept->dataForPasteboardType("org.test"), core::bytesFromString("kept text"));
    EXPECT_EQ(app->pendingAnswers(), 0u); // "hold" dropped the answer
    pump();
    std::vector<std::string> output;
    std::string error;
    app->command({"received"}, &output, &error);
    EXPECT_EQ(output, std::vector<std::string>{"lirvotestapp://self from com.lirvo.testapp"});
}

TEST_F(PeerAppTest, ChangingSchemesReinstalls) {
    auto kite = std::make_shared<PeerApp>("com.heron.kite", "Kite", std::vector<std::string>{"mkite"});
    kite->setURLSchemes({"mkite", "mkiteapi"});
    EXPECT_FALSE(kite->isInstalled());
    kite->install();
    EXPECT_TRUE(kite->canOpenURL("mkiteapi://share/to_fri"));
    // On an installed app the new list takes effect at once, without a second `install()`; the
    // earlier call, made before installing, left the app uninstalled.
    kite->setURLSchemes({"mkite"});
    EXPECT_FALSE(kite->canOpenURL("mkiteapi://share/to_fri"));
    EXPECT_TRUE(kite->uninstall());
    EXPECT_FALSE(kite->canOpenURL("mkite://"));
}

// The peer's property-list code and the platform's check each other.
TEST_F(PeerAppTest, PropertyListsReadBothWays) {
    Value entry = Value::dictionary({
        {"appID", "fn8a2c6e0b4d9f1357"},
        {"appName", "Lirvo"},
        {"appIcon", Value(Bytes{0x89, 'P', 'N', 'G', 0, 1})},
        {"firstLaunchTime", "1367370000"},
        {"count", -3},
        {"ratio", 0.5},
        {"on", true},
        {"when", Value(core::Date(1367370000.25))},
        {"list", Value::array({1, "二", Value::array()})},
    });
    auto ours = PropertyListCodec::writeBinary(entry);
    ASSERT_TRUE(ours);
    EXPECT_EQ(core::PropertyList::parse(*ours), entry);
    for (auto format : {core::PropertyList::Format::Binary, core::PropertyList::Format::Xml}) {
        auto theirs = core::PropertyList::serialize(entry, format);
        ASSERT_TRUE(theirs);
        Value read = PropertyListCodec::read(*theirs);
        // XML drops the .25, so the date is put back before comparing; the other eight keys must
        // match as read.
        if (format == core::PropertyList::Format::Xml)
            read.set("when", Value(core::Date(1367370000.25))); // XML keeps whole seconds
        EXPECT_EQ(read, entry);
    }
    // A date before 2001 keeps its sign.
    Value old = Value::dictionary({{"when", Value(core::Date(978307200.0 - 10.25))}});
    // Binary property lists count seconds from the start of 2001, Unix time 978307200, so this
    // date is stored as -10.25.
    EXPECT_EQ(PropertyListCodec::read(*PropertyListCodec::writeBinary(old)), old);

    struct Bad {
        const char* name;
        Value value;
    };
    Value deep = Value::array();
    // The chain hangs from `deep` only if copies of a `Value` share one array, since each append
    // goes through `inner`. The loop adds 600 arrays to the first, 601 levels in all.
    Value inner = deep;
    for (int i = 0; i < 600; ++i) {
        Value next = Value::array();
        inner.append(next);
        inner = next;
    }
    const Bad bad[] = {
        {"null", Value()},
        {"text that is not UTF-8", Value::dictionary({{"k", Value(std::string("\xff\xfe"))}})},
        {"nesting past 512", deep},
        {"a date past 2069", Value(core::Date(978307200.0 + 3e9))},
    };
    for (const Bad& row : bad) {
        std::string reason;
        EXPECT_FALSE(PropertyListCodec::writeBinary(row.value, &reason)) << row.name;
        EXPECT_FALSE(reason.empty()) << row.name;
    }
    // Empty input, a binary header without a valid body, unclosed XML and plain text. Null can
    // stand for failure because the writer refuses a null value.
    for (const Bytes& junk : {Bytes{}, core::bytesFromString("bplist00garbage"),
                              core::bytesFromString("<plist><dict>"), core::bytesFromString("plain text")}) {
        std::string reason;
        EXPECT_TRUE(PropertyListCodec::read(junk, &reason).isNull());
        EXPECT_FALSE(reason.empty());
    }
}
