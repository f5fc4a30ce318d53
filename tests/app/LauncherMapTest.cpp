/*
 * Drives one launcher session through the map screen and checks the text it prints. Step commands
 * bring the app to its root screen, the map screen is pushed straight onto the visible navigation
 * controller, and later touches go through the launcher's step commands. Output gathers in one
 * stream, so a mark of its length taken before a command lets the checks read just what came
 * after. The steps form a chain: a pin number and a telephone number read from one step's output
 * become the argument of a later one.
 */
#include "LauncherTestSupport.h"
#include "core/NotificationCenter.h"
#include "hotel/MapViewController.h"
#include "launcher/KitDriver.h"
#include "launcher/Launcher.h"
#include "map/MapsApp.h"
#include "shell/AppTabBarController.h"
#include "shell/ScreenFactory.h"
#include "ui/NavigationController.h"
#include "ui/ViewController.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace lirvo::launcher {
namespace {

// The surroundings map of stand-in hotel 1001 as the launcher prints and
// touches it: the region and pins after every step, a category's places,
// a place's call and the hotel's directions through the maps application.
TEST(LauncherMapTest, TheMapPagePrintsItsPinsAndTakesTapsOnThem) {
    // The maps application is shared by the whole process. A failed ASSERT leaves the test early
    // and skips the reset at the end, so the state is cleared here too.
    map::MapsApp::shared().reset();
    const KeptHome home;
    LauncherOptions options;
    options.home = home.path();
    std::ostringstream out;
    std::ostringstream err;
    Launcher launcher(options, out, err);
    ASSERT_TRUE(launcher.prepare());
    ASSERT_TRUE(launcher.launchApp());
    ASSERT_TRUE(launcher.step("scroll-to-end"));
    ASSERT_TRUE(launcher.step("tap [onStartButton:]"));
    ASSERT_EQ(launcher.visibleScreenName(), "RootViewController");

    MapViewController::registerScreen();
    auto screen = ScreenFactory::shared().create(
        MapViewController::kClassName,
        ScreenValues()
            .set("hotelName", core::Value("曦湾度假(北京松涛店)"))
            .set("hotelAddress", core::Value("北京市青萝区望舒路169号"))
            .set("map_coor", core::Value::dictionary({{"latitude", core::Value(39.892782)},
                                                      {"longitude", core::Value(116.437383)}})));
    // As the hotel detail opens it: without the tab bar.
    core::NotificationCenter::defaultCenter().post(AppTabBarController::kHiddenTabBarNotification);
    kit::visibleScreen()->navigationController()->pushViewController(screen, true);
    // Taken after the push, so the screen, map, pin and callout lines below must come from the
    // wait step.
    std::size_t mark = out.str().size();
    ASSERT_TRUE(launcher.step("wait 1"));
    std::string shown = out.str().substr(mark);
    EXPECT_TRUE(hasLine(shown, "screen: MapViewController")) << shown;
    EXPECT_TRUE(hasLine(shown, "map: center 39.892782,116.437383 span 0.002000x0.002000 zoom 18")) << shown;
    EXPECT_TRUE(hasLine(
        shown, "pin 1: point \"曦湾度假(北京松涛店)\" / \"北京市青萝区望舒路169号\" red pin (selected)"))
        << shown;
    EXPECT_TRUE(hasLine(shown, "callout: 曦湾度假(北京松涛店) 北京市青萝区望舒路169号 [pinMap_button:]"))
        << shown;

    // The food button (a picture): the places around the hotel, each a pin with its subtitle.
    mark = out.str().size();
    ASSERT_TRUE(launcher.step("tap-at 290 101"));
    shown = out.str().substr(mark);
    EXPECT_NE(shown.find("request: GET /v20/getAround.php lat=39.892782 lng=116.437383 key=餐饮 code="),
              std::string::npos)
        << shown;
    // The subtitle needs at least one digit or hyphen before the slash: "010-1234/350米" matches,
    // while "/350米", a place with no number to call, does not.
    const std::regex callable("pin ([0-9]+): place \"[^\"]+\" / \"[0-9-]+/[0-9]+米\" image=footPin.png");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(shown, match, callable)) << shown;
    // Copied into a string because the match points into shown, which is assigned anew below.
    const std::string number = match[1];

    // This mark also serves the tap on [callPhone:], so the sheet is searched for in the output of
    // both steps.
    mark = out.str().size();
    ASSERT_TRUE(launcher.step("tap-pin " + number));
    shown = out.str().substr(mark);
    EXPECT_NE(shown.find("(selected)"), std::string::npos) << shown;
    EXPECT_NE(shown.find("[callPhone:]"), std::string::npos) << shown;
    ASSERT_TRUE(launcher.step("tap [callPhone:]"));
    const std::regex sheet("sheet: 拨打电话 \\[([0-9-]+)\\] \\[取消\\]");
    shown = out.str().substr(mark);
    ASSERT_TRUE(std::regex_search(shown, match, sheet)) << shown;
    const std::string telephone = match[1];
    mark = out.str().size();
    ASSERT_TRUE(launcher.step("press \"" + telephone + "\""));
    shown = out.str().substr(mark);
    EXPECT_NE(shown.find("tel:" + telephone), std::string::npos) << shown;

    // The hotel's callout button: driving directions in the maps application.
    ASSERT_TRUE(launcher.step("tap-at 81 533"));
    // Selecting the hotel's pin brings back the callout that carries [pinMap_button:], which the
    // next step taps.
    ASSERT_TRUE(launcher.step("tap-pin 1")) << out.str().substr(mark) << err.str();
    mark = out.str().size();
    ASSERT_TRUE(launcher.step("tap [pinMap_button:]"));
    shown = out.str().substr(mark);
    // The starting coordinates are left open; the destination must match the map_coor values given
    // to the screen.
    EXPECT_NE(shown.find("call: Maps from current location ("), std::string::npos) << shown;
    EXPECT_NE(shown.find(" to 曦湾度假(北京松涛店) (39.892782,116.437383) mode=driving traffic=yes opened"),
              std::string::npos)
        << shown;

    // Commands that find nothing to touch say so.
    EXPECT_FALSE(launcher.step("tap-pin 99"));
    EXPECT_FALSE(launcher.step("tap-pin x"));
    EXPECT_FALSE(launcher.step("long-press 10"));
    EXPECT_NE(err.str().find("tap-pin: the map has"), std::string::npos) << err.str();
    map::MapsApp::shared().reset();
}

} // namespace
} // namespace lirvo::launcher
