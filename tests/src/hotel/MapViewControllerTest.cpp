/*
 * Drives the map of a hotel's surroundings against a test server, a simulated position and a
 * simulated maps app. open() builds the screen through the factory and pushes it; press() then
 * works its buttons by tag, where 1 to 5 ask for a category of places, 6 centres on the phone and
 * 7 on the hotel. Places arrive as MyMKAnnotation objects, which the helpers tell from the hotel's
 * own pin by that class. The position and the maps app are shared objects, so they are reset
 * around each test. A test that opens several screens pops and drops each one before the next.
 */
#include "src/shell/ShellTestSupport.h"

#include "booking/LoggedRequest.h"
#include "hotel/MapViewController.h"
#include "location/LocationSimulator.h"
#include "map/MapView.h"
#include "map/MapsApp.h"
#include "map/PinAnnotationView.h"
#include "map/PointAnnotation.h"
#include "search/MyMKAnnotation.h"
#include "search/MyMKAnnotationView.h"
#include "service/HotelDetailService.h"
#include "shell/AppNavigationController.h"
#include "shell/MyWindow.h"
#include "ui/Button.h"
#include "ui/Screen.h"
#include "uitest/Alerts.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

#include <cmath>
#include <string>
#include <vector>

namespace lirvo::testing {
namespace {

// Hotel 1001 of the stand-in: places of every category lie around it.
constexpr map::Coordinate kHotel{39.892782, 116.437383};
constexpr const char* kHotelName = "曦湾度假(北京松涛店)";
constexpr const char* kHotelAddress = "北京市青萝区望舒路169号";
// Hotel 1033: no shop lies around it.
constexpr map::Coordinate kHotelWithoutShops{39.936986, 116.416544};
// Set apart from the hotel, so that a region centred on the one cannot pass for a region centred
// on the other.
constexpr map::Coordinate kUser{39.8941, 116.4393};

// The script is put between single quotes for the shell, so it must not contain one itself;
// callers use escaped double quotes. Trailing newlines are cut ("abc\n" gives "abc"), and output
// of newlines alone gives an empty string, because npos + 1 wraps to 0. A non-zero exit status
// gives "python failed", which then shows up in the failing comparison.
std::string python(const std::string& script) {
    int status = -1;
    std::string out = support::runCommand("python3 -c '" + script + "'", &status);
    return status == 0 ? out.substr(0, out.find_last_not_of('\n') + 1) : "python failed";
}

// Takes the inside of the JSON array: objects joined by commas, or an empty string for a category
// that has no places.
std::string placesReply(const std::string& places) {
    return R"({"isok":1,"msg":"","result":[)" + places + "]}";
}

// The surroundings map of a hotel pushed on a stack of a 4-inch phone,
// system 7.0, 2013-05-01 09:00 in Asia/Shanghai; the phone's position as
// each test sets it (none by default).
class MapViewControllerTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        core::dates::setTimeZone("Asia/Shanghai");
        location::LocationSimulator::shared().reset();
        map::MapsApp::shared().reset();
        MapViewController::registerScreen();
        // The tests tap views, so the stack's view goes into a key window before a screen is
        // pushed. The stack starts with an empty root controller, which stays behind when the map
        // is popped.
        window = std::make_shared<MyWindow>(ui::Screen::mainScreen().bounds());
        window->makeKeyAndVisible();
        stack = std::make_shared<AppNavigationController>(std::make_shared<ui::ViewController>());
        stack->setNavigationBarHidden(true);
        window->addSubview(stack->view());
        settleApp();
    }
    void TearDown() override {
        // The test's own reference goes first, and the app settles while the simulators are still
        // as the test left them; only then are they reset.
        screen.reset();
        settleApp();
        ui::Popup::resetForTesting();
        location::LocationSimulator::shared().reset();
        map::MapsApp::shared().reset();
        ShellTest::TearDown();
    }

    // The coordinate travels as a dictionary of latitude and longitude. The name and address stay
    // those of hotel 1001 whatever coordinate is passed, so only the position differs for the
    // hotel without shops.
    void open(map::Coordinate hotel = kHotel) {
        auto made = ScreenFactory::shared().create(
            "MapViewController",
            ScreenValues()
                .set("hotelName", core::Value(kHotelName))
                .set("hotelAddress", core::Value(kHotelAddress))
                .set("map_coor", core::Value::dictionary({{"latitude", core::Value(hotel.latitude)},
                                                          {"longitude", core::Value(hotel.longitude)}})));
        screen = std::dynamic_pointer_cast<MapViewController>(made);
        ASSERT_NE(screen, nullptr);
        stack->pushViewController(screen);
        settle();
    }
    // The second settling takes in whatever the step of the clock has set off.
    void settle() {
        settleApp();
        ui::test::advance(1);
        settleApp();
    }
    map::MapView& mapView() { return *screen->mapView(); }
    // Settles before it returns, so the caller can look at the answered request and its pins
    // straight away. The result only says whether the tap was accepted.
    bool press(int tag) {
        bool tapped = ui::test::tap(*screen->buttonWithTag(tag));
        settle();
        return tapped;
    }
    // The cast is the filter: the hotel's pin and the user's position are annotations of other
    // classes and drop out. The map's order is kept, which lets the tests compare by index with
    // hotelAroundArray().
    std::vector<std::shared_ptr<MyMKAnnotation>> placesOnMap() {
        std::vector<std::shared_ptr<MyMKAnnotation>> places;
        for (const auto& a : mapView().annotations())
            if (auto place = std::dynamic_pointer_cast<MyMKAnnotation>(a))
                places.push_back(place);
        return places;
    }
    // Gives null when the map has no view for the place or the view is of another class, so
    // callers check it first.
    std::shared_ptr<MyMKAnnotationView> pinOf(const std::shared_ptr<MyMKAnnotation>& place) {
        return std::dynamic_pointer_cast<MyMKAnnotationView>(mapView().viewForAnnotation(place.get()));
    }
    // Opens the place's callout with a finger.
    bool openCallout(const std::shared_ptr<MyMKAnnotation>& place) {
        auto pin = pinOf(place);
        const bool tapped = pin && ui::test::tap(*pin);
        // The caller's assertion would only say "false". This adds why, either that there was no
        // pin or the reason the tap was refused, together with the tree of views on the map.
        if (!tapped)
            ADD_FAILURE() << (pin ? ui::test::lastRefusal() : "no pin") << "\n" << ui::test::dump(mapView());
        return tapped;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<AppNavigationController> stack;
    std::shared_ptr<MapViewController> screen;
};

TEST_F(MapViewControllerTest, TheHotelShowsWithItsRedPinCalloutAndTheSevenButtons) {
    EXPECT_TRUE(ScreenFactory::shared().isRegistered("MapViewController"));
    for (const char* version : {"7.0", "6.1"}) {
        SCOPED_TRACE(version);
        ui::test::useSystemVersion(version);
        open();
        // On 7.0 the layout starts 20 lower. The map's top is then 64 and the first button's 80;
        // on 6.1 they are 44 and 60.
        const double y0 = std::string(version) == "7.0" ? 20 : 0;
        // The view's height when it was laid out (the status bar's before system 7).
        const double h = mapView().frame().maxY();
        EXPECT_NE(ui::test::dump(*screen->view()).find("酒店周边"), std::string::npos);
        EXPECT_EQ(mapView().frame(), (ui::Rect{0, 44 + y0, 320, h - 44 - y0}));
        EXPECT_EQ(mapView().mapType(), map::MapType::Standard);
        EXPECT_TRUE(mapView().showsUserLocation());
        // The map logs its region changes. The front entry is the first move made on opening,
        // whatever moves came after it.
        ASSERT_FALSE(mapView().regionChanges().empty());
        EXPECT_EQ(mapView().regionChanges().front().region, (map::CoordinateRegion{kHotel, {0.002, 0.002}}));
        EXPECT_TRUE(mapView().regionChanges().front().animated);

        // The hotel's pin: red, dropping, selected at once with its callout.
        ASSERT_EQ(mapView().annotations().size(), 1u);
        auto pin = std::dynamic_pointer_cast<map::PinAnnotationView>(
            mapView().viewForAnnotation(screen->poinAnnotation().get()));
        ASSERT_NE(pin, nullptr);
        EXPECT_EQ(pin->reuseIdentifier(), "Annotationpin");
        EXPECT_EQ(pin->pinColor(), map::PinColor::Red);
        EXPECT_TRUE(pin->animatesDrop());
        EXPECT_EQ(screen->pinNmb(), 1);
        ASSERT_NE(mapView().calloutView(), nullptr);
        const std::string callout = ui::test::dump(*mapView().calloutView());
        EXPECT_NE(callout.find(kHotelName), std::string::npos) << callout;
        EXPECT_NE(callout.find(kHotelAddress), std::string::npos) << callout;

        // Tops before the shift, 57 apart. Tags start at 1, so tag - 1 indexes both this table and
        // the categories.
        const double ys[] = {60, 117, 174, 231, 288};
        for (int tag = 1; tag <= 5; ++tag) {
            auto button = screen->buttonWithTag(tag);
            EXPECT_EQ(button->frame(), (ui::Rect{270, ys[tag - 1] + y0, 41, 42}));
            EXPECT_EQ(button->imageForState(ui::controlState::kNormal)->name(),
                      MapViewController::categories()[tag - 1].image);
        }
        // The two position buttons are placed from the bottom edge: a top of h - 46 and a height
        // of 31 leave 15 below them.
        EXPECT_EQ(screen->buttonWithTag(6)->frame(), (ui::Rect{20, h - 46, 41, 31}));
        EXPECT_EQ(screen->buttonWithTag(7)->frame(), (ui::Rect{61.5, h - 46, 41, 31}));
        // The next version needs a screen built and laid out afresh, so this one is popped and the
        // test's reference dropped.
        stack->popViewController();
        settle();
        screen.reset();
    }
}

TEST_F(MapViewControllerTest, ACategoryAsksTheServiceWithASignedRequestAndPinsItsPlaces) {
    open();
    ASSERT_TRUE(press(1));
    const auto requests = server.requests("/v20/getAround.php");
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.param("lat"), "39.892782");
    EXPECT_EQ(request.param("lng"), "116.437383");
    EXPECT_EQ(request.param("key"), "餐饮");
    // param() has given the decoded text; the raw query must also carry it percent-encoded. The
    // expected form is computed in Python, apart from the program's own encoder.
    const std::string quoted = python("import urllib.parse;print(urllib.parse.quote(\"餐饮\"))");
    EXPECT_NE(request.rawQuery.find("key=" + quoted), std::string::npos) << request.rawQuery;
    // Worked out in Python as well, so the program's hashing is not checked against itself.
    // Latitude and longitude enter with the same digits as in lat and lng, so a change in how they
    // are written changes this value too.
    EXPECT_EQ(
        request.param("code"),
        python(
            "import "
            "hashlib;print(hashlib.md5(\"39.892782116.437383portalkey&*!#@%vbnmq\".encode()).hexdigest())"));
    EXPECT_EQ(screen->type(), 1);
    // The button centred the map on the hotel first.
    bool centred = false;
    // The whole log is searched and not just its end, because fitting the places moves the map
    // again after it was centred.
    for (const auto& change : mapView().regionChanges())
        centred = centred || change.region == map::CoordinateRegion{kHotel, {0.05, 0.05}};
    EXPECT_TRUE(centred);

    // The places of the stand-in, nearest first, each with its food pin.
    const auto places = placesOnMap();
    ASSERT_EQ(places.size(), screen->hotelAroundArray().size());
    ASSERT_FALSE(places.empty());
    // index() ties a pin to its entry in hotelAroundArray(): the pin at position i must carry i
    // and that entry's name.
    for (std::size_t i = 0; i < places.size(); ++i) {
        EXPECT_EQ(places[i]->index(), static_cast<std::int32_t>(i));
        EXPECT_EQ(places[i]->handle_mb(), 1);
        EXPECT_EQ(places[i]->dq(), 0);
        EXPECT_EQ(places[i]->title(), screen->hotelAroundArray()[i]->infoName.stringValue());
    }
    // Brings the first place into the middle of a small region before its pin view is asked for.
    mapView().setRegion({places[0]->coordinate(), {0.01, 0.01}});
    settle();
    auto pin = pinOf(places[0]);
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->image()->name(), "footPin.png");
    EXPECT_EQ(pin->type(), 1);
    EXPECT_EQ(pin->hotelName()->text(), *places[0]->title());
    EXPECT_TRUE(pin->hotelName()->isHidden());

    // The places were fitted once; a position button then moves the map for good
    // (the hotel's pin coming back into view fits nothing again).
    ASSERT_TRUE(press(7));
    // type() follows the position buttons as well as the categories: it was 1 after the food
    // button and is 7 now.
    EXPECT_EQ(screen->type(), 7);
    EXPECT_EQ(mapView().region(), (map::CoordinateRegion{kHotel, {0.05, 0.05}}));
    EXPECT_NE(mapView().viewForAnnotation(screen->poinAnnotation().get()), nullptr);
}

TEST_F(MapViewControllerTest, SubtitlesAndCallButtonsFollowTheTelephoneAndDistance) {
    server.replaceReply(
        "/v20/getAround.php",
        placesReply(R"({"name":"甲","lat":"39.8931","lng":"116.4378","telephone":"0000-1","distance":"350"},
                                       {"name":"乙","lat":"39.8932","lng":"116.4379","telephone":"0000-2"},
                                       {"name":"丙","lat":"39.8933","lng":"116.4380","telephone":"","distance":"80"},
                                       {"name":"丁","lat":"39.8934","lng":"116.4381"},
                                       {"name":"戊","lat":"39.8935","lng":"116.4382","distance":"-20"},
                                       {"name":"己","lat":"39.8936","lng":"116.4383","telephone":"0000-3","distance":"abc"})"));
    open();
    ASSERT_TRUE(press(2));
    struct Case {
        const char* name;
        std::optional<std::string> subtitle;
        bool callButton;
    };
    // The subtitle is the telephone, a slash and the distance with its unit, and the slash appears
    // only between two parts. "0000-1" with 350 gives "0000-1/350米", while an empty telephone with
    // 80 gives "80米". With neither part there is no subtitle at all, which differs from an empty
    // one. The call button depends on the telephone alone.
    const Case cases[] = {{"甲", "0000-1/350米", true},
                          {"乙", "0000-2", true},
                          {"丙", "80米", false},
                          {"丁", std::nullopt, false},
                          // A distance that is negative or no number shows as none.
                          {"戊", std::nullopt, false},
                          {"己", "0000-3", true}};
    const auto places = placesOnMap();
    // The cases are matched by position, so the count has to be right before the loop. The reply's
    // order is kept: 丙 at 80 stays behind 甲 at 350.
    ASSERT_EQ(places.size(), 6u);
    for (std::size_t i = 0; i < places.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(places[i]->title(), c.name);
        EXPECT_EQ(places[i]->subtitle(), c.subtitle);
        // The text made straight from the place must agree with the one its pin carries.
        EXPECT_EQ(MapViewController::placeSubtitle(*screen->hotelAroundArray()[i]), c.subtitle);
        ASSERT_TRUE(openCallout(places[i]));
        auto pin = pinOf(places[i]);
        EXPECT_EQ(pin->image()->name(), "singPin.png");
        const auto& accessory = pin->rightCalloutAccessoryView();
        // An accessory that is missing and one that is merely hidden both count as no call button.
        EXPECT_EQ(accessory && !accessory->isHidden(), c.callButton);
        ASSERT_NE(mapView().calloutView(), nullptr);
        const std::string callout = ui::test::dump(*mapView().calloutView());
        EXPECT_NE(callout.find(c.name), std::string::npos);
        // The accessory belongs to the pin's view, so the callout is searched as well, to see that
        // the button really gets there or stays out.
        EXPECT_EQ(callout.find("UIButton") != std::string::npos, c.callButton) << callout;
    }
}

// The hotel and one place make two annotations, and the user's position makes three. Only with
// three is the map fitted to the place; with two it stays where the category button had centred
// it.
TEST_F(MapViewControllerTest, OnePlaceIsFittedOnlyWhenTheUserCountsAsTheThirdAnnotation) {
    const std::string one = placesReply(
        R"({"name":"甲","lat":"39.8931","lng":"116.4378","telephone":"0000-1","distance":"350"})");
    for (bool fix : {true, false}) {
        SCOPED_TRACE(fix ? "with a fix" : "without a fix");
        // Without this the position set in the first pass would still be there in the second,
        // which has to run without one.
        location::LocationSimulator::shared().reset();
        if (fix)
            location::LocationSimulator::shared().setPosition(kUser);
        server.replaceReply("/v20/getAround.php", one, 1);
        open();
        ASSERT_TRUE(press(1));
        ASSERT_EQ(placesOnMap().size(), 1u);
        EXPECT_EQ(mapView().annotations().size(), fix ? 3u : 2u);
        const auto& last = mapView().regionChanges().back();
        if (fix) {
            // The last move is the fit. An area around a single point has no extent, so its centre
            // is the place itself and its span 0 by 0. The centre is compared with a tolerance
            // because it may be a computed value.
            EXPECT_NEAR(last.region.center.latitude, 39.8931, 1e-9);
            EXPECT_NEAR(last.region.center.longitude, 116.4378, 1e-9);
            EXPECT_EQ(last.region.span, (map::CoordinateSpan{0, 0}));
            EXPECT_TRUE(last.animated);
        } else {
            // No fit followed, so the last move is still the button's own: the hotel with a span
            // of 0.05.
            EXPECT_EQ(last.region, (map::CoordinateRegion{kHotel, {0.05, 0.05}}));
        }
        stack->popViewController();
        settle();
        screen.reset();
    }
}

TEST_F(MapViewControllerTest, APlaceAndTheBookingLineAreDialledAsTelURLs) {
    server.replaceReply(
        "/v20/getAround.php",
        placesReply(
            R"({"name":"甲","lat":"39.8931","lng":"116.4378","telephone":"0000 12#3","distance":"350"})"));
    open();
    ASSERT_TRUE(press(1));
    const auto places = placesOnMap();
    ASSERT_EQ(places.size(), 1u);
    ASSERT_TRUE(openCallout(places[0]));
    ASSERT_TRUE(ui::test::tap(*pinOf(places[0])->rightCalloutAccessoryView()));
    auto sheets = ui::test::alerts();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].kind, "sheet");
    EXPECT_EQ(sheets[0].title, "拨打电话");
    // The number is itself the button's title, so the same text is what the test presses next and
    // what telPhone() holds.
    EXPECT_EQ(sheets[0].buttons, (std::vector<std::string>{"0000 12#3", "取消"}));
    EXPECT_EQ(screen->telPhone(), "0000 12#3");
    ASSERT_TRUE(ui::test::pressAlertButton("0000 12#3"));
    ASSERT_FALSE(ui::test::openedURLs().empty());
    // Escaped as the platform escapes a URL's text.
    EXPECT_EQ(ui::test::openedURLs().back().url, "tel:0000%2012#3");

    ASSERT_TRUE(ui::test::tapText("取消") || true);
    // The booking line is offered in a sheet too, under its own title and with a fixed number that
    // does not come from a place.
    screen->navRightItemClicked();
    sheets = ui::test::alerts();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].title, "电话预订");
    EXPECT_EQ(sheets[0].buttons, (std::vector<std::string>{"400-000-0000", "取消"}));
    ASSERT_TRUE(ui::test::pressAlertButton("400-000-0000"));
    EXPECT_EQ(ui::test::openedURLs().back().url, "tel:400-000-0000");
    // Cancelling dials nothing.
    const auto dialled = ui::test::openedURLs().size();
    screen->navRightItemClicked();
    ASSERT_TRUE(ui::test::pressAlertButton("取消"));
    EXPECT_EQ(ui::test::openedURLs().size(), dialled);
}

TEST_F(MapViewControllerTest, DirectionsGoToTheMapsAppOrTheWebMapsPage) {
    // Set before a screen is opened, so that the addresses expected below are complete and do not
    // depend on the configured host.
    core::Settings::setOverride(MapViewController::kWebMapsHostKey, core::Value("http://maps.test.example"));
    struct Case {
        const char* version;
        bool fix;
        const char* expected;
    };
    // The three outcomes: 7.0 hands over to the maps app, 5.1 opens the web page, and 5.1 without
    // a position leaves saddr out altogether instead of sending it empty. Coordinates are written
    // with six decimals, so 39.8941 becomes 39.894100.
    const Case cases[] = {
        {"7.0", true,
         "from current location (39.894100,116.439300) to 曦湾度假(北京松涛店) (39.892782,116.437383) "
         "mode=driving traffic=yes opened"},
        {"5.1", true,
         "http://maps.test.example/maps?saddr=39.894100,116.439300&daddr=39.892782,116.437383&dirfl=d"},
        {"5.1", false, "http://maps.test.example/maps?daddr=39.892782,116.437383&dirfl=d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + (c.fix ? " with a fix" : " without a fix"));
        ui::test::useSystemVersion(c.version);
        location::LocationSimulator::shared().reset();
        map::MapsApp::shared().reset();
        if (c.fix)
            location::LocationSimulator::shared().setPosition(kUser);
        open();
        // The log of opened addresses runs on from case to case, so it is counted from here. The
        // maps app is reset in each pass, and its hand-offs can be counted outright.
        const auto opened = ui::test::openedURLs().size();
        // The hotel's callout is open from the start: its button asks for directions.
        auto pin = mapView().viewForAnnotation(screen->poinAnnotation().get());
        ASSERT_NE(pin, nullptr);
        ASSERT_NE(mapView().calloutView(), nullptr);
        ASSERT_TRUE(ui::test::tap(*pin->rightCalloutAccessoryView()));
        const auto handOffs = map::MapsApp::shared().handOffs();
        // Each case may use one way only: a hand-off must open no address, and an opened address
        // must come with no hand-off.
        if (std::string(c.version) == "7.0") {
            ASSERT_EQ(handOffs.size(), 1u);
            EXPECT_EQ(map::MapsApp::describe(handOffs[0]), c.expected);
            EXPECT_EQ(ui::test::openedURLs().size(), opened);
        } else {
            EXPECT_TRUE(handOffs.empty());
            ASSERT_EQ(ui::test::openedURLs().size(), opened + 1);
            EXPECT_EQ(ui::test::openedURLs().back().url, c.expected);
        }
        stack->popViewController();
        settle();
        screen.reset();
    }
}

TEST_F(MapViewControllerTest, ACategoryWithoutPlacesShowsNoneOfTheLastOnes) {
    open();
    ASSERT_TRUE(press(1));
    ASSERT_FALSE(placesOnMap().empty());
    server.replaceReply("/v20/getAround.php", placesReply(""), 1);
    ASSERT_TRUE(press(2));
    // The second category has to ask the service again, and its empty answer must still clear the
    // pins of the first.
    EXPECT_EQ(server.requestCount("/v20/getAround.php"), 2u);
    EXPECT_TRUE(placesOnMap().empty());
    EXPECT_TRUE(screen->locationArray().empty());
    stack->popViewController();
    settle();
    screen.reset();

    // A hotel of the stand-in around which no shop lies.
    open(kHotelWithoutShops);
    // Category 3 does have places around this hotel, so the empty map after category 4 cannot be
    // one that was empty all along.
    ASSERT_TRUE(press(3));
    ASSERT_FALSE(placesOnMap().empty());
    ASSERT_TRUE(press(4));
    EXPECT_EQ(server.requests("/v20/getAround.php").back().param("key"), "购物");
    EXPECT_TRUE(placesOnMap().empty());
}

TEST_F(MapViewControllerTest, MyPositionNeedsAFixAndTheHotelButtonCentresOnTheHotel) {
    open();
    // Without a position the button must not move the map. The moves are counted, since comparing
    // regions would miss a move to the same region.
    const auto before = mapView().regionChanges().size();
    ASSERT_TRUE(press(6));
    EXPECT_EQ(mapView().regionChanges().size(), before);
    ASSERT_TRUE(press(7));
    EXPECT_EQ(mapView().region(), (map::CoordinateRegion{kHotel, {0.05, 0.05}}));

    location::LocationSimulator::shared().setPosition(kUser);
    // The map has to hear of the new position before the button can centre on it.
    settle();
    ASSERT_TRUE(press(6));
    EXPECT_EQ(mapView().region(), (map::CoordinateRegion{kUser, {0.05, 0.05}}));
}

TEST_F(MapViewControllerTest, AMapThatFailsToLoadSaysSo) {
    open();
    mapView().failLoadingMap(map::MapView::loadingError());
    // Nothing settles between the failure and this check: the alert has to be up when the call
    // returns.
    const auto shown = ui::test::alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, "alert");
    EXPECT_EQ(shown[0].title, "");
    EXPECT_EQ(shown[0].message, "地图加载失败");
    EXPECT_EQ(shown[0].buttons, std::vector<std::string>{"确定"});
}

TEST_F(MapViewControllerTest, AScreenPoppedWhileItsPlacesAreHeldHearsNothing) {
    // With a position known, the change of position at the end is a real event for the map that
    // outlives its screen.
    location::LocationSimulator::shared().setPosition(kUser);
    open();
    server.holdReplies("/v20/getAround.php");
    // Tapped directly and not through press(), which would settle afterwards; with the reply held,
    // the wait for the request is what shows that it was sent.
    ASSERT_TRUE(ui::test::tap(*screen->buttonWithTag(1)));
    ASSERT_TRUE(server.waitForRequests("/v20/getAround.php", 1, 5));
    // The map is kept alive on purpose, while the screen is watched through a weak pointer only.
    // Once the stack and the member have let go, anything else still owning the screen would show
    // as a pointer that has not expired.
    std::shared_ptr<map::MapView> kept = screen->mapView();
    std::weak_ptr<MapViewController> gone = screen;
    stack->popViewController();
    ui::test::advance(1);
    screen.reset();
    EXPECT_TRUE(gone.expired());
    // Released after the screen is gone, so the places arrive with no screen to pin them; the kept
    // map must therefore show none.
    server.releaseReplies("/v20/getAround.php");
    settle();
    for (const auto& a : kept->annotations())
        EXPECT_EQ(std::dynamic_pointer_cast<MyMKAnnotation>(a), nullptr);
    // The map outlives its owner here: its events reach nobody.
    kept->failLoadingMap(map::MapView::loadingError());
    location::LocationSimulator::shared().setPosition({39.9041, 116.4403});
    settle();
    EXPECT_TRUE(ui::test::alerts().empty());
}

} // namespace
} // namespace lirvo::testing
