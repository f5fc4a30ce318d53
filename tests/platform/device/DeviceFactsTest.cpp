/*
 * Checks the facts the program reads about its phone: the defaults first, then the same facts with
 * settings laid over them, then settings that cannot be used. A fact is looked up at the time of
 * the call, so an override shows at the next read, and the overrides are shared by the whole
 * process.
 */
#include "device/DeviceFacts.h"

#include "core/Settings.h"

#include <gtest/gtest.h>

using core::Settings;
using core::Value;
using device::DeviceFacts;

namespace {

class DeviceFactsTest : public ::testing::Test {
protected:
    // Overrides outlive a test unless cleared, and the defaults test would then see another test's
    // machine or screen.
    void TearDown() override { Settings::clearOverrides(); }
};

} // namespace

TEST_F(DeviceFactsTest, DefaultsDescribeACommonPhone) {
    EXPECT_EQ(DeviceFacts::machine(), "iPhone6,1");
    EXPECT_EQ(DeviceFacts::systemName(), "iPhone OS");
    EXPECT_EQ(DeviceFacts::systemVersion(), "7.0");
    EXPECT_EQ(DeviceFacts::screenWidth(), 320);
    EXPECT_EQ(DeviceFacts::screenHeight(), 568);
    EXPECT_EQ(DeviceFacts::screenScale(), 2);
    auto provider = DeviceFacts::cellularProvider();
    ASSERT_TRUE(provider);
    EXPECT_EQ(provider->carrierName, "青鸾移动");
}

TEST_F(DeviceFactsTest, SettingsOverrideEachFact) {
    Settings::setOverride(DeviceFacts::kMachineKey, "iPad3,4");
    Settings::setOverride(DeviceFacts::kSystemVersionKey, "6.1.3");
    Settings::setOverride(DeviceFacts::kScreenWidthKey, 768);
    Settings::setOverride(DeviceFacts::kScreenHeightKey, "1024"); // numbers may come as text
    Settings::setOverride(DeviceFacts::kScreenScaleKey, 1.0);
    EXPECT_EQ(DeviceFacts::machine(), "iPad3,4");
    EXPECT_EQ(DeviceFacts::systemVersion(), "6.1.3");
    EXPECT_EQ(DeviceFacts::screenWidth(), 768);
    EXPECT_EQ(DeviceFacts::screenHeight(), 1024);
    EXPECT_EQ(DeviceFacts::screenScale(), 1);

    // An empty name leaves the provider in place but without a name; only the separate provider
    // setting below takes the provider itself away.
    Settings::setOverride(DeviceFacts::kCarrierNameKey, "");
    ASSERT_TRUE(DeviceFacts::cellularProvider());
    EXPECT_FALSE(DeviceFacts::cellularProvider()->carrierName) << "a provider without a name";
    Settings::setOverride(DeviceFacts::kHasCellularProviderKey, false);
    EXPECT_FALSE(DeviceFacts::cellularProvider());
}

TEST_F(DeviceFactsTest, UnusableScreenSettingsKeepTheDefaults) {
    // Text without a number, zero, a negative, an array and a bool are all refused, so width stays
    // 320 and scale 2. The bool matters because it would otherwise read as 1.
    const Value unusable[] = {Value("wide"), Value(0), Value(-2), Value::array({320}), Value(true)};
    for (const Value& value : unusable) {
        Settings::setOverride(DeviceFacts::kScreenWidthKey, value);
        Settings::setOverride(DeviceFacts::kScreenScaleKey, value);
        EXPECT_EQ(DeviceFacts::screenWidth(), 320) << value.description();
        EXPECT_EQ(DeviceFacts::screenScale(), 2) << value.description();
    }
}
