/*
 * Drives the toggle switch through its setters, real taps and hand-fed pan events, then checks its
 * frames, reports and logged animations. A state change is reported over two separate channels,
 * the handler given at creation and the value-changed control event, and the fixture counts both
 * so that a missing or doubled report shows. Views hold their final values as soon as a change is
 * made, so geometry is read at once and timing is checked through the animation log. Tests that
 * inspect logged animations by absence or by first match clear the log after the switch is set up.
 */
#include "support/WidgetTest.h"

#include "shell/ToggleSwitch.h"
#include "ui/ImageView.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/ViewAnimation.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

#include <algorithm>

namespace lirvo::testing {
namespace {

using ui::controlEvent::kValueChanged;

class ToggleSwitchTest : public support::WidgetTest {
protected:
    // A switch at (100, 100), 51 x 31 once constrained, counting what it reports.
    std::shared_ptr<ToggleSwitch> addSwitch() {
        // The width of 100 asked for is reduced to 51 by the frame constraint, and the window
        // coordinates used in the drag test rest on that size.
        auto toggle = ToggleSwitch::create({100, 100, 100, 31}, [this](bool on) { handled.push_back(on); });
        toggle->addAction(
            "switchChanged:", [this](ui::Control&, const ui::Event*) { ++valueChanges; }, kValueChanged);
        window->addSubview(toggle);
        ui::test::settle();
        return toggle;
    }

    // Gives the first record with this exact duration that changed the property of that view, or
    // null if there is none. The pointer leads into the log itself, so it should be used before
    // the log is cleared or grows.
    static const ui::AnimationRecord* findAnimation(double seconds, const ui::View& view,
                                                    std::string_view property) {
        for (const auto& record : ui::ViewAnimation::log()) {
            if (record.duration == seconds && record.changed(&view, property)) {
                return &record;
            }
        }
        return nullptr;
    }

    std::vector<bool> handled;
    int valueChanges{0};
};

TEST_F(ToggleSwitchTest, TheFrameKeepsTheSwitchProportionsUnlessTold) {
    // The width follows from the height at 51 to 31, so a height of 62 gives 102 whatever width
    // was asked for. The thumb is the height less a point on each side, 31 - 2 = 29, and the
    // track's corner radius is half the height, 15.5.
    auto toggle = ToggleSwitch::create({10, 20, 100, 31});
    EXPECT_EQ(toggle->frame(), (ui::Rect{10, 20, 51, 31}));
    EXPECT_EQ(toggle->track().frame(), (ui::Rect{0, 0, 51, 31}));
    EXPECT_EQ(toggle->thumb().frame(), (ui::Rect{1, 1, 29, 29}));
    EXPECT_EQ(toggle->track().layer().cornerRadius(), 15.5);
    EXPECT_EQ(toggle->track().contrastView().frame(), (ui::Rect{1, 1, 49, 29})) << "a 1-point rim";

    toggle->setFrame({10, 20, 100, 62});
    EXPECT_EQ(toggle->frame().size, (ui::Size{102, 62}));
    // The constraint has to be off before the frame is set, since it is applied as the frame is
    // taken.
    toggle->setShouldConstrainFrame(false);
    toggle->setFrame({10, 20, 100, 31});
    EXPECT_EQ(toggle->frame(), (ui::Rect{10, 20, 100, 31}));
}

TEST_F(ToggleSwitchTest, SettingTheStateItHasTellsNobody) {
    auto toggle = addSwitch();
    // Clearing here leaves nothing from the set-up in the log, so an empty log later on means that
    // setOn itself animated nothing.
    ui::ViewAnimation::clearLog();
    toggle->setOn(false);
    EXPECT_TRUE(handled.empty());
    EXPECT_EQ(valueChanges, 0);

    // The repeated call must be dropped before it reaches either channel; otherwise two entries
    // and a count of 2 would appear.
    toggle->setOn(true);
    toggle->setOn(true);
    EXPECT_EQ(handled, std::vector<bool>{true});
    EXPECT_EQ(valueChanges, 1);
    EXPECT_TRUE(ui::ViewAnimation::log().empty()) << "setOn: is not animated";
    // At the right end the thumb keeps its 1-point margin: 51 - 29 - 1 = 21.
    EXPECT_EQ(toggle->thumb().frame(), (ui::Rect{21, 1, 29, 29})) << "at the right end";
    EXPECT_EQ(toggle->track().onView().alpha(), 1);
    // The off-state fill is shrunk to almost nothing instead of to zero, which keeps the transform
    // invertible. Turning the switch off has to bring back the identity, not a further scaling.
    EXPECT_EQ(toggle->track().contrastView().transform(), ui::AffineTransform::makeScale(0.0001, 0.0001));

    // Animating changes only how the switch gets there: the reports and the end values read here
    // are the same as for a plain call.
    toggle->setOn(false, true);
    EXPECT_EQ(handled, (std::vector<bool>{true, false}));
    EXPECT_EQ(toggle->thumb().frame().x(), 1);
    EXPECT_EQ(toggle->track().onView().alpha(), 0);
    EXPECT_TRUE(toggle->track().contrastView().transform().isIdentity());
}

TEST_F(ToggleSwitchTest, ATapTurnsAnOffSwitchOnWithTheThumbAndTrackAnimations) {
    auto toggle = addSwitch();
    ui::ViewAnimation::clearLog();
    ASSERT_TRUE(ui::test::tap(*toggle));
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(handled, std::vector<bool>{true});
    EXPECT_EQ(valueChanges, 1);

    // Thumb and track move in separate animations of different length, so the duration and the
    // view together pick out the right record.
    const auto* thumb = findAnimation(0.3, toggle->thumb(), "frame");
    ASSERT_NE(thumb, nullptr) << "the thumb slides over 0.3 s";
    const auto* fill = findAnimation(0.25, toggle->track().onView(), "alpha");
    ASSERT_NE(fill, nullptr) << "the green fill appears over 0.25 s";
    EXPECT_EQ(fill->curve, ui::AnimationCurve::EaseOut);
    EXPECT_TRUE(fill->changed(&toggle->track().contrastView(), "transform"));
    EXPECT_EQ(toggle->thumb().frame(), (ui::Rect{21, 1, 29, 29}));

    // The slides end by the clock.
    EXPECT_EQ(ui::ViewAnimation::pendingCount(), 2u);
    ui::test::advance(0.3);
    EXPECT_EQ(ui::ViewAnimation::pendingCount(), 0u);
}

TEST_F(ToggleSwitchTest, DraggingPastTheThumbsEdgeTogglesDuringTheDrag) {
    auto toggle = addSwitch();
    auto& pan = toggle->panGesture();
    // This is (100 + 51 / 2, 100 + 31 / 2). In the switch's own coordinates it is x = 25.5, on the
    // resting thumb that spans 1 to 30.
    const ui::Point start{125.5, 115.5}; // the switch's middle, on the thumb
    auto at = [&](double dx) { return ui::Point{start.x + dx, start.y}; };
    int dragsInside = 0;
    int dragsOutside = 0;
    toggle->addAction(
        "in:", [&](ui::Control&, const ui::Event*) { ++dragsInside; }, ui::controlEvent::kTouchDragInside);
    toggle->addAction(
        "out:", [&](ui::Control&, const ui::Event*) { ++dragsOutside; }, ui::controlEvent::kTouchDragOutside);

    ASSERT_TRUE(ui::test::fire(pan, ui::GestureRecognizerState::Began, {}, start));
    EXPECT_TRUE(toggle->thumb().isTracking());
    // 29 x 1.2 = 34.8, so the held thumb reaches from 1 to 35.8, or to 135.8 in the window. The
    // toggle points below depend on this widened edge and not on the resting one.
    EXPECT_NEAR(toggle->thumb().frame().width(), 34.8, 1e-9) << "held, the thumb widens by a fifth";
    EXPECT_EQ(toggle->thumb().frame().x(), 1) << "to the right while it rests at the left";

    // The finger stays on the widened thumb: nothing changes yet.
    ASSERT_TRUE(ui::test::fire(pan, ui::GestureRecognizerState::Changed, {9, 0}, at(9)));
    EXPECT_FALSE(toggle->isOn());
    // Past its right edge the switch turns on and the thumb jumps across, still wide.
    ASSERT_TRUE(ui::test::fire(pan, ui::GestureRecognizerState::Changed, {11, 0}, at(11)));
    EXPECT_TRUE(toggle->isOn());
    EXPECT_NEAR(toggle->thumb().frame().x(), 15.2, 1e-9);
    // Back left of the thumb it turns off again.
    ASSERT_TRUE(ui::test::fire(pan, ui::GestureRecognizerState::Changed, {-11, 0}, at(-11)));
    EXPECT_FALSE(toggle->isOn());
    // Outside the switch the drag is reported as outside.
    ASSERT_TRUE(ui::test::fire(pan, ui::GestureRecognizerState::Changed, {-40, 0}, at(-40)));
    EXPECT_EQ(dragsInside, 3);
    EXPECT_EQ(dragsOutside, 1);

    // Letting go ends the widening but does not toggle, so the two reports made during the drag
    // remain the total.
    ASSERT_TRUE(ui::test::fire(pan, ui::GestureRecognizerState::Ended, {-40, 0}, at(-40)));
    EXPECT_FALSE(toggle->thumb().isTracking());
    EXPECT_NEAR(toggle->thumb().frame().width(), 29, 1e-9);
    EXPECT_EQ(toggle->thumb().frame().x(), 1);
    EXPECT_EQ(handled, (std::vector<bool>{true, false}));
    EXPECT_EQ(valueChanges, 2);

    const auto tracking = std::count_if(
        ui::ViewAnimation::log().begin(), ui::ViewAnimation::log().end(), [](const ui::AnimationRecord& r) {
            return r.duration == 0.15 && r.delay == 0.1 && r.curve == ui::AnimationCurve::EaseOut;
        });
    EXPECT_EQ(tracking, 2) << "widening and narrowing, each 0.15 s after 0.1 s";
}

TEST_F(ToggleSwitchTest, WhileOnTheHeldThumbWidensToTheLeft) {
    auto toggle = addSwitch();
    toggle->setOn(true);
    // The thumb rests from 21 to 50 while on. Widening keeps its right edge at 50 and moves the
    // left one to 50 - 34.8 = 15.2; growing to the right would push it out of the track.
    ASSERT_TRUE(ui::test::fire(toggle->panGesture(), ui::GestureRecognizerState::Began));
    EXPECT_NEAR(toggle->thumb().frame().x(), 15.2, 1e-9) << "grown leftwards";
    EXPECT_NEAR(toggle->thumb().frame().maxX(), 50, 1e-9) << "against the track's end";
    // A press that ends without movement leaves the state as it was.
    ASSERT_TRUE(ui::test::fire(toggle->panGesture(), ui::GestureRecognizerState::Ended));
    EXPECT_TRUE(toggle->isOn());
    EXPECT_NEAR(toggle->thumb().frame().x(), 21, 1e-9);
    EXPECT_NEAR(toggle->thumb().frame().maxX(), 50, 1e-9);
}

TEST_F(ToggleSwitchTest, ALockedSwitchShowsOneLockAndStillToggles) {
    auto toggle = addSwitch();
    toggle->setLocked(true);
    // Locking again must not stack a second image, since unlocking is expected to leave none
    // behind.
    toggle->setLocked(true);
    auto locks = ui::test::findViewsWithTag(toggle->track(), ToggleSwitch::kLockTag);
    ASSERT_EQ(locks.size(), 1u);
    auto lock = std::dynamic_pointer_cast<ui::ImageView>(locks[0]);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->frame(), (ui::Rect{7, 8, 10, 13})) << "the image's own size";
    EXPECT_EQ(lock->image()->name(), "lock-icon.png");
    EXPECT_EQ(toggle->track().subviews().back(), lock) << "in front of the fills";

    // The lock is a picture only: touches still work, so a caller that wants to block changes has
    // to do so itself.
    ASSERT_TRUE(ui::test::tap(*toggle));
    EXPECT_TRUE(toggle->isOn());

    toggle->setLocked(false);
    EXPECT_TRUE(ui::test::findViewsWithTag(toggle->track(), ToggleSwitch::kLockTag).empty());
}

TEST_F(ToggleSwitchTest, AnArchiveKeepsTheStateAndImagesAndStartsTheRestOver) {
    auto toggle = addSwitch();
    // The state, tint, constraint, image and lock are all moved away from their defaults first, so
    // that reading back can tell a restored field from one that merely started over.
    toggle->setOn(true);
    toggle->setOnTintColor(ui::Color::blueColor());
    toggle->setShouldConstrainFrame(false);
    toggle->setOnImage(ui::Image::imageNamed("lock-icon.png"));
    toggle->setLocked(true);
    ValueCoder coder;
    toggle->encodeWithCoder(coder);

    const core::Value& archive = coder.values();
    // The lock is missing from the archive, and an image that was not set leaves no key at all.
    EXPECT_EQ(archive.keys(), (std::vector<std::string>{"frame", "on", "onColor", "tintColor",
                                                        "thumbTintColor", "onImage", "constrainFrame"}))
        << "no off image was set";
    EXPECT_EQ(archive["on"], core::Value(true));
    EXPECT_EQ(archive["onColor"], core::Value::array({0.0, 0.0, 1.0, 1.0}));
    EXPECT_EQ(archive["constrainFrame"], core::Value(false));

    // The on colour and the constraint are in the archive, yet they come back as defaults. The
    // archived values are therefore no proof of what a restored switch will look like, and a
    // caller has to set its colours again.
    auto back = ToggleSwitch::createWithCoder(ValueCoder(archive.mutableCopy()));
    EXPECT_TRUE(back->isOn());
    EXPECT_EQ(back->frame(), (ui::Rect{100, 100, 51, 31}));
    EXPECT_EQ(back->onImage()->name(), "lock-icon.png");
    EXPECT_EQ(back->offImage(), nullptr);
    EXPECT_EQ(back->onTintColor(), ui::Color::colorWithRGB255(83, 214, 105)) << "colours start over";
    EXPECT_TRUE(back->shouldConstrainFrame());
    EXPECT_FALSE(back->isLocked());
    EXPECT_EQ(back->track().onView().alpha(), 1) << "the track shows the state";
    EXPECT_EQ(back->thumb().frame(), (ui::Rect{21, 1, 29, 29})) << "and so does the thumb";

    // Damaged fields read as absent.
    auto damaged = ToggleSwitch::createWithCoder(
        ValueCoder(core::Value::dictionary({{"on", core::Value("yes")}, {"frame", core::Value("x")}})));
    EXPECT_FALSE(damaged->isOn());
    EXPECT_EQ(damaged->frame(), (ui::Rect{}));
}

TEST_F(ToggleSwitchTest, AHandlerWhoseOwnerIsGoneIsNotCalled) {
    auto owner = std::make_shared<int>(0);
    int calls = 0;
    // The owner is watched but not kept alive, so resetting the one shared pointer is enough to
    // silence the handler.
    auto toggle = ToggleSwitch::create({0, 0, 51, 31}, owner, [&](bool) { ++calls; });
    toggle->setOn(true);
    EXPECT_EQ(calls, 1);
    owner.reset();
    toggle->setOn(false);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(toggle->isOn()) << "the switch itself still works";
}

TEST_F(ToggleSwitchTest, TheThumbIsDrawnWhiteWithARimAndAShadow) {
    auto toggle = addSwitch();
    toggle->setThumbBorderColor(ui::Color::redColor());
    // The look is read after a fresh display pass, with the border colour set before it. The
    // corner radius of 14.5 is half the thumb's 29 points, which makes it a circle.
    toggle->setNeedsDisplay();
    ui::test::settle();
    const ui::Layer& look = toggle->thumb().layer();
    EXPECT_EQ(toggle->thumb().backgroundColor(), ui::Color::whiteColor());
    EXPECT_EQ(look.borderWidth(), 0.5);
    EXPECT_EQ(look.borderColor(), ui::Color::redColor());
    EXPECT_EQ(look.cornerRadius(), 14.5);
    EXPECT_EQ(look.shadowOffset(), (ui::Size{0, 3}));
    EXPECT_EQ(look.shadowOpacity(), 0.4);
    EXPECT_EQ(look.shadowRadius(), 0.8);
}

} // namespace
} // namespace lirvo::testing
