/*
 * Runs view and layer animations against a clock that moves only when a test advances it. An
 * animated change is applied to the view at once and noted in a record in a static log, so tests
 * can read the final state and the record before any time has passed. Completions and did-stop
 * callbacks wait for the clock or, when the duration is zero, for the next turn of the loop. The
 * log and the pending count belong to the whole class, so indexes into the log count from the
 * first animation committed in the test.
 */
#include "platform/ui/KitTest.h"

#include "ui/ViewAnimation.h"
#include "uitest/Environment.h"

using namespace ui;

namespace {

using AnimationTest = KitTest;

TEST_F(AnimationTest, ChangesApplyAtOnceAndTheCompletionWaitsForTheClockToPassTheEnd) {
    auto content = View::create({0, 0, 320, 480});
    window->addSubview(content);
    int completions = 0;
    bool finishedFlag = false;
    ViewAnimation::animate(
        0.3, 0.2, animationOptions::kCurveEaseIn,
        [&] {
            content->setFrame({200, 0, 320, 480});
        },
        [&](bool finished) {
            ++completions;
            finishedFlag = finished;
        });

    EXPECT_EQ(content->frame().x(), 200) << "the final state is there at once";
    ASSERT_EQ(ViewAnimation::log().size(), 1u);
    const AnimationRecord& record = ViewAnimation::log()[0];
    EXPECT_EQ(record.duration, 0.3);
    EXPECT_EQ(record.delay, 0.2);
    EXPECT_EQ(record.curve, AnimationCurve::EaseIn);
    EXPECT_TRUE(record.changed(content.get(), "frame"));
    EXPECT_FALSE(record.changed(content.get(), "alpha"));

    // Settling runs what is due now without moving the clock, so an animation with time left must
    // stay pending.
    test::settle();
    EXPECT_EQ(completions, 0) << "not before the clock moves";
    // The end lies at 0.2 + 0.3 = 0.5 s. The clock goes to 0.49 and then to 0.51, clear of the end
    // on both sides, so rounding of the sum cannot decide the result.
    test::advance(0.49);
    EXPECT_EQ(completions, 0) << "0.49 s is before delay + duration";
    EXPECT_FALSE(ViewAnimation::log()[0].completed);
    EXPECT_EQ(ViewAnimation::pendingCount(), 1u);
    test::advance(0.02);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(finishedFlag);
    EXPECT_TRUE(ViewAnimation::log()[0].completed);
    EXPECT_EQ(ViewAnimation::pendingCount(), 0u);
    test::advance(10);
    EXPECT_EQ(completions, 1) << "once only";
}

TEST_F(AnimationTest, AZeroDurationCompletesOnTheNextTurnNotInline) {
    int completions = 0;
    // Even with no time to wait, the completion is queued, so code after the call runs before it.
    ViewAnimation::animate(
        0, [] {}, [&](bool) { ++completions; });
    EXPECT_EQ(completions, 0);
    test::settle();
    EXPECT_EQ(completions, 1);
}

// Keeps one entry per stop callback. The suffix is added only when the flag is true, so an
// animation that was cut short would leave the bare name.
class Splash {
public:
    void done(const std::string& name, bool finished) {
        stops.push_back(name + (finished ? " finished" : ""));
    }
    std::vector<std::string> stops;
};

TEST_F(AnimationTest, BeginCommitRecordsNameTransitionAndCallsALiveDelegate) {
    auto splash = View::create({0, 0, 320, 480});
    window->addSubview(splash);
    auto delegate = std::make_shared<Splash>();

    // The settings and view changes between begin and commit all go into one record, which is
    // complete only after the commit.
    ViewAnimation::beginAnimations("startup");
    ViewAnimation::setAnimationDuration(1.0);
    ViewAnimation::setAnimationTransition(AnimationTransition::None, *window, true);
    // The callback holds the delegate weakly. A shared pointer captured here would let the stored
    // callback keep its own delegate alive.
    ViewAnimation::setAnimationDidStop(
        delegate, [weak = std::weak_ptr<Splash>(delegate)](const std::string& name, bool finished) {
            if (auto d = weak.lock()) {
                d->done(name, finished);
            }
        });
    splash->setAlpha(0);
    ViewAnimation::commitAnimations();

    EXPECT_EQ(splash->alpha(), 0);
    const AnimationRecord& r = ViewAnimation::log().back();
    EXPECT_EQ(r.name, "startup");
    EXPECT_EQ(r.duration, 1.0);
    EXPECT_EQ(r.transitionView.lock(), window);
    EXPECT_TRUE(r.transitionCache);
    // Neither delay nor curve was set in this block, so "delay 0 easeInOut" shows the defaults.
    EXPECT_EQ(r.description(), "startup 1s delay 0 easeInOut none on UIWindow: UIView.alpha");

    // The delay is 0, so the clock lands exactly on the end, and reaching it is enough to fire the
    // callback.
    test::advance(1.0);
    EXPECT_EQ(delegate->stops, (std::vector<std::string>{"startup finished"}));

    // A delegate that is gone by the end is not called.
    int calls = 0;
    auto gone = std::make_shared<Splash>();
    ViewAnimation::beginAnimations("moveBarsOutOfScreen");
    ViewAnimation::setAnimationDuration(0.5);
    // This lambda does no liveness check of its own, so the count can stay 0 only if the animation
    // code itself checks the delegate it was given.
    ViewAnimation::setAnimationDidStop(gone, [&](const std::string&, bool) { ++calls; });
    ViewAnimation::commitAnimations();
    gone.reset();
    test::advance(1);
    EXPECT_EQ(calls, 0);
}

TEST_F(AnimationTest, TransitionsAndNestedAnimationsKeepTheirOwnRecords) {
    auto container = View::create({0, 49, 320, 431});
    auto list = View::create({0, 0, 320, 431});
    auto map = View::create({0, 0, 320, 431});
    container->addSubview(map);
    container->addSubview(list);
    window->addSubview(container);

    // The inner block opens and closes while the outer one is still collecting. Its record is
    // therefore logged first, and the alpha change is credited to it alone.
    ViewAnimation::transition(
        *container, 1.0, animationOptions::kTransitionFlipFromLeft | animationOptions::kCurveEaseInOut, [&] {
            container->exchangeSubviewAtIndex(0, 1);
            ViewAnimation::animate(0.3, [&] { list->setAlpha(0.5); });
        });
    ASSERT_EQ(ViewAnimation::log().size(), 2u);
    EXPECT_EQ(ViewAnimation::log()[0].duration, 0.3) << "the inner one commits first";
    EXPECT_TRUE(ViewAnimation::log()[0].changed(list.get(), "alpha"));
    EXPECT_EQ(ViewAnimation::log()[1].transition, AnimationTransition::FlipFromLeft);
    EXPECT_EQ(ViewAnimation::log()[1].transitionView.lock(), container);
    EXPECT_FALSE(ViewAnimation::log()[1].changed(list.get()));
    // The map was added first and the list second, so swapping indexes 0 and 1 brings the list to
    // the front of the array.
    EXPECT_EQ(container->subviews().front(), list);
}

TEST_F(AnimationTest, WithAnimationsOffTheRecordSaysZeroAndTheCompletionStillRuns) {
    ViewAnimation::setAnimationsEnabled(false);
    int completions = 0;
    // The requested 0.3 s is recorded as 0, and the completion then follows the zero-duration
    // path: not inline, but on the next turn.
    ViewAnimation::animate(
        0.3, [] {}, [&](bool) { ++completions; });
    EXPECT_EQ(ViewAnimation::log().back().duration, 0);
    EXPECT_EQ(completions, 0);
    test::settle();
    EXPECT_EQ(completions, 1);
}

TEST_F(AnimationTest, LayerAnimationsAreStoredUnderTheirKeys) {
    auto label = View::create({116, 208, 87, 64});
    LayerAnimation rock;
    rock.keyPath = "transform.rotation.z";
    rock.fromValue = -0.0981748;
    rock.toValue = 0.0981748;
    rock.duration = 0.1;
    rock.autoreverses = true;
    rock.repeatCount = 4;
    label->layer().addAnimation(rock, "摇摇定位中");
    ASSERT_NE(label->layer().animationForKey("摇摇定位中"), nullptr);
    EXPECT_EQ(label->layer().animationForKey("摇摇定位中")->description(),
              "transform.rotation.z from -0.0981748 to 0.0981748 over 0.1s autoreverses repeat 4");
    rock.duration = 0.2;
    label->layer().addAnimation(rock, "摇摇定位中"); // the same key replaces
    // One key after two adds shows that the second animation took the place of the first and did
    // not join it.
    EXPECT_EQ(label->layer().animationKeys().size(), 1u);
    EXPECT_EQ(label->layer().animationForKey("摇摇定位中")->duration, 0.2);
    label->layer().removeAllAnimations();
    EXPECT_EQ(label->layer().animationForKey("摇摇定位中"), nullptr);
}

} // namespace
