/*
 * Checks timers, delayed work, animations and layout against a clock that moves when the test
 * advances it. Work that falls due during an advance runs at its own due time, and callbacks note
 * that time or raise a counter for comparison afterwards. Times are taken relative to the start of
 * the test, so the absolute date does not matter except in the last test, which sets it on
 * purpose. Callbacks capture locals by reference, so repeating timers are invalidated before those
 * locals go away.
 */
#include "platform/ui/KitTest.h"

#include "core/Clock.h"
#include "core/Log.h"
#include "core/RunLoop.h"
#include "core/Timer.h"
#include "ui/MainLoop.h"
#include "ui/ViewAnimation.h"
#include "uitest/Environment.h"

#include <cmath>

using namespace ui;

namespace {

using DriverTimeTest = KitTest;

// Seconds since the test's start, to the microsecond.
double since(double start) {
    // Rounding removes floating-point residue, so that a sum such as 0.30000000000000004 becomes
    // 0.3 and can be compared exactly with a literal.
    return std::round((MainLoop::now() - start) * 1e6) / 1e6;
}

TEST_F(DriverTimeTest, ARepeatingTimerTicksOnceForEverySecondAdvanced) {
    const double start = MainLoop::now();
    std::vector<double> ticks;
    auto timer = core::Timer::scheduledRepeating(1.0, [&](core::Timer&) { ticks.push_back(since(start)); });
    test::advance(58);
    // Must be an ASSERT: the lines below read elements that would not exist in a shorter list.
    ASSERT_EQ(ticks.size(), 58u);
    EXPECT_EQ(ticks.front(), 1);
    // Index 29 holds the 30th tick, hence 30 seconds.
    EXPECT_EQ(ticks[29], 30);
    EXPECT_EQ(ticks.back(), 58) << "each tick at its own time";
    EXPECT_EQ(since(start), 58);
    timer->invalidate();
}

TEST_F(DriverTimeTest, ChainedAnimationsBothCompleteWithinOneAdvance) {
    const double start = MainLoop::now();
    auto view = View::create({0, 0, 10, 10});
    window->addSubview(view);
    std::vector<double> completions;
    ViewAnimation::animate(
        0.3, [&] { view->setAlpha(0.5); },
        [&](bool) {
            // The second animation starts inside this completion, at 0.3, so it ends at 0.3 + 0.3
            // = 0.6, still within the same advance.
            completions.push_back(since(start));
            ViewAnimation::animate(
                0.3, [&] { view->setAlpha(1); }, [&](bool) { completions.push_back(since(start)); });
        });
    test::advance(1.0);
    EXPECT_EQ(completions, (std::vector<double>{0.3, 0.6}));
    EXPECT_EQ(ViewAnimation::pendingCount(), 0u);
    // The clock goes on to the full second although the last work was done at 0.6.
    EXPECT_EQ(since(start), 1.0);
}

TEST_F(DriverTimeTest, TimedWorkRunsInDueOrderIncludingWorkScheduledOnTheWay) {
    const double start = MainLoop::now();
    std::vector<std::string> ran;
    auto note = [&](const std::string& what) { ran.push_back(what + "@" + formatNumber(since(start))); };
    MainLoop::performAfter(0.9, [&] { note("late"); });
    MainLoop::performAfter(0.2, [&] {
        note("first");
        // Its delay counts from the moment "first" runs: 0.2 + 0.5 = 0.7. It therefore comes
        // before "late" at 0.9, although it was scheduled after it.
        MainLoop::performAfter(0.5, [&] { note("scheduled by first"); });
    });
    auto timer = core::Timer::scheduledSingleShot(0.4, [&](core::Timer&) { note("timer"); });
    MainLoop::performAfter(1.5, [&] { note("after the interval"); });

    test::advance(1.0);
    EXPECT_EQ(ran,
              (std::vector<std::string>{"first@0.2", "timer@0.4", "scheduled by first@0.7", "late@0.9"}));
    // Brings the clock to exactly 1.5: work due at the very end of an advance still runs.
    test::advance(0.5);
    EXPECT_EQ(ran.back(), "after the interval@1.5");
}

TEST_F(DriverTimeTest, TheNextDueTimeAndFinishingAnimationsLeaveLaterTimersAlone) {
    // With nothing scheduled there is no due time at all, which is different from a due time of 0.
    EXPECT_EQ(test::secondsUntilNextDue(), std::nullopt);
    EXPECT_EQ(test::secondsUntilNextAnimationEnd(), std::nullopt);
    int busyHolds = 0;
    auto hold = core::Timer::scheduledSingleShot(3.0, [&](core::Timer&) { ++busyHolds; });
    int slides = 0;
    ViewAnimation::animate(
        0.3, [] {},
        [&](bool) {
            ++slides;
            ViewAnimation::animate(
                0.25, [] {}, [&](bool) { ++slides; });
        });
    // The nearest of the two pending items counts: the animation's end at 0.3, not the timer at
    // 3.0.
    EXPECT_NEAR(*test::secondsUntilNextDue(), 0.3, 1e-6);
    EXPECT_NEAR(*test::secondsUntilNextAnimationEnd(), 0.3, 1e-6);

    // Returns the seconds the clock was moved: 0.3 for the first slide and 0.25 for the one its
    // completion starts.
    double moved = test::finishAnimations();
    EXPECT_NEAR(moved, 0.55, 1e-6) << "through both slides, the second started by the first";
    EXPECT_EQ(slides, 2);
    EXPECT_EQ(busyHolds, 0) << "a timer due later is left for later";
    EXPECT_EQ(test::secondsUntilNextAnimationEnd(), std::nullopt);
    // The timer keeps its original date, so 3.0 - 0.55 = 2.45 seconds remain.
    EXPECT_NEAR(*test::secondsUntilNextDue(), 2.45, 1e-6);
    EXPECT_EQ(test::finishAnimations(), 0) << "nothing to finish";

    // An animation longer than the limit stops at the limit.
    ViewAnimation::animate(30, [] {}, {});
    // The clock goes from 0.55 to 3.55 and passes the timer's date at 3.0, while the 30-second
    // animation is still running.
    EXPECT_NEAR(test::finishAnimations(3), 3, 1e-6);
    EXPECT_EQ(busyHolds, 1) << "the 3 s timer came due on the way";
    hold->invalidate();
}

// A view whose layout marks it for layout again: the pass never settles.
class RestlessView : public View {
public:
    using View::View;
    void layoutSubviews() override {
        ++passes;
        setNeedsLayout();
    }
    // Counts the layout passes, so the test can tell that many were tried before the kit gave up.
    int passes{0};
};

TEST_F(DriverTimeTest, LayoutThatNeverSettlesIsReportedNotSilentlyCutOff) {
    auto restless = std::make_shared<RestlessView>(Rect{0, 0, 10, 10});
    window->addSubview(restless);
    core::Log::Capture log;
    EXPECT_TRUE(test::unsettledWork().empty());
    // Has to return even though the view asks for layout again in every pass; the failure is then
    // reported in the list and in the log.
    test::settle();
    ASSERT_EQ(test::unsettledWork().size(), 1u);
    EXPECT_NE(test::unsettledWork()[0].find("layout never settles"), std::string::npos);
    EXPECT_NE(test::unsettledWork()[0].find("<RestlessView"), std::string::npos) << test::unsettledWork()[0];
    EXPECT_TRUE(log.contains("layout never settles"));
    EXPECT_GT(restless->passes, 1000);
    // Leaves the tree before the reset, so that no later layout can reach it and raise the report
    // again.
    restless->removeFromSuperview();
    test::resetKit();
    EXPECT_TRUE(test::unsettledWork().empty());
}

TEST_F(DriverTimeTest, AResetDropsEverythingTheKitScheduled) {
    int ran = 0;
    MainLoop::performAfter(0.1, [&] { ++ran; });
    MainLoop::performOnNextTurn([&] { ++ran; });
    ViewAnimation::animate(
        0.2, [] {}, [&](bool) { ++ran; });
    test::resetKit();
    EXPECT_EQ(ViewAnimation::pendingCount(), 0u);
    EXPECT_EQ(test::secondsUntilNextAnimationEnd(), std::nullopt);
    // Goes past both delays, 0.1 and 0.2, so anything that survived the reset would have raised
    // the counter.
    test::advance(1);
    EXPECT_EQ(ran, 0);
}

TEST_F(DriverTimeTest, CancelledTimedWorkNeverRuns) {
    int ran = 0;
    auto id = MainLoop::performAfter(0.1, [&] { ++ran; });
    // The result tells whether there was still something to cancel, so a second call with the same
    // id gives false.
    EXPECT_TRUE(MainLoop::cancel(id));
    EXPECT_FALSE(MainLoop::cancel(id)) << "once";
    test::advance(1);
    EXPECT_EQ(ran, 0);
}

} // namespace

// Close to 1970 a date is finer than the clock's nanoseconds: a timer's fire
// date can fall between two of them. Every tick is still reached, at its own
// time, and the advance ends with nothing reported.
TEST_F(DriverTimeTest, TimersCloseTo1970FireThoughTheirDatesFallBetweenNanoseconds) {
    // 31 days of 86,400 seconds. Between 2^21 and 2^22 neighbouring doubles lie 2^-31 seconds
    // apart, about 0.47 ns, which is finer than one nanosecond.
    constexpr double kFebruary1970 = 2678400; // seconds since 1970, below 2^22
    // Set before the timers are made, because their first fire dates are counted from the current
    // time.
    core::Clock::useManual(core::Date(kFebruary1970));
    // 0.25 is exact in binary; the others are not, so their dates pick up rounding as they add up.
    const double intervals[] = {0.1, 0.3, 1.0 / 3, 1.0 / 7, 0.25, 0.7};
    std::vector<int> ticks(std::size(intervals), 0);
    std::vector<std::shared_ptr<core::Timer>> timers;
    for (std::size_t i = 0; i < std::size(intervals); ++i)
        timers.push_back(
            core::Timer::scheduledRepeating(intervals[i], [&ticks, i](core::Timer&) { ++ticks[i]; }));
    test::advance(2);
    for (std::size_t i = 0; i < std::size(intervals); ++i) {
        SCOPED_TRACE(intervals[i]);
        // One tick fewer is allowed where the last one falls on the advance's very end.
        EXPECT_GE(ticks[i], static_cast<int>(2 / intervals[i]) - 1);
        // For 0.7 the quotient 2 / 0.7 = 2.86 is cut to 2, so 1 or 2 ticks pass; for 0.1 it is 19
        // or 20.
        EXPECT_LE(ticks[i], static_cast<int>(2 / intervals[i]));
    }
    EXPECT_EQ(test::unsettledWork(), std::vector<std::string>{});
    EXPECT_GE(core::Clock::now(), core::Date(kFebruary1970 + 2));
    for (const auto& timer : timers)
        timer->invalidate();
}
