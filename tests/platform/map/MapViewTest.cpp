/*
 * Puts a map view in a window with a delegate that writes its callbacks down as text lines, and
 * compares those lines in order. Region changes and new annotations are not told at once: a test
 * makes its change, calls settle() to run the pending pass, then reads the lines with take().
 * Removing an annotation, selecting one and a loading failure show their effect without settling.
 * The location simulator and the maps app are shared objects, so they are reset around the tests.
 * The last test needs no map and checks how hand-offs to the maps app are recorded.
 */
#include "map/MapView.h"

#include "location/LocationError.h"
#include "location/LocationSimulator.h"
#include "map/MapsApp.h"
#include "map/PinAnnotationView.h"
#include "map/PointAnnotation.h"
#include "support/ManualClock.h"
#include "ui/Button.h"
#include "ui/LongPressGestureRecognizer.h"
#include "ui/Window.h"
#include "uitest/Environment.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace map {
namespace {

// What the map told its delegate, one line each; views come from `make`
// (nullptr: the map's own marker).
class Heard final : public MapViewDelegate {
public:
    std::shared_ptr<AnnotationView> mapViewViewForAnnotation(MapView& map,
                                                             const std::shared_ptr<Annotation>& a) override {
        // Written down before the factory runs, so the request shows in the lines even when
        // nullptr is returned.
        lines.push_back("view for " + a->title().value_or("?"));
        return make ? make(map, a) : nullptr;
    }
    void mapViewDidAddAnnotationViews(MapView&,
                                      const std::vector<std::shared_ptr<AnnotationView>>& views) override {
        std::string line = "added";
        for (const auto& v : views)
            line += " " + v->annotation()->title().value_or("?");
        lines.push_back(line);
    }
    void mapViewDidSelectAnnotationView(MapView&, AnnotationView& view) override {
        lines.push_back("selected " + view.annotation()->title().value_or("?"));
        // Runs inside the callback, so a test can change the view while the map is still handling
        // the selection.
        if (onSelect)
            onSelect(view);
    }
    void mapViewRegionDidChangeAnimated(MapView&, bool animated) override {
        lines.push_back(animated ? "region changed animated" : "region changed");
    }
    void mapViewDidFailLoadingMap(MapView&, const core::Error& error) override {
        lines.push_back("failed loading " + std::to_string(error.code));
    }
    void mapViewDidUpdateUserLocation(MapView&, UserLocation& user) override {
        char text[64];
        // Four fixed decimals make the text predictable: 31.231 reads 31.2310. Longer text would
        // be cut to the buffer, not run past it.
        std::snprintf(text, sizeof text, "user at %.4f,%.4f", user.coordinate().latitude,
                      user.coordinate().longitude);
        lines.push_back(text);
    }
    void mapViewDidFailToLocateUserWithError(MapView&, const core::Error& error) override {
        lines.push_back("user not found " + std::to_string(error.code));
    }

    // Hands over the lines and leaves the list empty, so the next comparison sees only what came
    // later. Reading `lines` directly leaves them in place.
    std::vector<std::string> take() { return std::exchange(lines, {}); }

    std::vector<std::string> lines;
    std::function<std::shared_ptr<AnnotationView>(MapView&, const std::shared_ptr<Annotation>&)> make;
    std::function<void(AnnotationView&)> onSelect;
};

// The subtitle is derived from the title, "hotel" giving "hotel road", which lets the callout test
// look for text that the title alone would not produce.
std::shared_ptr<PointAnnotation> point(const char* title, double lat, double lng) {
    auto a = PointAnnotation::create();
    a->setTitle(std::string(title));
    a->setSubtitle(std::string(title) + " road");
    a->setCoordinate({lat, lng});
    return a;
}

constexpr Coordinate kCentre{31.2304, 121.4737};

// With the centre and span set here, the visible region runs from 31.2054 to 31.2554 in latitude
// and from 121.4487 to 121.4987 in longitude. The coordinates in the tests are chosen to fall
// inside or outside these bounds.
class MapViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::resetKit();
        location::LocationSimulator::shared().reset();
        MapsApp::shared().reset();
        window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 480});
        window->makeKeyAndVisible();
        map = MapView::create({0, 0, 320, 400});
        heard = std::make_shared<Heard>();
        map->setDelegate(heard);
        window->addSubview(map);
        map->setRegion({kCentre, {0.05, 0.05}});
        // Setting the region is itself a change the delegate hears about. Settling and dropping
        // the lines here lets a test start with an empty list.
        ui::test::settle();
        heard->take();
    }
    void TearDown() override {
        // The map and window are let go before the last settle, so work still pending runs without
        // the fixture holding them, and the shared objects are reset after that.
        map.reset();
        window.reset();
        ui::test::settle();
        location::LocationSimulator::shared().reset();
        MapsApp::shared().reset();
    }

    // Declared first, so it exists before SetUp makes the window and the map, and is destroyed
    // after the fixture's other members.
    support::ManualClock clock;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<MapView> map;
    // The tests count on this being the recorder's owner: resetting it is how the delegate is made
    // to go away.
    std::shared_ptr<Heard> heard;
};

// A map is opaque: with no colour set it hides the menu texts laid beneath
// it, from the eye and from a finger.
TEST_F(MapViewTest, AMapHidesWhatLiesBeneathIt) {
    int presses = 0;
    auto menu = ui::Button::buttonWithType(ui::ButtonType::Custom);
    menu->setFrame({10, 100, 120, 44});
    menu->setTitle("消息中心", ui::controlState::kNormal);
    menu->addAction(
        "press:", [&presses](ui::Control&, const ui::Event*) { ++presses; },
        ui::controlEvent::kTouchUpInside);
    // Index 0 puts the button behind the map, which covers it fully: the button ends at 130 x 144,
    // the map at 320 x 400.
    window->insertSubviewAtIndex(menu, 0);
    // With interaction off the map takes no touches itself, yet a tap must still not fall through
    // to the button it covers.
    map->setUserInteractionEnabled(false);
    const std::vector<std::string> texts = ui::test::visibleTexts();
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "消息中心"), texts.end());
    EXPECT_FALSE(ui::test::tapText("消息中心"));
    EXPECT_EQ(presses, 0);
    // Taking the map away and tapping again shows that the map alone kept the button from being
    // seen and pressed.
    map->removeFromSuperview();
    EXPECT_TRUE(ui::test::tapText("消息中心"));
    EXPECT_EQ(presses, 1);
}

TEST_F(MapViewTest, TheRegionIsKeptAsSetAndItsChangeIsToldAfterwards) {
    // A span that does not fit the view's aspect stays as it is.
    const CoordinateRegion odd{{30, 120}, {0.3, 0.01}};
    // The getter returns the new region at once, while the delegate hears of it only after
    // settling, with the animated flag passed along.
    map->setRegion(odd, true);
    EXPECT_EQ(map->region(), odd);
    EXPECT_TRUE(heard->lines.empty());
    ui::test::settle();
    EXPECT_EQ(heard->take(), std::vector<std::string>{"region changed animated"});
    ASSERT_FALSE(map->regionChanges().empty());
    EXPECT_TRUE(map->regionChanges().back().animated);

    // The view's middle is the centre; its corners are the region's corners.
    const Coordinate middle = map->convertPointToCoordinateFromView({160, 200}, map.get());
    // The middle latitude is held only to 1e-3, while the corner is held to 1e-9. This leaves room
    // for a latitude scale that is not linear down the view.
    EXPECT_NEAR(middle.longitude, 120, 1e-9);
    EXPECT_NEAR(middle.latitude, 30, 1e-3);
    // The top left is north-west: 30 + 0.3 / 2 = 30.15 and 120 - 0.01 / 2 = 119.995.
    const Coordinate corner = map->convertPointToCoordinateFromView({0, 0}, map.get());
    EXPECT_NEAR(corner.latitude, 30.15, 1e-9);
    EXPECT_NEAR(corner.longitude, 119.995, 1e-9);
    // A point of the window converts through the map's place in it.
    map->setFrame({0, 80, 320, 400});
    // With the map moved down by 80, the window's (0, 80) is the map's own (0, 0), so the northern
    // edge comes back.
    const Coordinate fromWindow = map->convertPointToCoordinateFromView({0, 80}, window.get());
    EXPECT_NEAR(fromWindow.latitude, 30.15, 1e-9);
}

TEST_F(MapViewTest, OnlyAnnotationsInsideTheRegionGetViewsAndNilGivesTheDefaultPin) {
    // The first point lies inside the fixture's region; the second is beyond both its northern
    // edge, 31.2554, and its eastern edge, 121.4987.
    auto inside = point("inside", 31.2310, 121.4740);
    auto outside = point("outside", 31.4, 121.9);
    map->addAnnotations({inside, outside});
    EXPECT_EQ(map->viewForAnnotation(inside.get()), nullptr); // not before the pass
    ui::test::settle();
    EXPECT_EQ(heard->take(), (std::vector<std::string>{"view for inside", "added inside"}));
    auto view = map->viewForAnnotation(inside.get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->className(), "MKPinAnnotationView");
    EXPECT_EQ(std::dynamic_pointer_cast<PinAnnotationView>(view)->pinColor(), PinColor::Red);
    EXPECT_EQ(map->viewForAnnotation(outside.get()), nullptr);
    // An annotation without a view still belongs to the map; being outside the region only
    // withholds its view.
    EXPECT_EQ(map->annotations().size(), 2u);
    // Placed where its coordinate falls.
    const ui::Point at = map->convertCoordinateToPointToView(inside->coordinate(), nullptr);
    EXPECT_EQ(view->center(), at);

    // Moving the region over the other one brings its view and retires the first.
    map->setRegion({{31.4, 121.9}, {0.05, 0.05}});
    ui::test::settle();
    // The order matters: the new view is asked for and added before the region change is told.
    EXPECT_EQ(heard->take(),
              (std::vector<std::string>{"view for outside", "added outside", "region changed"}));
    EXPECT_EQ(map->viewForAnnotation(inside.get()), nullptr);
    // The retired pin was handed out again.
    EXPECT_EQ(map->viewForAnnotation(outside.get()), view);
    EXPECT_EQ(view->annotation(), outside);

    // No settle follows, so the view has to leave the map within this call.
    map->removeAnnotation(outside);
    EXPECT_EQ(view->superview(), nullptr);
    EXPECT_EQ(map->annotations().size(), 1u);
}

TEST_F(MapViewTest, PinsFollowANewSizeOfTheMap) {
    auto hotel = point("hotel", 31.2310, 121.4740);
    map->addAnnotation(hotel);
    ui::test::settle();
    // Halving both sides of the map moves the place where the coordinate falls, so a pin left at
    // its old centre would fail the comparison.
    map->setFrame({0, 0, 160, 200});
    ui::test::settle();
    EXPECT_EQ(map->viewForAnnotation(hotel.get())->center(),
              map->convertCoordinateToPointToView(hotel->coordinate(), nullptr));
    // A map made without a region shows the whole world, pins at finite places.
    auto world = MapView::create({0, 0, 320, 320});
    window->addSubview(world);
    world->addAnnotation(hotel);
    ui::test::settle();
    const ui::Point at = world->viewForAnnotation(hotel.get())->center();
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y));
    // Longitude spreads evenly over the width: 121.4740 is 301.474 degrees from the left edge, and
    // 301.474 / 360 * 320 is about 267.98.
    EXPECT_NEAR(at.x, (121.4740 + 180) / 360 * 320, 1e-9);
}

TEST_F(MapViewTest, ViewsAreReusedByIdentifier) {
    // The factory asks for a retired view first and makes one only when there is none. A reused
    // view still carries its old annotation, so it must be given the new one.
    heard->make = [](MapView& m, const std::shared_ptr<Annotation>& a) {
        auto v = m.dequeueReusableAnnotationViewWithIdentifier("MyAnnotation");
        if (v)
            v->setAnnotation(a);
        else
            v = std::make_shared<AnnotationView>(a, "MyAnnotation");
        v->setImage(ui::Image::imageWithColor(ui::Color::redColor(), {30, 20}));
        return v;
    };
    auto first = point("first", 31.2310, 121.4740);
    map->addAnnotation(first);
    ui::test::settle();
    auto view = map->viewForAnnotation(first.get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->bounds().size, (ui::Size{30, 20})); // the image's size
    map->removeAnnotation(first);
    auto second = point("second", 31.2300, 121.4730);
    map->addAnnotation(second);
    ui::test::settle();
    // The same object comes back: removing the first annotation made its view available under the
    // identifier, and the second one took it.
    EXPECT_EQ(map->viewForAnnotation(second.get()), view);
    // The only view with this identifier is in use again, so there is nothing left to hand out.
    EXPECT_EQ(map->dequeueReusableAnnotationViewWithIdentifier("MyAnnotation"), nullptr);
}

TEST_F(MapViewTest, ATapSelectsAPinAndItsCalloutCarriesTheRightAccessory) {
    int pressed = 0;
    heard->make = [&](MapView&, const std::shared_ptr<Annotation>& a) {
        auto v = std::make_shared<PinAnnotationView>(a, "p");
        auto button = ui::Button::buttonWithType(ui::ButtonType::DetailDisclosure);
        button->addAction(
            "pressed:", [&](ui::Control&, const ui::Event*) { ++pressed; }, ui::controlEvent::kTouchUpInside);
        v->setRightCalloutAccessoryView(button);
        return v;
    };
    // The delegate allows the callout only when it hears the selection.
    heard->onSelect = [](AnnotationView& v) { v.setCanShowCallout(true); };
    auto hotel = point("hotel", 31.2304, 121.4737);
    // This pin falls about 24 points left of the hotel and 43 below it: 0.0037 / 0.05 * 320 and
    // 0.0054 / 0.05 * 400. Both are in the region, so both get views.
    auto other = point("other", 31.2250, 121.4700);
    map->addAnnotations({hotel, other});
    ui::test::settle();
    heard->take();
    auto view = map->viewForAnnotation(hotel.get());
    ASSERT_TRUE(ui::test::tap(*view));
    EXPECT_EQ(heard->take(), std::vector<std::string>{"selected hotel"});
    EXPECT_TRUE(view->isSelected());
    ASSERT_NE(map->calloutView(), nullptr);
    const std::string shown = ui::test::dump(*map->calloutView());
    EXPECT_NE(shown.find("hotel road"), std::string::npos) << shown;
    // The button is reached through the pin's view but pressed where the open callout shows it, so
    // the callout has to be open first.
    ASSERT_TRUE(ui::test::tap(*view->rightCalloutAccessoryView()));
    EXPECT_EQ(pressed, 1);

    // One at a time: selecting the other closes the first callout.
    map->selectAnnotation(other, false);
    EXPECT_FALSE(view->isSelected());
    EXPECT_EQ(map->selectedAnnotations(), std::vector<std::shared_ptr<Annotation>>{other});
    // Removing the selected annotation must also close its callout and clear the selection, or the
    // map would go on pointing at something it no longer holds.
    map->removeAnnotation(other);
    EXPECT_EQ(map->calloutView(), nullptr);
    EXPECT_TRUE(map->selectedAnnotations().empty());
}

TEST_F(MapViewTest, AViewSelectedBeforeItIsShownOpensItsCallout) {
    // The view is marked selected inside the factory, before the map has added it. The map has to
    // pick up that state when it places the view, since no tap or selectAnnotation call follows.
    heard->make = [](MapView&, const std::shared_ptr<Annotation>& a) {
        auto v = std::make_shared<PinAnnotationView>(a, "Annotationpin");
        v->setCanShowCallout(true);
        v->setSelected(true, true);
        return v;
    };
    auto hotel = point("hotel", 31.2304, 121.4737);
    map->addAnnotation(hotel);
    ui::test::settle();
    EXPECT_EQ(map->selectedAnnotations(), std::vector<std::shared_ptr<Annotation>>{hotel});
    EXPECT_NE(map->calloutView(), nullptr);
}

TEST_F(MapViewTest, TheUserLocationFollowsTheSimulatorAndCountsOnlyWithAFix) {
    auto& simulator = location::LocationSimulator::shared();
    // The recorder prints titles, so without this one the lines would read "view for ?".
    map->userLocation()->setTitle(std::string("当前位置"));
    // Showing the user location is not enough: until there is a position, it is neither listed
    // among the annotations nor visible.
    map->setShowsUserLocation(true);
    ui::test::settle();
    EXPECT_FALSE(map->userLocation()->location().has_value());
    EXPECT_TRUE(map->annotations().empty());
    EXPECT_FALSE(map->isUserLocationVisible());

    simulator.setPosition({31.2310, 121.4740});
    ui::test::settle();
    // The position is told first, and only then is a view asked for and added, as for other
    // annotations.
    EXPECT_EQ(heard->take(),
              (std::vector<std::string>{"user at 31.2310,121.4740", "view for 当前位置", "added 当前位置"}));
    EXPECT_TRUE(map->isUserLocationVisible());
    ASSERT_EQ(map->annotations().size(), 1u);
    EXPECT_EQ(map->annotations().front(), map->userLocation());
    EXPECT_EQ(map->viewForAnnotation(map->userLocation().get())->reuseIdentifier(),
              MapView::kUserLocationIdentifier);

    // The new position is still inside the region, so the existing view stays and the delegate
    // hears the update alone, with no second "view for" or "added" line.
    simulator.setPosition({31.2400, 121.4800});
    ui::test::settle();
    EXPECT_EQ(heard->take(), std::vector<std::string>{"user at 31.2400,121.4800"});
    EXPECT_NEAR(map->userLocation()->coordinate().latitude, 31.24, 1e-9);

    // Switching the services off after a good position must reach the delegate as the denied
    // error.
    simulator.setServicesEnabled(false);
    ui::test::settle();
    EXPECT_EQ(heard->take(),
              std::vector<std::string>{"user not found " + std::to_string(location::error::kDenied)});

    // Hiding the user location takes away both the annotation and its view, though neither was
    // removed by hand.
    map->setShowsUserLocation(false);
    ui::test::settle();
    EXPECT_TRUE(map->annotations().empty());
    EXPECT_TRUE(map->annotationViews().empty());
}

TEST_F(MapViewTest, ALoadingFailureAndALongPressReachTheirOwners) {
    // The failure is told during the call, so the line is there without settling.
    map->failLoadingMap(MapView::loadingError());
    EXPECT_EQ(heard->take(), std::vector<std::string>{"failed loading 3"});

    std::vector<Coordinate> pressed;
    auto press = std::make_shared<ui::LongPressGestureRecognizer>();
    press->setMinimumPressDuration(1.0);
    press->addAction("pressMapView:", [&](ui::GestureRecognizer& r) {
        // The action can run for more than one state of the same press; taking only Began gives
        // one coordinate for one press.
        if (r.state() == ui::GestureRecognizerState::Began)
            pressed.push_back(map->convertPointToCoordinateFromView(r.locationInView(map.get()), map.get()));
    });
    map->addGestureRecognizer(press);
    // The map sits at the window's origin, so (0, 0) is its north-west corner: 31.2304 + 0.025 =
    // 31.2554 and 121.4737 - 0.025 = 121.4487.
    ASSERT_TRUE(ui::test::longPressAt({0, 0}));
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_NEAR(pressed[0].latitude, kCentre.latitude + 0.025, 1e-9);
    EXPECT_NEAR(pressed[0].longitude, kCentre.longitude - 0.025, 1e-9);
}

TEST_F(MapViewTest, AGoneDelegateIsNeverCalled) {
    map->addAnnotation(point("late", 31.2310, 121.4740));
    // The smaller span reaches 0.01 to either side of the centre, which still holds the
    // annotation, 0.0006 north and 0.0003 east of it.
    map->setRegion({kCentre, {0.02, 0.02}});
    location::LocationSimulator::shared().setPosition(kCentre);
    map->setShowsUserLocation(true);
    heard.reset(); // the owner goes while the pass and the fix are pending
    ui::test::settle();
    // The pending pass has already run without a delegate; this covers the callback that is made
    // directly.
    map->failLoadingMap(MapView::loadingError());
    // One view is for the added annotation and one for the user location, both made by the map
    // with nobody to ask.
    EXPECT_EQ(map->annotationViews().size(), 2u); // default views all the same
}

TEST(MapsAppTest, HandOffsAreRecordedWithTheAnswerSet) {
    auto& app = MapsApp::shared();
    // This test does not use the fixture, so it has to clear the shared objects itself, here and
    // at its end.
    app.reset();
    location::LocationSimulator::shared().reset();
    // The item for the current location takes its coordinate from the simulator, so a position is
    // set before the hand-off.
    location::LocationSimulator::shared().setPosition({31.23, 121.47});
    MapsLaunchOptions options;
    options.directionsMode = MapsLaunchOptions::kDirectionsModeDriving;
    options.showsTraffic = true;
    EXPECT_TRUE(app.openMapsWithItems(
        {MapItem::mapItemForCurrentLocation(), MapItem::forPlacemark({31.2, 121.4}, std::string("酒店"))},
        options));
    // From here on the maps app refuses. The call returns false, but the attempt is still
    // recorded, which makes two hand-offs.
    app.setAnswer(false);
    EXPECT_FALSE(app.openMapsWithItems({MapItem::forPlacemark({1, 2})}, {}));
    const auto handOffs = app.handOffs();
    ASSERT_EQ(handOffs.size(), 2u);
    EXPECT_EQ(MapsApp::describe(handOffs[0]),
              "from current location (31.230000,121.470000) to 酒店 (31.200000,121.400000) mode=driving "
              "traffic=yes opened");
    // A single item is described as "from" with no "to", an item without a name as "(unnamed)",
    // and default options leave the mode out and give traffic=no.
    EXPECT_EQ(MapsApp::describe(handOffs[1]), "from (unnamed) (1.000000,2.000000) traffic=no refused");
    app.reset();
    location::LocationSimulator::shared().reset();
    EXPECT_TRUE(app.handOffs().empty());
}

} // namespace
} // namespace map
