/*
 * Checks that the kit's Screen and Device and the lower-level DeviceFacts describe one and the
 * same phone. A single test changes the phone step by step, through the test helpers and through
 * settings overrides, and reads the result from both sides. The steps build on one another until
 * resetKit() brings back the defaults, so their order matters.
 */
#include "platform/ui/KitTest.h"

#include "core/Settings.h"
#include "device/DeviceFacts.h"
#include "ui/Device.h"
#include "ui/Screen.h"
#include "uitest/Environment.h"

using namespace ui;
using device::DeviceFacts;

namespace {

using PhoneTest = KitTest;

// What the statistics report sends as the resolution.
std::string reportedResolution() {
    // Facts are in points and the report is in pixels: at scale 2, 320 by 480 points gives
    // "640x960", and the tall 568 gives 1136.
    double scale = DeviceFacts::screenScale();
    return formatNumber(DeviceFacts::screenWidth() * scale) + "x" +
           formatNumber(DeviceFacts::screenHeight() * scale);
}

TEST_F(PhoneTest, TheKitsScreenAndDeviceAndTheDeviceFactsAreOnePhone) {
    EXPECT_EQ(Screen::mainScreen().bounds(), (Rect{0, 0, 320, 480})) << "the fresh phone's short screen";
    EXPECT_EQ(reportedResolution(), "640x960") << "the report describes the same screen";

    test::useTallScreen();
    EXPECT_TRUE(Screen::mainScreen().isTall());
    EXPECT_EQ(reportedResolution(), "640x1136");
    test::useSystemVersion("6.1.3");
    EXPECT_EQ(DeviceFacts::systemVersion(), "6.1.3");
    // The number keeps the first two parts of the version: "6.1.3" reads as 6.1.
    EXPECT_EQ(Device::currentDevice().systemVersionNumber(), 6.1);
    test::useDeviceModel("iPod touch", "iPod5,1");
    EXPECT_EQ(DeviceFacts::machine(), "iPod5,1");
    EXPECT_EQ(DeviceFacts::model(), "iPod touch");
    EXPECT_EQ(Device::currentDevice().model(), "iPod touch");

    // The launcher's settings reach the kit the same way.
    core::Settings::setOverride(DeviceFacts::kScreenHeightKey, 480);
    // Replaces the "6.1.3" set above, as the height override replaces the tall screen's 568.
    core::Settings::setOverride(DeviceFacts::kSystemVersionKey, "5.1");
    EXPECT_EQ(Screen::mainScreen().bounds().height(), 480);
    EXPECT_EQ(std::make_shared<Window>()->frame().height(), 480);
    EXPECT_EQ(Device::currentDevice().systemVersion(), "5.1");

    test::useScreenWithoutCurrentMode({320, 568});
    EXPECT_FALSE(DeviceFacts::screenHasCurrentMode());
    EXPECT_EQ(Screen::mainScreen().currentMode(), std::nullopt);
    // The screen is 568 points high here, so height alone does not make it tall; the mode is
    // needed.
    EXPECT_FALSE(Screen::mainScreen().isTall()) << "no mode to compare";

    test::resetKit();
    EXPECT_EQ(reportedResolution(), "640x960");
    EXPECT_TRUE(Screen::mainScreen().currentMode());
    EXPECT_EQ(Device::currentDevice().systemVersion(), DeviceFacts::kDefaultSystemVersion);
    EXPECT_EQ(Device::currentDevice().machine(), DeviceFacts::kDefaultMachine);
    EXPECT_EQ(Device::currentDevice().model(), "iPhone");
}

} // namespace
