#include "KitePolicyTestSupport.h"

#include "connect/ConfigManager.h"
#include "connect/MHAConfig.h"

namespace lirvo::testing {
namespace {

using kiteweb::ConnectEndpoints;

class ConfigManagerTest : public KitePolicyTestBase {};

TEST_F(ConfigManagerTest, StartsFromTheDefaultsWithoutAFile) {
    ConfigManager& config = ConfigManager::GetInstance();
    EXPECT_EQ(config.config(), ConfigManager::defaults());
    EXPECT_TRUE(config.isDataReportEnable());
    EXPECT_EQ(config.filePath(), policyFile());
    EXPECT_FALSE(core::FileSystem::exists(policyFile()));
}

// The file replaces the whole dictionary: keys it lacks are absent, and a
// file that is no dictionary leaves nothing (reporting off).
TEST_F(ConfigManagerTest, TheStoredFileReplacesTheDefaults) {
    storePolicy(core::Value::dictionary({{"CommonSSo", 4}}));
    ConfigManager& config = ConfigManager::GetInstance();
    EXPECT_EQ(config.config(), core::Value::dictionary({{"CommonSSo", 4}}));
    EXPECT_FALSE(config.isDataReportEnable());

    ASSERT_TRUE(core::PropertyList::writeFile(policyFile(), core::Value::array({core::Value(1)})));
    config.loadLocalConfig();
    EXPECT_EQ(config.config(), core::Value::dictionary());
}

// A period of 24 hours: 86,400 s after the stamp is not yet due, one more is.
TEST_F(ConfigManagerTest, UpdateRefreshesOnlyAfterThePeriod) {
    core::Value policy = ConfigManager::defaults();
    policy.set("ConfigTimeStamp", clock.now().timeIntervalSince1970() - 86400);
    storePolicy(policy);
    ConfigManager& config = ConfigManager::GetInstance();
    config.updateConfig();
    EXPECT_FALSE(config.requestInFlight());
    clock.advance(1);
    config.updateConfig();
    ASSERT_TRUE(server.waitForRequests(ConnectEndpoints::kPolicyPath, 1, 10));
    ASSERT_TRUE(support::spinMainUntil([&] { return !config.requestInFlight(); }, 10));
    EXPECT_EQ(server.requestCount(ConnectEndpoints::kPolicyPath), 1u);
}

// What goes out: the app id, the SDK information of the call object and no
// token or open id, as a plain GET on the connect cgi host.
TEST_F(ConfigManagerTest, TheRefreshRequestCarriesTheSdkInformation) {
    ConfigManager& config = ConfigManager::GetInstance();
    config.setAppid(std::string("100392817"));
    refresh(config);
    const auto logged = server.requests(ConnectEndpoints::kPolicyPath);
    ASSERT_EQ(logged.size(), 1u);
    const kiteweb::KiteLoggedRequest& request = logged[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_FALSE(request.secure);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"client_id", "100392817"},
        {"sdkv", "1.8"},
        {"sdkp", "i"},
        {"status_os", "7.0"},
        {"status_version", "7"},
        {"format", "json"},
        {"oauth_consumer_key", "100392817"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(request.param(name), value) << name;
    EXPECT_TRUE(request.has("status_machine"));
    EXPECT_FALSE(request.has("access_token"));
    EXPECT_FALSE(request.has("openid"));
}

// One key changed: only it moves, the time is stamped and the file written
// (read back by python's plistlib).
TEST_F(ConfigManagerTest, AReplyChangesOnlyItsKeysAndWritesTheFile) {
    ConfigManager& config = ConfigManager::GetInstance();
    server.replaceReply(ConnectEndpoints::kPolicyPath, R"({"ret": 0, "Common_SSO_KitezoneSchema": "x"})");
    clock.advance(100);
    refresh(config);
    core::Value expected = ConfigManager::defaults();
    expected.set("CommonSSOKitezoneSchema", "x");
    expected.set("ConfigTimeStamp", clock.now().timeIntervalSince1970());
    EXPECT_EQ(config.config(), expected);
    EXPECT_EQ(python("import plistlib,sys\n"
                     "d=plistlib.load(open(sys.argv[1],'rb'))\n"
                     "print(sorted(d.items()))\n",
                     policyFile()),
              "[('CommonSSOKitezoneSchema', 'x'), ('CommonSSo', 1), ('CommonSSoKitezoneVersion', '3.5.0'), "
              "('ConfigTimeFrequency', 24.0), ('ConfigTimeStamp', 1705248100.0), ('DataReportEnable', True), "
              "('SafariEnable', True), ('WebViewEnable', True)]");
}

// Values of the wrong type are skipped; step 5 still sets the engine's switch.
// A non-zero "ret" or a failed request changes nothing at all.
TEST_F(ConfigManagerTest, UnusableRepliesChangeNothing) {
    struct Case {
        const char* name;
        const char* reply; // nullptr: the connection is dropped
        bool switchSet;
    };
    const Case cases[] = {
        {"text instead of a number", R"({"ret": 0, "Common_ta_enable": "0", "Common_frequency": "1"})", true},
        {"non-zero ret", R"({"ret": 3, "Common_ta_enable": 0, "Common_SSO_KitezoneSchema": "y"})", false},
        {"not json", "<html>", false},
        {"dropped", nullptr, false},
    };
    ConfigManager& config = ConfigManager::GetInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearScripts();
        if (c.reply)
            server.replaceReply(ConnectEndpoints::kPolicyPath, c.reply);
        else
            server.dropConnection(ConnectEndpoints::kPolicyPath);
        MHAConfig::getInstance().setStatEnable(false);
        refresh(config);
        EXPECT_EQ(config.config(), ConfigManager::defaults());
        EXPECT_FALSE(core::FileSystem::exists(policyFile()));
        EXPECT_EQ(MHAConfig::getInstance().statEnable(), c.switchSet);
    }
}

// Reporting turned off by the policy stops the engine.
TEST_F(ConfigManagerTest, ThePolicyTurnsTheEngineOff) {
    ConfigManager& config = ConfigManager::GetInstance();
    MHAConfig::getInstance().setStatEnable(true);
    server.replaceReply(ConnectEndpoints::kPolicyPath, R"({"ret": 0, "Common_ta_enable": 0})");
    refresh(config);
    EXPECT_FALSE(config.isDataReportEnable());
    EXPECT_FALSE(MHAConfig::getInstance().statEnable());
    EXPECT_TRUE(core::FileSystem::exists(policyFile()));
}

} // namespace
} // namespace lirvo::testing
