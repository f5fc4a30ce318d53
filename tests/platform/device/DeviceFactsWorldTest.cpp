// The device facts the vendor interfaces and analytics read: network
// interfaces, carrier codes, locale, languages, the vendor identifier.
#include "device/DeviceFacts.h"

#include "core/FileSystem.h"
#include "core/Settings.h"
#include "core/UserDefaults.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using core::Settings;
using core::Value;
using device::DeviceFacts;

namespace {

// Besides clearing the overrides, each test runs in a temporary home of its own, because the user
// defaults and the vendor identifier are kept on disk under the home. The home is a member, so it
// is set up before the test body and outlasts `TearDown()`.
class DeviceFactsWorldTest : public ::testing::Test {
protected:
    void TearDown() override { Settings::clearOverrides(); }
    support::TempHome home;
};

} // namespace

TEST_F(DeviceFactsWorldTest, NetworkInterfaces) {
    // By default: the loopback and Wi-Fi, with an invented address on Wi-Fi.
    auto interfaces = DeviceFacts::networkInterfaces();
    // The order counts as well as the number: the interface index checked below follows the
    // position in this list, starting from 1, so en0 in second place has index 2.
    ASSERT_EQ(interfaces.size(), 2u);
    EXPECT_EQ(interfaces[0].name, "lo0");
    EXPECT_TRUE(interfaces[0].loopback);
    EXPECT_FALSE(interfaces[0].mac);
    EXPECT_EQ(interfaces[1].name, "en0");
    EXPECT_TRUE(interfaces[1].ipv4 && interfaces[1].up && !interfaces[1].loopback);
    ASSERT_TRUE(DeviceFacts::macAddress("en0"));
    EXPECT_EQ(DeviceFacts::macAddressText(*DeviceFacts::macAddress("en0")), "02:4C:52:56:4F:01");
    EXPECT_EQ(DeviceFacts::interfaceIndex("en0"), 2u);

    // A phone on the cellular network only, as a test describes it.
    Settings::setOverride(
        DeviceFacts::kNetworkInterfacesKey,
        Value::array({
            Value::dictionary({{"name", "lo0"}, {"ipv4", true}, {"loopback", true}}),
            Value::dictionary({{"name", "pdp_ip0"}, {"ipv4", true}, {"mac", "0a:1B:2c:3D:4e:5F"}}),
            Value::dictionary({{"name", "en0"}, {"ipv4", false}, {"up", false}, {"mac", "bad"}}),
            Value::dictionary({{"ipv4", true}}), // no name: left out
        }));
    // Four entries go in and three come out, since the one without a name is dropped. The others
    // keep their order, which the indexes 1 and 2 below rely on.
    interfaces = DeviceFacts::networkInterfaces();
    ASSERT_EQ(interfaces.size(), 3u);
    EXPECT_TRUE(interfaces[1].up); // up unless said otherwise
    EXPECT_FALSE(interfaces[2].up);
    // The address was given in mixed case; it is parsed into bytes and printed again, so the text
    // comes out in capitals.
    EXPECT_EQ(DeviceFacts::macAddressText(*DeviceFacts::macAddress("pdp_ip0")), "0A:1B:2C:3D:4E:5F");
    EXPECT_FALSE(DeviceFacts::macAddress("en0")); // an address that does not read is none
    EXPECT_FALSE(DeviceFacts::macAddress("en9"));
    // Index 0 means no such interface, which is why real ones count from 1.
    EXPECT_EQ(DeviceFacts::interfaceIndex("en9"), 0u);

    // No interfaces at all.
    Settings::setOverride(DeviceFacts::kNetworkInterfacesKey, Value::array());
    EXPECT_TRUE(DeviceFacts::networkInterfaces().empty());
}

TEST_F(DeviceFactsWorldTest, CarrierCodesAndMultitasking) {
    auto provider = DeviceFacts::cellularProvider();
    ASSERT_TRUE(provider);
    // The two codes are checked joined together, the country's first.
    EXPECT_EQ(provider->mobileCountryCode + provider->mobileNetworkCode, "46000");
    EXPECT_EQ(provider->isoCountryCode, "cn");
    // Each carrier setting stands alone: changing the network code and the name leaves the
    // provider present, until the provider setting removes it.
    Settings::setOverride(DeviceFacts::kCarrierMobileNetworkCodeKey, "01");
    Settings::setOverride(DeviceFacts::kCarrierNameKey, "白鹭通信");
    EXPECT_EQ(DeviceFacts::cellularProvider()->mobileNetworkCode, "01");
    Settings::setOverride(DeviceFacts::kHasCellularProviderKey, false);
    EXPECT_FALSE(DeviceFacts::cellularProvider());

    EXPECT_TRUE(DeviceFacts::isMultitaskingSupported());
    Settings::setOverride(DeviceFacts::kMultitaskingSupportedKey, false);
    EXPECT_FALSE(DeviceFacts::isMultitaskingSupported());
}

TEST_F(DeviceFactsWorldTest, LocaleAndLanguages) {
    struct Row {
        const char* identifier;
        const char* country;
    };
    // The country is the part after the language, and after the script when there is one:
    // "zh_Hans_CN" gives CN but "zh_Hans" gives nothing, as Hans is a script. Whatever follows the
    // @ is ignored, and a numeric region such as 419 counts as a country.
    const Row rows[] = {
        {"zh_CN", "CN"},   {"zh_Hans_CN", "CN"}, {"en_US@calendar=gregorian", "US"},
        {"es_419", "419"}, {"zh", ""},           {"zh_Hans", ""},
        {"", ""},
    };
    EXPECT_EQ(DeviceFacts::localeIdentifier(), "zh_CN");
    for (const Row& row : rows) {
        Settings::setOverride(DeviceFacts::kLocaleIdentifierKey, row.identifier);
        EXPECT_EQ(DeviceFacts::localeCountryCode(), row.country) << row.identifier;
    }

    // The preferred languages are also the defaults' "AppleLanguages"; what
    // the app writes there itself wins for the app.
    EXPECT_EQ(DeviceFacts::preferredLanguages(), (std::vector<std::string>{"zh-Hans", "en"}));
    EXPECT_EQ(core::UserDefaults::standard().object("AppleLanguages"), Value::array({"zh-Hans", "en"}));
    // One setting feeds both readers, so the device fact and the defaults entry change together.
    Settings::setOverride(core::UserDefaults::kPreferredLanguagesSetting, Value::array({"en", "zh-Hant"}));
    EXPECT_EQ(DeviceFacts::preferredLanguages(), (std::vector<std::string>{"en", "zh-Hant"}));
    EXPECT_EQ(core::UserDefaults::standard().object("AppleLanguages").at(0), Value("en"));
    // A value stored by the app hides the one from the setting, although the override is still in
    // force.
    core::UserDefaults::standard().setObject("AppleLanguages", Value::array({"fr"}));
    EXPECT_EQ(core::UserDefaults::standard().object("AppleLanguages"), Value::array({"fr"}));
    // The locale has no such entry in the defaults; only the languages are offered there.
    EXPECT_TRUE(core::UserDefaults::standard().object("AppleLocale").isNull());
}

TEST_F(DeviceFactsWorldTest, VersionsCompareNumberByNumber) {
    struct Row {
        const char* a;
        const char* b;
        int order;
    };
    // Parts compare as numbers, so 10.0 is above 9.3 although "1" sorts before "9". Missing parts
    // count as zero, which makes "6" equal to "6.0", and "7.0.4" is above "7" by its third part.
    // Letters after a number are ignored, so "6.0b2" ties with "6.0".
    const Row rows[] = {
        {"6.0", "6.0", 0},  {"6", "6.0", 0},   {"6.1.3", "6.1", 1}, {"5.1.1", "6.0", -1},
        {"10.0", "9.3", 1}, {"7.0.4", "7", 1}, {"", "6.0", -1},     {"6.0b2", "6.0", 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(DeviceFacts::compareVersions(row.a, row.b), row.order) << row.a << " vs " << row.b;
}

TEST_F(DeviceFactsWorldTest, TheVendorIdentifierIsKeptWithTheHome) {
    // Below system version 6.0 there is no vendor identifier, and callers must be ready for an
    // empty result.
    Settings::setOverride(DeviceFacts::kSystemVersionKey, "5.1.1");
    EXPECT_FALSE(DeviceFacts::identifierForVendor());

    Settings::setOverride(DeviceFacts::kSystemVersionKey, "6.0");
    auto first = DeviceFacts::identifierForVendor();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 36u);
    // Asking again must give the same identifier, not a fresh one. The file in the home has the
    // identifier's own length, 36, so nothing else is stored with it.
    EXPECT_EQ(DeviceFacts::identifierForVendor(), first);
    const std::string kept = core::FileSystem::home() + "/.identifierForVendor";
    EXPECT_EQ(*core::FileSystem::fileSize(kept), 36u);

    // Another installation (another home) has its own.
    support::TempHome other;
    // The second temporary home is now the current one, and no identifier is kept there yet, so a
    // new one is made. A value cached for the process regardless of the home would fail here.
    auto second = DeviceFacts::identifierForVendor();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
}
