/*
 * Checks what SystemObject tells about the phone and the application: a device identifier kept in
 * the keychain, then the model, version, screen, carrier and network texts. The fixture puts a
 * temporary home, a bundle folder and an in-memory keychain in process-wide places, and the tests
 * steer the other facts through Settings overrides and a reachability flag provider. Many calls
 * are made on a fresh SystemObject, so an answer that repeats must come from those shared places
 * and not from the object.
 */
#include "service/SystemObject.h"

#include "core/Bundle.h"
#include "core/FileSystem.h"
#include "core/PropertyList.h"
#include "core/Settings.h"
#include "device/DeviceFacts.h"
#include "device/Keychain.h"
#include "net/NetworkReachability.h"
#include "service/CrashRecordReport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

using core::FileSystem;
using core::Settings;
using core::Value;
using device::DeviceFacts;
using device::Keychain;
using device::KeychainItem;
using lirvo::SystemObject;

namespace {

const std::regex kCanonicalUuid("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");

class SystemObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileSystem::setHome(home.path());
        useBundleWithInfo(
            Value::dictionary({{"CFBundleIdentifier", "com.lirvo.client.test"}, {"CFBundleVersion", "20"}}));
        Keychain::setDefaultKeychain(keychain);
    }
    // All of these are process-wide and would reach the next test. The flag provider also refers
    // to local variables of the network test, so it must not stay installed once that test has
    // ended.
    void TearDown() override {
        Keychain::setDefaultKeychain(nullptr);
        net::NetworkReachability::setFlagProvider({});
        Settings::clearOverrides();
        FileSystem::setBundleDirectory("");
    }

    // A bundle folder of its own for each information dictionary.
    void useBundleWithInfo(const Value& info) {
        const std::string folder = home.file("bundle" + std::to_string(++bundles));
        ASSERT_TRUE(FileSystem::createDirectories(folder));
        ASSERT_TRUE(
            core::PropertyList::writeFile(folder + "/Info.plist", info, core::PropertyList::Format::Xml));
        FileSystem::setBundleDirectory(folder);
    }

    // Reads the keychain without SystemObject, so a test can compare what was stored with what was
    // answered. A failed lookup and an item without data both give nullopt. It asks the fixture's
    // own keychain, even after a test has made another one the default.
    std::optional<std::string> keptIdentifier() {
        KeychainItem found;
        if (keychain->copyMatching({"com.lirvo.client.test", "uniqueIdentifier", std::nullopt},
                                   Keychain::Return::Data, &found) != Keychain::kSuccess ||
            !found.data)
            return std::nullopt;
        return core::stringFromBytes(*found.data);
    }

    support::TempDir home;
    int bundles{0};
    std::shared_ptr<Keychain> keychain{Keychain::createInMemory()};
};

} // namespace

TEST_F(SystemObjectTest, DeviceIdentifierIsMadeOnceAndKeptInTheKeychain) {
    ASSERT_EQ(keychain->count(), 0u);
    const std::string first = SystemObject().getUniqueIdentifier();
    EXPECT_TRUE(std::regex_match(first, kCanonicalUuid)) << first;
    EXPECT_EQ(keptIdentifier(), first);

    KeychainItem attributes;
    ASSERT_EQ(keychain->copyMatching({"com.lirvo.client.test", "uniqueIdentifier", std::nullopt},
                                     Keychain::Return::Attributes, &attributes),
              Keychain::kSuccess);
    EXPECT_EQ(attributes.label, "com.lirvo.client.test");

    // New objects each time: the answer has to come from the keychain, and the count of 1 below
    // shows that reading it adds no second item.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(SystemObject().getUniqueIdentifier(), first);
    EXPECT_EQ(keychain->count(), 1u);

    // Another keychain (another phone) gets its own identifier.
    Keychain::setDefaultKeychain(Keychain::createInMemory());
    EXPECT_NE(SystemObject().getUniqueIdentifier(), first);
}

TEST_F(SystemObjectTest, DeviceIdentifierOutlivesTheRunInTheKeychainFile) {
    const std::string path = home.file("Library/Keychains/keychain.plist");
    Keychain::setDefaultKeychain(Keychain::createWithFile(path));
    // The two keychain objects share nothing but the path, so the identifier must already be in
    // the file by the time the second one is made.
    const std::string first = SystemObject().getUniqueIdentifier();
    // A new run reads the same file afresh.
    Keychain::setDefaultKeychain(Keychain::createWithFile(path));
    EXPECT_EQ(SystemObject().getUniqueIdentifier(), first);
}

TEST_F(SystemObjectTest, IdentifierAlreadyInTheKeychainIsUsed) {
    // EARLIER-ID is not shaped like a UUID; getting it back shows that a stored text is answered
    // as it is, neither checked nor replaced.
    ASSERT_EQ(keychain->add(KeychainItem{"com.lirvo.client.test", "uniqueIdentifier", "com.lirvo.client.test",
                                         core::bytesFromString("EARLIER-ID")}),
              Keychain::kSuccess);
    EXPECT_EQ(SystemObject().getUniqueIdentifier(), "EARLIER-ID");
}

TEST_F(SystemObjectTest, IdentifierIsAnsweredEvenWhenItCannotBeKept) {
    // Without a bundle identifier there is no service to keep it under.
    useBundleWithInfo(Value::dictionary({{"CFBundleVersion", "20"}}));
    const std::string id = SystemObject().getUniqueIdentifier();
    EXPECT_TRUE(std::regex_match(id, kCanonicalUuid)) << id;
    EXPECT_EQ(keychain->count(), 0u);
}

TEST_F(SystemObjectTest, ConcurrentFirstCallsAgreeOnOneIdentifier) {
    constexpr int kThreads = 8;
    // Sized before the threads start, so each writes a slot of its own and the vector never moves
    // under them. If looking up and adding were not one step, two threads could both find nothing
    // and answer different identifiers.
    std::vector<std::string> ids(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&ids, i] { ids[i] = SystemObject().getUniqueIdentifier(); });
    for (std::thread& thread : threads)
        thread.join();
    for (const std::string& id : ids)
        EXPECT_EQ(id, ids[0]);
    EXPECT_EQ(keptIdentifier(), ids[0]);
}

TEST_F(SystemObjectTest, ModelNamesOfTheMachineIdentifiers) {
    const std::pair<const char*, const char*> table[] = {
        // A few of each family, the look-alikes among them.
        {"iPhone3,3", "Verizon iPhone 4"},
        {"iPhone6,2", "iPhone 5s (Global)"},
        {"iPod5,1", "iPod Touch 5G"},
        {"iPad2,4", "iPad 2 (WiFi)"},
        {"iPad4,5", "iPad Mini Retina (GSM)"},
        {"x86_64", "Simulator"},
        // Identifiers outside the table name themselves.
        {"iPhone7,2", "iPhone7,2"},
        {"iPad4,3", "iPad4,3"},
        {"iphone6,1", "iphone6,1"},
        {"", ""},
    };
    for (const auto& [machine, name] : table) {
        // The match is exact: iphone6,1 with a small p comes back unchanged, as does the empty
        // text.
        Settings::setOverride(DeviceFacts::kMachineKey, machine);
        EXPECT_EQ(SystemObject().getSystemModel(), name) << machine;
    }
}

TEST_F(SystemObjectTest, FactsOfThePhoneAndTheApplication) {
    // One object serves the whole test, so the changed overrides also prove that these facts are
    // read at the call and not when the object is made.
    SystemObject facts;
    EXPECT_EQ(facts.getAppVersion(), "20");
    EXPECT_EQ(facts.getAppAgentId(), "182");
    EXPECT_EQ(facts.getSystemName(), "Apple");
    EXPECT_EQ(facts.getSystemIOS(), "ios");
    EXPECT_EQ(facts.getSystemVersion(), "7.0");
    EXPECT_EQ(facts.getSystemModel(), "iPhone 5s (GSM)");
    EXPECT_EQ(facts.getSystemResolution(), "640x1136");
    EXPECT_EQ(facts.getSystemOperators(), "青鸾移动");

    Settings::setOverride(DeviceFacts::kSystemVersionKey, "6.1");
    // The resolution is points times scale. With only the height set to 480 the answer is 960, so
    // the scale is 2 here and the earlier 1136 stood for 568 points; with scale 1 further down,
    // 768 by 1024 comes out unchanged.
    Settings::setOverride(DeviceFacts::kScreenHeightKey, 480);
    Settings::setOverride(DeviceFacts::kCarrierNameKey, "白鹭通信");
    EXPECT_EQ(facts.getSystemVersion(), "6.1");
    EXPECT_EQ(facts.getSystemResolution(), "640x960");
    EXPECT_EQ(facts.getSystemOperators(), "白鹭通信");

    Settings::setOverride(DeviceFacts::kScreenWidthKey, 768);
    Settings::setOverride(DeviceFacts::kScreenHeightKey, 1024);
    Settings::setOverride(DeviceFacts::kScreenScaleKey, 1);
    EXPECT_EQ(facts.getSystemResolution(), "768x1024");

    // A provider without a name, and a phone without a cellular provider.
    Settings::setOverride(DeviceFacts::kCarrierNameKey, "");
    EXPECT_EQ(facts.getSystemOperators(), "");
    // The name is still the empty text here, so WiFi comes from the missing provider and not from
    // the missing name.
    Settings::setOverride(DeviceFacts::kHasCellularProviderKey, false);
    EXPECT_EQ(facts.getSystemOperators(), "WiFi");

    // A bundle version given as a number is answered as its text.
    useBundleWithInfo(
        Value::dictionary({{"CFBundleIdentifier", "com.lirvo.client.test"}, {"CFBundleVersion", 21}}));
    EXPECT_EQ(facts.getAppVersion(), "21");
}

// The client announces one version everywhere: the one its bundle ships,
// the same as build and as marketing version.
TEST_F(SystemObjectTest, TheShippedBundleAnnouncesOneVersion) {
    FileSystem::setBundleDirectory("");
    EXPECT_EQ(core::Bundle::objectForInfoDictionaryKey("CFBundleVersion"), Value("2.1.1"));
    EXPECT_EQ(core::Bundle::objectForInfoDictionaryKey("CFBundleShortVersionString"), Value("2.1.1"));
    EXPECT_EQ(SystemObject().getAppVersion(), "2.1.1");
    EXPECT_EQ(SystemObject().getSoftVersion(), "v2.1.1");
    EXPECT_EQ(lirvo::CrashRecordReport::Facts::current().softVersion, "v2.1.1");

    // No CFBundleShortVersionString here, so following 3.0.4 shows that both soft versions are
    // CFBundleVersion with a v in front.
    useBundleWithInfo(Value::dictionary({{"CFBundleVersion", "3.0.4"}}));
    EXPECT_EQ(SystemObject().getSoftVersion(), "v3.0.4");
    EXPECT_EQ(lirvo::CrashRecordReport::Facts::current().softVersion, "v3.0.4");
}

TEST_F(SystemObjectTest, NetworkTypeFollowsTheReachabilityFlags) {
    using namespace net::ReachabilityFlag;
    std::optional<std::uint32_t> flags;
    std::vector<std::string> askedHosts;
    // The provider holds flags by reference: each assignment in the loop below changes what the
    // next call is told.
    net::NetworkReachability::setFlagProvider([&](const net::NetworkReachability::Target& target) {
        askedHosts.push_back(target.hostName);
        return flags;
    });

    // The cellular flag outweighs a required connection: with kIsWWAN the transient row answers
    // WWAN, without it the same flags answer the empty text. It counts only together with
    // kReachable, as the last row shows.
    const std::pair<std::optional<std::uint32_t>, const char*> table[] = {
        {std::nullopt, ""}, // flags that cannot be read
        {0, ""},
        {kReachable, "WiFi"},
        {kReachable | kIsWWAN, "WWAN"},
        {kReachable | kIsWWAN | kConnectionRequired | kTransientConnection, "WWAN"},
        {kReachable | kConnectionRequired | kTransientConnection, ""}, // the link is down
        {kReachable | kConnectionRequired | kConnectionOnDemand, "WiFi"},
        {kReachable | kConnectionOnTraffic, ""},
        {kIsWWAN, ""}, // cellular but not reachable
    };
    for (const auto& [given, type] : table) {
        flags = given;
        EXPECT_EQ(SystemObject().getSystemNetWorkType(), type) << (given ? std::to_string(*given) : "none");
    }
    ASSERT_FALSE(askedHosts.empty());
    EXPECT_EQ(askedHosts.front(), "www.example.com");

    Settings::setOverride(SystemObject::kNetworkTypeHostKey, "api.lirvo.test");
    // The loop ends on cellular-only flags, which answer the empty text, so they are set anew; the
    // host list is emptied so that the last check cannot be met by an earlier question.
    flags = kReachable;
    askedHosts.clear();
    EXPECT_EQ(SystemObject().getSystemNetWorkType(), "WiFi");
    ASSERT_FALSE(askedHosts.empty());
    EXPECT_EQ(askedHosts.back(), "api.lirvo.test");
}
