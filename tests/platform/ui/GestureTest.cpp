/*
 * Checks how gesture recognizers share touches with views, controls and delegates, and how they
 * report to their targets. Taps go through the window as simulated touches, while pans, swipes and
 * long presses are driven directly on the recognizer. A watcher collects the states it is told of,
 * and a view with a log shows whether its touches ended or were cancelled. The lists keep growing
 * through a test, so later expectations build on the earlier taps unless the log is cleared.
 */
#include "platform/ui/KitTest.h"

#include "ui/Button.h"
#include "ui/LongPressGestureRecognizer.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/SwipeGestureRecognizer.h"
#include "ui/TapGestureRecognizer.h"
#include "uitest/Touches.h"

using namespace ui;

namespace {

using GestureTest = KitTest;

// Records the gesture callbacks and the touches a view gets.
class Watcher {
public:
    // States are stored as numbers; in the expected lists 1 is Began, 2 Changed, 3 Ended and 4
    // Cancelled.
    void handle(GestureRecognizer& r) { events.push_back(static_cast<int>(r.state())); }
    // Asks without a view and so records the plain finger movement, with no view's transform
    // applied.
    void pan(PanGestureRecognizer& r) { translations.push_back(r.translationInView(nullptr)); }
    std::vector<int> events;
    std::vector<Point> translations;
};

// None of the overrides calls the base class, so the touches stop here and do not go on up the
// responder chain.
class TouchView : public View {
public:
    using View::View;
    void touchesBegan(const TouchSet&, const Event&) override { log.push_back("began"); }
    void touchesEnded(const TouchSet&, const Event&) override { log.push_back("ended"); }
    void touchesCancelled(const TouchSet&, const Event&) override { log.push_back("cancelled"); }
    std::vector<std::string> log;
};

// Answers both delegate questions from flags that a test flips between taps. Both start as true,
// so an untouched refuser allows everything.
class Refuser : public GestureRecognizerShouldBegin, public GestureRecognizerShouldReceiveTouch {
public:
    bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return allowBegin; }
    bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch&) override { return allowTouch; }
    bool allowBegin{true};
    bool allowTouch{true};
};

TEST_F(GestureTest, ATapRecognizerTakesTheTapAndCancelsTheViewsTouches) {
    auto view = std::make_shared<TouchView>(Rect{0, 0, 320, 200});
    auto tap = std::make_shared<TapGestureRecognizer>();
    auto watcher = std::make_shared<Watcher>();
    tap->addTarget(watcher, &Watcher::handle, "closeMaskView:");
    view->addGestureRecognizer(tap);
    window->addSubview(view);

    EXPECT_TRUE(test::tapAt({10, 10}));
    // A tap reports just once, with Ended; there is no Began before it.
    EXPECT_EQ(watcher->events, (std::vector<int>{static_cast<int>(GestureRecognizerState::Ended)}));
    // The view gets the touch first and loses it when the tap is recognized, so it sees
    // "cancelled" in place of "ended".
    EXPECT_EQ(view->log, (std::vector<std::string>{"began", "cancelled"}));
    EXPECT_EQ(tap->state(), GestureRecognizerState::Possible) << "ready for the next tap";

    view->log.clear();
    // From here the recognizer still reports the tap, but the view keeps its touches to the end.
    tap->setCancelsTouchesInView(false);
    test::tapAt({10, 10});
    EXPECT_EQ(view->log, (std::vector<std::string>{"began", "ended"}));

    tap->setNumberOfTapsRequired(2);
    test::tapAt({10, 10});
    // The two events are those of the first two taps; the single tap just made added none.
    EXPECT_EQ(watcher->events.size(), 2u) << "a single tap is not a double tap";
    test::tapAt({10, 10}, 2);
    EXPECT_EQ(watcher->events.size(), 3u);
}

// The recognizer sits on the button's superview, so a tap on the button could concern both; the
// button's action has to win.
TEST_F(GestureTest, AButtonKeepsItsTapFromARecognizerAboveIt) {
    auto mask = View::create({0, 0, 320, 480});
    auto tap = std::make_shared<TapGestureRecognizer>();
    auto watcher = std::make_shared<Watcher>();
    tap->addTarget(watcher, &Watcher::handle, "closeMaskView:");
    mask->addGestureRecognizer(tap);
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setFrame({10, 10, 100, 40});
    int taps = 0;
    button->addAction(
        "done:", [&](Control&, const Event*) { ++taps; }, controlEvent::kTouchUpInside);
    mask->addSubview(button);
    window->addSubview(mask);

    EXPECT_TRUE(test::tap(*button));
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(watcher->events.empty());
    // Lies outside the button, which ends at (110, 50), so here the mask's recognizer does get the
    // tap.
    EXPECT_TRUE(test::tapAt({200, 200}));
    EXPECT_EQ(watcher->events.size(), 1u);
}

TEST_F(GestureTest, TheDelegateMayRefuseTheBeginningOrTheTouch) {
    auto view = std::make_shared<TouchView>(Rect{0, 0, 320, 200});
    auto tap = std::make_shared<TapGestureRecognizer>();
    auto watcher = std::make_shared<Watcher>();
    auto refuser = std::make_shared<Refuser>();
    tap->addTarget(watcher, &Watcher::handle, "didTap:");
    tap->setDelegate(refuser);
    view->addGestureRecognizer(tap);
    window->addSubview(view);

    refuser->allowBegin = false;
    test::tapAt({10, 10});
    EXPECT_TRUE(watcher->events.empty());
    // The refusal comes before recognition, so the view's touch runs its normal course.
    EXPECT_EQ(view->log, (std::vector<std::string>{"began", "ended"})) << "a refused tap cancels nothing";
    refuser->allowBegin = true;
    // Now the recognizer is never offered the touch, a different path from refusing to begin.
    refuser->allowTouch = false;
    test::tapAt({10, 10});
    EXPECT_TRUE(watcher->events.empty());
    refuser->allowTouch = true;
    test::tapAt({10, 10});
    EXPECT_EQ(watcher->events.size(), 1u);

    // A delegate that is gone asks nothing.
    refuser->allowBegin = false;
    // Drops the last owning pointer. The recognizer does not keep its delegate alive, so the
    // refusal set just before no longer counts and the tap goes through.
    refuser.reset();
    test::tapAt({10, 10});
    EXPECT_EQ(watcher->events.size(), 2u);
}

TEST_F(GestureTest, FiringAPanGivesStatesAndTranslationsInAnyView) {
    auto content = View::create({0, 0, 320, 480});
    auto pan = std::make_shared<PanGestureRecognizer>();
    auto watcher = std::make_shared<Watcher>();
    pan->addTarget(watcher, &Watcher::handle, "handelPan:");
    pan->addTarget(watcher, &Watcher::pan, "track:");
    content->addGestureRecognizer(pan);
    window->addSubview(content);

    // Two steps give Began at zero, Changed at half the way (60, 2.5), Changed at the full way,
    // then Ended with the same translation once more.
    EXPECT_TRUE(test::pan(*pan, {120, 5}, 2));
    EXPECT_EQ(watcher->events, (std::vector<int>{1, 2, 2, 3}));
    EXPECT_EQ(watcher->translations, (std::vector<Point>{{0, 0}, {60, 2.5}, {120, 5}, {120, 5}}));

    // In a view scaled by 2, the same finger movement is half as far.
    auto scaled = View::create({0, 0, 100, 100});
    scaled->setTransform(AffineTransform::makeScale(2, 2));
    window->addSubview(scaled);
    test::fire(*pan, GestureRecognizerState::Began, {0, 0});
    test::fire(*pan, GestureRecognizerState::Changed, {35, -10});
    // The scale divides the movement: 35 / 2 = 17.5 and -10 / 2 = -5. The unscaled view below
    // reads the full distance from the same gesture.
    EXPECT_EQ(pan->translationInView(scaled.get()), (Point{17.5, -5}));
    EXPECT_EQ(pan->translationInView(content.get()), (Point{35, -10}));
    test::fire(*pan, GestureRecognizerState::Cancelled, {35, -10});
    EXPECT_EQ(watcher->events.back(), static_cast<int>(GestureRecognizerState::Cancelled));
    // After a cancel the recognizer returns to Possible, as it does after a completed gesture.
    EXPECT_EQ(pan->state(), GestureRecognizerState::Possible);
}

TEST_F(GestureTest, DisabledRemovedOrViewlessRecognizersStayQuiet) {
    auto view = View::create({0, 0, 320, 480});
    auto swipe = std::make_shared<SwipeGestureRecognizer>();
    swipe->setDirection(swipeDirection::kDown);
    auto press = std::make_shared<LongPressGestureRecognizer>();
    auto watcher = std::make_shared<Watcher>();
    swipe->addTarget(watcher, &Watcher::handle, "swipeHandler:");
    press->addTarget(watcher, &Watcher::handle, "longPress:");

    // The false result means that the recognizer could not take the state; no event is recorded,
    // as the list further down shows.
    EXPECT_FALSE(test::fire(*swipe, GestureRecognizerState::Ended)) << "not on a view";
    view->addGestureRecognizer(swipe);
    view->addGestureRecognizer(press);
    window->addSubview(view);
    EXPECT_EQ(swipe->direction(), swipeDirection::kDown);
    EXPECT_EQ(press->minimumPressDuration(), 0.5);
    EXPECT_TRUE(test::fire(*swipe, GestureRecognizerState::Ended));
    EXPECT_TRUE(test::fire(*press, GestureRecognizerState::Began));

    // Turning a recognizer off in the middle cancels the gesture.
    press->setEnabled(false);
    // In order: the swipe ended (3), the press began (1), and disabling the press cancelled it
    // (4).
    EXPECT_EQ(watcher->events, (std::vector<int>{3, 1, 4}));
    EXPECT_FALSE(test::fire(*press, GestureRecognizerState::Began));

    view->removeGestureRecognizer(swipe.get());
    // Removal clears the link on both sides: the recognizer has no view, and the view's list
    // shrinks from 2 to 1.
    EXPECT_EQ(swipe->view(), nullptr);
    EXPECT_EQ(view->gestureRecognizers().size(), 1u);
    EXPECT_FALSE(test::fire(*swipe, GestureRecognizerState::Ended));

    swipe->removeTarget(watcher.get());
    EXPECT_TRUE(swipe->actionNames().empty());
    watcher.reset(); // a gone target is skipped
    press->setEnabled(true);
    // Still true with no live target left: the result tells that the recognizer took the state,
    // not that someone was called.
    EXPECT_TRUE(test::fire(*press, GestureRecognizerState::Began));
}

} // namespace
