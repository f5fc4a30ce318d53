/*
 * Checks what registering an app leaves on the "finch_register" board: one dictionary with an
 * entry per app id, holding launch times and an optional description. A manual clock makes the
 * times exact. FinchTest has already registered the app once in SetUp, so the calls in the tests
 * that keep that board are repeat registrations.
 */
#include "FinchTestSupport.h"

#include "social/FNApiRegister.h"

using core::Bytes;
using core::Value;
using namespace lirvo;
using namespace lirvo::testing;

namespace {

class FinchRegisterTest : public FinchTest {
protected:
    // As a member it exists before SetUp runs, so the registration made there already gets this
    // time. The fraction is cut off: 1367370000.75 is stored as "1367370000".
    support::ManualClock clock{core::Date(1367370000.75)};
};

} // namespace

// The first launch time stays, the last one follows the clock (whole seconds).
TEST_F(FinchRegisterTest, RegisteringAgainKeepsTheFirstLaunchTime) {
    ASSERT_TRUE(FNApi::registerApp(std::string(kAppId)));
    // 1367370000.75 + 3600.5 = 1367373601.25, stored as "1367373601".
    clock.advance(3600.5);
    ASSERT_TRUE(FNApi::registerApp(std::string(kAppId)));

    const Value entry = decoded(named("finch_register"))[kAppId];
    EXPECT_EQ(entry["firstLaunchTime"], Value("1367370000"));
    EXPECT_EQ(entry["laststLaunchTime"], Value("1367373601"));
    EXPECT_EQ(entry["appID"], Value(kAppId));
    EXPECT_FALSE(entry.contains("appDescriptionSDK"));
    EXPECT_TRUE(named("finch_register")->isPersistent());
}

// Other apps' entries stay; a description longer than 1024 is left out while
// the registration still succeeds.
TEST_F(FinchRegisterTest, EachAppKeepsItsOwnEntryAndOverlongDescriptionsAreLeftOut) {
    // FNApiRegister is called directly to write another app's entry next to the one from SetUp,
    // which makes two.
    ASSERT_TRUE(FNApiRegister::registerApp(std::string("fn0123456789abcdef"), std::string("其他")));
    EXPECT_TRUE(FNApi::registerApp(std::string(kAppId), std::string(1025, 'd')));
    Value all = decoded(named("finch_register"));
    EXPECT_EQ(all.size(), 2u);
    EXPECT_EQ(all["fn0123456789abcdef"]["appDescriptionSDK"], Value("其他"));
    EXPECT_FALSE(all[kAppId].contains("appDescriptionSDK"));

    // 1024 is the longest description kept.
    EXPECT_TRUE(FNApi::registerApp(std::string(kAppId), std::string(1024, 'd')));
    EXPECT_EQ(decoded(named("finch_register"))[kAppId]["appDescriptionSDK"], Value(std::string(1024, 'd')));
    // An empty description removes the one stored just before, so the description is replaced on
    // registering again, while the first launch time is carried over.
    EXPECT_TRUE(FNApi::registerApp(std::string(kAppId), std::string()));
    EXPECT_FALSE(decoded(named("finch_register"))[kAppId].contains("appDescriptionSDK"));
}

// The board kept in a folder: python finds the item file through the board's
// own record and reads the entry with plistlib.
TEST_F(FinchRegisterTest, PlistlibReadsTheBoardsItemFile) {
    // The folder starts without boards, so the app must be registered again, and both launch times
    // are equal.
    ASSERT_TRUE(device::PasteboardServer::useFolder(dir().path()));
    ASSERT_TRUE(FNApi::registerApp(std::string(kAppId), std::string("订酒店")));
    const std::string program =
        "import json,plistlib,sys,os\n"
        "base = os.path.join(sys.argv[1], 'Pasteboards', 'finch_register')\n"
        "board = plistlib.load(open(os.path.join(base, 'Board.plist'), 'rb'))\n"
        "assert board['persistent'] and board['items'] == [['content']]\n"
        "d = plistlib.load(open(os.path.join(base, str(board['generation']), '0', 'content'), 'rb'))\n"
        "e = d['fn8a2c6e0b4d9f1357']\n"
        "print(json.dumps({k: (type(v).__name__) for k, v in e.items()}, sort_keys=True))\n"
        "print(e['appID'], e['firstLaunchTime'], e['laststLaunchTime'], e['appDescriptionSDK'])\n";
    const std::string out = python(program, dir().path());
    // A failed assert in the program makes python() return "unreadable", so these searches fail
    // too.
    EXPECT_NE(out.find("\"appID\": \"str\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"firstLaunchTime\": \"str\""), std::string::npos) << out;
    EXPECT_NE(out.find("fn8a2c6e0b4d9f1357 1367370000 1367370000 订酒店"), std::string::npos) << out;
}
