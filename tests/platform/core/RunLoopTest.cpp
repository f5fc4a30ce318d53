/*
 * Drives the run loop, its timers and its descriptor and signalled sources, through single turns
 * of the main loop and through worker threads. Timer tests mostly put a manual clock in place
 * first, then alternate between advancing it and a turn that does not wait, so due dates are
 * exact. Tests with workers spin the main loop or poll a condition up to a real-time limit, and
 * join the thread before their locals go. The main loop is shared by the tests, so timers, sources
 * and blocks have to be used up or taken out before a test ends.
 */
#include "core/RunLoop.h"
#include "core/Clock.h"
#include "core/RunLoopSource.h"
#include "core/RunLoopSpin.h"
#include "core/Thread.h"
#include "core/Timer.h"
#include "support/MainLoop.h"
#include "support/ManualClock.h"
#include "support/TestPipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using core::Clock;
using core::RunLoop;
using core::RunLoopSource;
using core::Timer;

namespace {

// Never made a common mode here, so a turn in it serves just what a test added to it by name.
const std::string kPrivateMode = "TestPrivateMode";

// One turn of the main loop in `mode` that does not wait: the deadline is now.
bool turn(const std::string& mode = RunLoop::kDefaultMode) {
    // True means that the mode held something to run, not that anything fired: a timer that is not
    // yet due gives true as well.
    return RunLoop::main().runMode(mode, Clock::now());
}

// The pipes' ends never block, as the run loop's descriptor sources read them.
constexpr auto kNoBlocking = support::TestPipe::Blocking::No;

} // namespace

TEST(RunLoopTest, RepeatingTimerFiresOnlyWhileItsLoopRunsInItsMode) {
    support::ManualClock clock;
    int fired = 0;
    auto timer = Timer::createRepeating(1.0, [&](Timer&) { ++fired; });
    RunLoop::main().addTimer(timer, kPrivateMode);
    // Read before the first tick, as the origin against which the later date is measured.
    core::Date firstFire = timer->fireDate();

    clock.advance(1.0);
    EXPECT_FALSE(turn(RunLoop::kDefaultMode)) << "the default mode has nothing to run";
    EXPECT_EQ(fired, 0);

    EXPECT_TRUE(turn(kPrivateMode));
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(turn(kPrivateMode));
    EXPECT_EQ(fired, 1) << "not due again until another second has passed";

    // Five seconds while the loop runs elsewhere: one late tick, not five,
    // and the next one stays on the one-second grid.
    clock.advance(5.0);
    turn(RunLoop::kDefaultMode);
    EXPECT_EQ(fired, 1);
    turn(kPrivateMode);
    EXPECT_EQ(fired, 2);
    // The first date was second 1 and the clock now stands at second 6. The late tick is spent, so
    // the next date on the grid is second 7, which is 6 s after the first.
    EXPECT_DOUBLE_EQ(timer->fireDate().timeIntervalSinceDate(firstFire), 6.0);

    timer->invalidate();
    clock.advance(10.0);
    EXPECT_FALSE(turn(kPrivateMode)) << "an invalidated timer leaves its mode";
    EXPECT_EQ(fired, 2);
}

TEST(RunLoopTest, CommonModesReachTimersSourcesAndPerforms) {
    support::ManualClock clock;
    RunLoop& loop = RunLoop::main();
    // Has to come before the cases: the row that adds to the common modes and expects this mode to
    // run them depends on it.
    loop.addCommonMode("TrackingMode");
    EXPECT_TRUE(loop.isCommonMode(RunLoop::kDefaultMode));
    EXPECT_TRUE(loop.isCommonMode("TrackingMode"));
    EXPECT_FALSE(loop.isCommonMode(kPrivateMode));

    // One row says where a timer and a source are added, which mode is then run, and whether both
    // must run there. The row from the default mode to TrackingMode shows that two common modes do
    // not share what was added to one of them by name.
    struct Case {
        std::string addedIn;
        std::string runIn;
        bool runs;
    };
    const Case cases[] = {
        {RunLoop::kCommonModes, RunLoop::kDefaultMode, true},
        {RunLoop::kCommonModes, "TrackingMode", true},
        {RunLoop::kCommonModes, kPrivateMode, false},
        {RunLoop::kDefaultMode, "TrackingMode", false},
        {kPrivateMode, kPrivateMode, true},
        {kPrivateMode, RunLoop::kDefaultMode, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.addedIn + " run in " + c.runIn);
        int timerFired = 0;
        int signalled = 0;
        auto timer = Timer::createSingleShot(1.0, [&](Timer&) { ++timerFired; });
        auto source = RunLoopSource::createSignalled([&] { ++signalled; });
        loop.addTimer(timer, c.addedIn);
        loop.addSource(source, c.addedIn);
        // Both the source and the timer are ready before the turn, so a count that stays at 0 can
        // be put down to the mode alone.
        source->signal();
        clock.advance(1.0);
        turn(c.runIn);
        EXPECT_EQ(timerFired, c.runs ? 1 : 0);
        EXPECT_EQ(signalled, c.runs ? 1 : 0);
        // In the rows that expect nothing, both are still waiting in their mode. Their callbacks
        // refer to this iteration's counters, so they have to be gone before those go out of
        // scope.
        timer->invalidate();
        source->invalidate();
    }

    // Performs belong to the common modes.
    const std::pair<std::string, bool> performCases[] = {
        {kPrivateMode, false}, {"TrackingMode", true}, {RunLoop::kDefaultMode, true}};
    for (const auto& [mode, runs] : performCases) {
        SCOPED_TRACE("perform while running " + mode);
        bool ran = false;
        loop.perform([&] { ran = true; });
        turn(mode);
        EXPECT_EQ(ran, runs);
        // A block that the private mode held back is still queued and refers to `ran`. Turning the
        // default mode until it has run keeps it from outliving the variable or showing up in the
        // next case.
        while (!ran)
            turn();
    }
}

TEST(RunLoopTest, ManualClockFiresAThreeSecondTimerOnlyAfterThreeSeconds) {
    support::ManualClock clock;
    int fired = 0;
    auto timer = Timer::scheduledSingleShot(3.0, [&](Timer& t) {
        ++fired;
        EXPECT_FALSE(t.isValid()) << "a single shot is spent before its callback";
    });
    EXPECT_DOUBLE_EQ(timer->fireDate().timeIntervalSinceDate(clock.now()), 3.0);

    // A turn after each small step would catch a timer that fires early at any of the 29 points,
    // not just at the last one.
    for (int step = 0; step < 29; ++step) {
        clock.advance(0.1);
        turn();
    }
    EXPECT_EQ(fired, 0) << "2.9 s is not yet 3 s";
    clock.advance(0.1);
    turn();
    EXPECT_EQ(fired, 1);
    clock.advance(10);
    EXPECT_FALSE(turn()) << "nothing left in the mode";
    EXPECT_EQ(fired, 1);
}

TEST(RunLoopTest, AdvancingTheManualClockWakesASleepingLoopOnAnotherThread) {
    support::ManualClock clock;
    auto worker = core::Thread::create("TimerThread");
    std::atomic<bool> firedOnWorker{false};
    auto timer = Timer::createSingleShot(3.0, [&](Timer&) {
        firedOnWorker = worker->runLoop().isCurrent();
        // Storing the flag does not wake a sleeping loop, so an empty block is sent to give main a
        // reason to look at the condition again.
        RunLoop::performOnMain([] {});
    });
    // Added from this thread while the worker sleeps in run().
    worker->runLoop().addTimer(timer, RunLoop::kDefaultMode);

    // Real time passes here while the manual clock stands still, which lets the worker go to sleep
    // with the timer pending.
    support::spinMainFor(0.05);
    EXPECT_TRUE(timer->isValid()) << "no time has passed on the manual clock";
    clock.advance(3.0);
    EXPECT_TRUE(support::spinMainUntil([&] { return firedOnWorker.load(); }, 5.0));
    worker->quit();
    worker->join();
}

TEST(RunLoopTest, PerformsFromSeveralThreadsArriveOnMainInFifoOrder) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 250;
    std::vector<std::pair<int, int>> arrived; // (thread, sequence), touched on main only
    std::atomic<bool> offMain{false};
    std::vector<std::shared_ptr<core::Thread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        // `t` is copied because the loop variable changes while the thread runs; `i` is copied
        // below for the same reason, as the block runs later on main.
        threads.push_back(core::Thread::create("Sender" + std::to_string(t), [&, t] {
            for (int i = 0; i < kPerThread; ++i)
                RunLoop::main().perform([&, t, i] {
                    if (!RunLoop::isMainThread())
                        offMain = true;
                    arrived.emplace_back(t, i);
                });
        }));
    }
    // Main is blocked in these joins, so all 4 * 250 = 1000 blocks are queued before the first of
    // them runs.
    for (auto& thread : threads)
        thread->join();
    ASSERT_TRUE(support::spinMainUntil([&] { return arrived.size() == kThreads * kPerThread; }, 10.0));
    EXPECT_FALSE(offMain);
    // Holds the sequence number expected next from each thread. The threads may interleave freely:
    // (0,0), (2,0), (0,1) passes, while (0,1) ahead of (0,0) fails.
    std::vector<int> next(kThreads, 0);
    for (auto [t, i] : arrived) {
        EXPECT_EQ(i, next[t]) << "thread " << t << " out of order";
        next[t] = i + 1;
    }
}

// A loop told to spin before it sleeps takes work handed over meanwhile
// (one block at a time, each sent only once the last one ran) and still ends
// a run at its deadline, however long the spin.
TEST(RunLoopTest, SpinningBeforeSleepTakesHandedOverWorkAndKeepsDeadlines) {
    // The spin is 50 times as long as the 20 ms run below, so a loop that finished its spin before
    // looking at the deadline would break the 500 ms bound.
    core::setRunLoopSpinBeforeSleep(std::chrono::seconds(1));
    const auto start = std::chrono::steady_clock::now();
    RunLoop::main().runModeWithin(RunLoop::kDefaultMode, std::chrono::milliseconds(20));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));

    constexpr int kBlocks = 100;
    std::atomic<int> ran{0};
    auto sender = core::Thread::create("Sender", [&] {
        for (int i = 0; i < kBlocks; ++i) {
            // Waits until the block before this one has run, so at most one is outstanding and the
            // loop runs out of work between them. For i = 0 the condition is false at once and the
            // first block goes straight out.
            while (ran.load() < i) {
            }
            RunLoop::main().perform([&] { ++ran; });
        }
    });
    EXPECT_TRUE(support::spinMainUntil([&] { return ran.load() == kBlocks; }, 10.0));
    sender->join();
    // The setting belongs to no loop object, so it would stay in force for later tests if it were
    // not put back to zero.
    core::setRunLoopSpinBeforeSleep(std::chrono::microseconds(0));
}

// A spinning loop also looks at its descriptors: a source already readable
// is served at once, not after the spin (here as long as the whole run).
TEST(RunLoopTest, SpinningBeforeSleepEndsWhenASourceIsReady) {
    support::TestPipe pipe(kNoBlocking);
    bool fired = false;
    auto source =
        RunLoopSource::createForFd(pipe.readEnd, true, false, [&](int, bool, bool) { fired = true; });
    RunLoop& loop = RunLoop::main();
    loop.addSource(source, kPrivateMode);
    // Written before the run starts, so the source is readable from the first look at the
    // descriptors.
    ASSERT_EQ(write(pipe.writeEnd, "x", 1), 1);

    // The 30 s spin outlasts the 10 s run. A loop that looked at its descriptors only after
    // spinning would use up the whole run and miss the 5 s bound.
    core::setRunLoopSpinBeforeSleep(std::chrono::seconds(30));
    const auto start = std::chrono::steady_clock::now();
    loop.runModeWithin(kPrivateMode, std::chrono::seconds(10));
    const auto took = std::chrono::steady_clock::now() - start;
    core::setRunLoopSpinBeforeSleep(std::chrono::microseconds(0));
    loop.removeSource(source, kPrivateMode);

    EXPECT_TRUE(fired);
    EXPECT_LT(took, std::chrono::seconds(5));
}

TEST(RunLoopTest, PerformOnMainWaitsOnlyWhereItMust) {
    // On the main thread: waiting runs the block inline, not waiting queues it.
    std::vector<std::string> order;
    RunLoop::performOnMain([&] { order.push_back("queued"); });
    RunLoop::performOnMain([&] { order.push_back("inline"); }, true);
    order.push_back("after calls");
    // Two entries are there before this loop starts; the queued block is the one that needs a turn
    // to add the third.
    while (order.size() < 3)
        turn();
    EXPECT_EQ(order, (std::vector<std::string>{"inline", "after calls", "queued"}));

    // From another thread: waiting blocks that thread until main has run it.
    std::atomic<int> step{0};
    std::atomic<bool> ranFirst{false};
    auto worker = core::Thread::create("Waiter", [&] {
        // `step` becomes 1 only when main runs the block, so reading 1 on the very next line
        // proves that the call waited.
        RunLoop::performOnMain([&] { step = 1; }, true);
        ranFirst = step.load() == 1;
        step = 2;
    });
    // Main has to spin before it joins. Joining at once would block main while the worker waits
    // for main to run its block, and neither would go on.
    EXPECT_TRUE(support::spinMainUntil([&] { return step.load() == 2; }, 5.0));
    worker->join();
    EXPECT_TRUE(ranFirst);
}

TEST(RunLoopTest, FdSourceIsLevelTriggeredUntilRemoved) {
    support::TestPipe pipe(kNoBlocking);
    std::vector<std::pair<bool, bool>> calls; // (readable, writable)
    // The two flags choose what is watched, reading first and then writing; here it is reading
    // alone.
    auto source =
        RunLoopSource::createForFd(pipe.readEnd, true, false, [&](int fd, bool readable, bool writable) {
            EXPECT_EQ(fd, pipe.readEnd);
            calls.emplace_back(readable, writable);
        });
    RunLoop& loop = RunLoop::main();
    loop.addSource(source, kPrivateMode);

    EXPECT_TRUE(turn(kPrivateMode)) << "a source makes the mode worth running";
    EXPECT_TRUE(calls.empty()) << "nothing to read yet";

    ASSERT_EQ(write(pipe.writeEnd, "x", 1), 1);
    turn(kPrivateMode);
    turn(kPrivateMode);
    EXPECT_EQ(calls.size(), 2u) << "fires on every turn while the byte is unread";
    EXPECT_EQ(calls.front(), std::make_pair(true, false));

    char byte = 0;
    // Taking the one byte out empties the pipe, so the source has nothing to report on the next
    // turn although it is still in the mode.
    ASSERT_EQ(read(pipe.readEnd, &byte, 1), 1);
    calls.clear();
    turn(kPrivateMode);
    EXPECT_TRUE(calls.empty());

    // The writer going away reads as "readable", so the reader sees the end.
    pipe.closeWrite();
    turn(kPrivateMode);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls.front().first);

    loop.removeSource(source, kPrivateMode);
    calls.clear();
    EXPECT_FALSE(turn(kPrivateMode)) << "the mode is empty again";
    EXPECT_TRUE(calls.empty());
}

TEST(RunLoopTest, FdSourceWatchCanChangeAndARemovedSourceIsNotCalledLaterInTheSameTurn) {
    support::TestPipe first(kNoBlocking);
    support::TestPipe second(kNoBlocking);
    int writableCalls = 0;
    // Starts with both watches off. The write end of an empty pipe has room and so is ready at
    // once, which means that the zero count below comes from the watch and not from the pipe.
    // Adding the bool counts just the calls that report writable.
    auto writer = RunLoopSource::createForFd(first.writeEnd, false, false,
                                             [&](int, bool, bool writable) { writableCalls += writable; });
    RunLoop& loop = RunLoop::main();
    loop.addSource(writer, RunLoop::kDefaultMode);
    turn();
    EXPECT_EQ(writableCalls, 0) << "watching nothing";
    writer->setWatch(false, true);
    turn();
    EXPECT_EQ(writableCalls, 1);

    // Two ready sources in one turn; the first removes the second, which
    // must then not be called on a descriptor its owner may have closed.
    ASSERT_EQ(write(first.writeEnd, "a", 1), 1);
    ASSERT_EQ(write(second.writeEnd, "b", 1), 1);
    // The write end would still be ready, so the writer is taken out to leave the turn below to
    // the two readers.
    writer->invalidate();
    // Declared ahead of their creation because each callback names the other source. They are
    // captured by reference, so both are set by the time a turn can call either.
    std::shared_ptr<RunLoopSource> a;
    std::shared_ptr<RunLoopSource> b;
    int calls = 0;
    a = RunLoopSource::createForFd(first.readEnd, true, false, [&](int, bool, bool) {
        ++calls;
        b->invalidate();
    });
    b = RunLoopSource::createForFd(second.readEnd, true, false, [&](int, bool, bool) {
        ++calls;
        a->invalidate();
    });
    loop.addSource(a, RunLoop::kDefaultMode);
    loop.addSource(b, RunLoop::kDefaultMode);
    turn();
    // Whichever source is served first invalidates the other, so the count is 1 in either order. A
    // count of 2 would mean that a source was called after its removal.
    EXPECT_EQ(calls, 1);
    // The test does not know which of the two is still valid, so it invalidates both; one of them
    // has already been invalidated by then.
    a->invalidate();
    b->invalidate();
}

TEST(RunLoopTest, SignalledSourceRunsOncePerSignalOnItsLoopThread) {
    auto worker = core::Thread::create("SignalThread");
    std::atomic<int> calls{0};
    std::atomic<bool> onWorker{true};
    auto source = RunLoopSource::createSignalled([&] {
        // Combined with its old value, so a single call on the wrong thread leaves the flag false
        // for good.
        onWorker = onWorker && worker->runLoop().isCurrent();
        ++calls;
        RunLoop::performOnMain([] {});
    });
    // A signal before the source is scheduled waits for it.
    source->signal();
    support::spinMainFor(0.02);
    EXPECT_EQ(calls, 0);
    worker->runLoop().addSource(source, RunLoop::kDefaultMode);
    // The first signal is waited out before the second is sent, so the counts 1 and 2 each stand
    // for one signal.
    EXPECT_TRUE(support::spinMainUntil([&] { return calls == 1; }, 5.0));

    source->signal();
    EXPECT_TRUE(support::spinMainUntil([&] { return calls == 2; }, 5.0));
    source->invalidate();
    // A signal to an invalidated source must be dropped; the short spin gives a stray call time to
    // show up in the count.
    source->signal();
    support::spinMainFor(0.02);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(onWorker);
    worker->quit();
    worker->join();
}

TEST(RunLoopTest, StopEndsTheInnermostRunOnly) {
    RunLoop& loop = RunLoop::main();
    std::vector<std::string> order;
    // The turn runs this block, and its nested run() picks up the inner block, whose stop() ends
    // that nested run before the third block is reached. Control then comes back here for the last
    // entry.
    loop.perform([&] {
        order.push_back("outer perform");
        // Both blocks are queued before run() is entered, because this thread then stays inside it
        // until the stop comes.
        loop.perform([&] {
            order.push_back("inner perform");
            loop.stop();
        });
        loop.perform([&] { order.push_back("after stop"); });
        loop.run(); // nested; ended by the stop above
        order.push_back("nested run returned");
    });
    turn();
    EXPECT_EQ(order, (std::vector<std::string>{"outer perform", "inner perform", "nested run returned"}));
    turn();
    EXPECT_EQ(order.back(), "after stop") << "the stop left the later perform queued";
}

TEST(RunLoopTest, RunReturnsWhenAnotherThreadStopsIt) {
    std::atomic<bool> running{false};
    std::atomic<bool> returned{false};
    auto worker = core::Thread::create("Runner", [&] {
        running = true;
        RunLoop::current().run(); // the mode is empty: run() still waits
        returned = true;
    });
    while (!running)
        std::this_thread::yield();
    // `running` is set just before run() is entered, so this spin gives the worker time to get
    // inside and to show that it stays there.
    support::spinMainFor(0.02);
    EXPECT_FALSE(returned);
    worker->runLoop().stop();
    worker->join();
    EXPECT_TRUE(returned);
}

TEST(RunLoopTest, RunModeRefusesWhatItCannotRun) {
    RunLoop& loop = RunLoop::main();
    // An empty mode has to be refused at once; waiting for the deadline instead would hold the
    // test up for a minute.
    EXPECT_FALSE(loop.runMode("NothingHere", Clock::now().addingTimeInterval(60)));
    // The common modes are a name to add things under, not a mode that can itself be run.
    EXPECT_FALSE(loop.runMode(RunLoop::kCommonModes, Clock::now()));
    std::atomic<bool> refused{false};
    auto worker = core::Thread::create("Intruder", [&] {
        // Gives the loop work in the default mode, so the refusal is due to the calling thread and
        // not to an empty mode. The turn at the end runs this block on the owner thread and so
        // returns true.
        loop.perform([] {});
        refused = !loop.runMode(RunLoop::kDefaultMode, Clock::now());
    });
    worker->join();
    EXPECT_TRUE(refused) << "only the owner thread runs a loop";
    EXPECT_TRUE(turn());
}

TEST(RunLoopTest, RunModeReturnsAtItsDeadlineUnderTheRealClock) {
    // Does not come due during the test. It is there to keep the mode from being empty, since
    // runMode would then return false at once instead of waiting out its 0.02 s.
    auto timer = Timer::createSingleShot(60, [](Timer&) {});
    RunLoop::main().addTimer(timer, kPrivateMode);
    core::Date until = Clock::now().addingTimeInterval(0.02);
    EXPECT_TRUE(RunLoop::main().runMode(kPrivateMode, until));
    EXPECT_GE(Clock::now(), until);
    EXPECT_TRUE(timer->isValid());
    timer->invalidate();
}

TEST(RunLoopTest, RepeatingTimerInvalidatedInItsCallbackStops) {
    support::ManualClock clock;
    int fired = 0;
    // The returned pointer is dropped, so the three ticks also show that the loop keeps a
    // scheduled timer alive by itself.
    Timer::scheduledRepeating(0.25, [&](Timer& t) {
        if (++fired == 3)
            t.invalidate();
    });
    // Ten ticks are offered and three are taken; the third callback invalidates its own timer, and
    // the other seven rounds must find nothing to fire.
    for (int i = 0; i < 10; ++i) {
        clock.advance(0.25);
        turn();
    }
    EXPECT_EQ(fired, 3);
}

TEST(RunLoopTest, ThreadsHaveTheirOwnNamedLoops) {
    // Plain variables are enough: they are read after join(), which orders the worker's writes
    // before these reads.
    RunLoop* seen = nullptr;
    bool mainThere = true;
    std::string name;
    auto worker = core::Thread::create("NetworkThreadWithALongName", [&] {
        seen = &RunLoop::current();
        mainThere = RunLoop::isMainThread();
        char buffer[32] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        name = buffer;
    });
    worker->join();
    EXPECT_EQ(seen, &worker->runLoop());
    EXPECT_NE(seen, &RunLoop::main());
    EXPECT_FALSE(mainThere);
    // Linux keeps 15 characters of a thread name besides the terminator, so the 26-character name
    // is cut after "Wi".
    EXPECT_EQ(name, "NetworkThreadWi");
    EXPECT_TRUE(RunLoop::isMainThread());
    EXPECT_EQ(&RunLoop::current(), &RunLoop::main());
}

TEST(RunLoopTest, ManyTimersFireInDateOrderWhateverTheOrderTheyCameIn) {
    support::ManualClock clock;
    constexpr int kTimers = 300;
    std::vector<int> fired;
    std::vector<std::shared_ptr<Timer>> timers;
    // Added latest-first, in the default mode, in the common modes, or both.
    for (int i = kTimers - 1; i >= 0; --i) {
        // Timer i is due at 1.0 + i * 0.01 s, so the dates run from 1.00 s for timer 0 to 3.99 s
        // for timer 299.
        auto timer = Timer::createSingleShot(1.0 + i * 0.01, [&fired, i](Timer&) { fired.push_back(i); });
        // Remainder 0 goes to the default mode alone, 1 to the common modes alone, and 2 to both;
        // a timer added twice must still fire once.
        if (i % 3 != 1)
            RunLoop::main().addTimer(timer, RunLoop::kDefaultMode);
        if (i % 3 != 0)
            RunLoop::main().addTimer(timer, RunLoop::kCommonModes);
        timers.push_back(timer);
    }
    // The vector was filled from 299 down to 0; reversing it makes timers[i] the timer that
    // records i.
    std::reverse(timers.begin(), timers.end());
    // Every fourth goes before it fires; timer 10 moves behind all others and
    // timer 250 to the front.
    for (int i = 0; i < kTimers; i += 4)
        timers[i]->invalidate();
    // Neither 10 nor 250 is a multiple of 4, so both are still valid when their dates move.
    timers[10]->setFireDate(clock.now().addingTimeInterval(100));
    timers[250]->setFireDate(clock.now().addingTimeInterval(0.5));

    // 500 steps of 0.005 s reach 2.5 s, so timers up to about 150 come due bit by bit. The jump of
    // 100 s then makes the rest overdue together, timer 10 included, and they still have to fire
    // in date order.
    for (int step = 0; step < 500 && turn(); ++step)
        clock.advance(0.005);
    clock.advance(100);
    // A turn returns false once the last timer has fired and the mode is empty, which ends the
    // drain.
    while (turn()) {
    }

    std::vector<int> expected{250};
    for (int i = 0; i < kTimers; ++i)
        if (i % 4 != 0 && i != 10 && i != 250)
            expected.push_back(i);
    expected.push_back(10);
    EXPECT_EQ(fired, expected) << "each valid timer once, earliest first";
}

TEST(RunLoopTest, RepeatingTimerInTwoModesFiresOncePerTickAndAMovedDateTakesEffect) {
    support::ManualClock clock;
    int ticks = 0;
    auto timer = Timer::createRepeating(1.0, [&](Timer&) { ++ticks; });
    RunLoop::main().addTimer(timer, RunLoop::kDefaultMode);
    RunLoop::main().addTimer(timer, RunLoop::kCommonModes);
    // The default mode is a common mode, so the timer is reachable twice in the same turn. The
    // second turn in each round would also show a repeated tick for the same second.
    for (int i = 0; i < 3; ++i) {
        clock.advance(1.0);
        turn();
        turn();
    }
    EXPECT_EQ(ticks, 3);
    // The clock stands at second 3, so the timer moves to second 13: no tick at second 8, then one
    // at 13.
    timer->setFireDate(clock.now().addingTimeInterval(10));
    clock.advance(5);
    turn();
    EXPECT_EQ(ticks, 3) << "moved ten seconds on";
    clock.advance(5);
    turn();
    EXPECT_EQ(ticks, 4);
    timer->invalidate();
    clock.advance(5);
    // A false result shows that invalidating took the timer out of both places it was added to.
    EXPECT_FALSE(turn());
    EXPECT_EQ(ticks, 4);
}

// A loop sleeps on its wake-up word while it watches no descriptor and in
// poll() while it watches one; either way every perform reaches it, and so
// does a block performed "soon" with no wait once its sender's callback ends.
TEST(RunLoopTest, PerformsFromAnotherThreadWakeASleepingLoopEveryTime) {
    for (bool watchesDescriptor : {false, true}) {
        SCOPED_TRACE(watchesDescriptor ? "watching a descriptor" : "watching none");
        auto worker = core::Thread::create("PerformThread");
        auto sender = core::Thread::create("SoonSender");
        support::TestPipe quiet(kNoBlocking); // never written: its source never fires
        auto source = RunLoopSource::createForFd(quiet.readEnd, true, false, [](int, bool, bool) {});
        if (watchesDescriptor)
            worker->runLoop().addSource(source, RunLoop::kDefaultMode);
        constexpr int kRounds = 200;
        std::atomic<int> ran{0};
        // Gives up after five seconds so that a lost wake-up fails the test instead of hanging it.
        // The final test is for equality, so a block seen to have run twice fails as well.
        auto waitFor = [&](int target) {
            auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (ran.load() < target && std::chrono::steady_clock::now() < limit)
                std::this_thread::yield();
            return ran.load() == target;
        };
        for (int i = 0; i < kRounds; ++i) {
            // Each round finds the worker asleep or about to be.
            if (i % 2 == 0)
                worker->runLoop().perform([&] { ++ran; });
            else
                sender->runLoop().perform(
                    [&] { worker->runLoop().performSoon([&] { ++ran; }, std::chrono::microseconds(0)); });
            // Waiting in each round keeps one block outstanding at a time; otherwise the wake-up
            // of a later perform could hide one that was lost.
            ASSERT_TRUE(waitFor(i + 1)) << "a perform in round " << i << " was not woken for";
        }
        EXPECT_EQ(ran.load(), kRounds);
        source->invalidate();
        for (auto& thread : {worker, sender}) {
            thread->quit();
            thread->join();
        }
    }
}

TEST(RunLoopTest, TheNextFireDateOfAModeCountsItsOwnAndCommonTimersOnly) {
    support::ManualClock clock;
    RunLoop& loop = RunLoop::main();
    // Holds only if earlier tests left no timer behind in the default or common modes of the
    // shared main loop.
    EXPECT_EQ(loop.nextTimerFireDate(RunLoop::kDefaultMode), std::nullopt);
    auto privateTimer = Timer::createSingleShot(1.0, [](Timer&) {});
    loop.addTimer(privateTimer, kPrivateMode);
    EXPECT_EQ(loop.nextTimerFireDate(RunLoop::kDefaultMode), std::nullopt) << "another mode's timer";
    EXPECT_EQ(loop.nextTimerFireDate(kPrivateMode), privateTimer->fireDate());

    auto common = Timer::createSingleShot(5.0, [](Timer&) {});
    loop.addTimer(common, RunLoop::kCommonModes);
    auto later = Timer::scheduledSingleShot(3.0, [](Timer&) {});
    // The default mode sees dates 3 and 5 here, so 3 wins. Moving that timer to 7 leaves 5 as the
    // earliest, and invalidating the common timer then leaves 7.
    EXPECT_EQ(loop.nextTimerFireDate(RunLoop::kDefaultMode), later->fireDate());
    later->setFireDate(clock.now().addingTimeInterval(7));
    EXPECT_EQ(loop.nextTimerFireDate(RunLoop::kDefaultMode), common->fireDate())
        << "a moved timer counts anew";
    common->invalidate();
    EXPECT_EQ(loop.nextTimerFireDate(RunLoop::kDefaultMode), later->fireDate())
        << "an invalid one not at all";
    later->invalidate();
    privateTimer->invalidate();
    EXPECT_EQ(loop.nextTimerFireDate(RunLoop::kDefaultMode), std::nullopt);
}

namespace {

// Waits (in real time, at most five seconds) until `done` holds.
bool waitForOtherThreads(const std::function<bool()>& done) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    // Asks once more after the loop, so a condition that came true just as the limit passed still
    // counts.
    return done();
}

} // namespace

// A block performed "soon" onto a loop asleep without a time limit reaches it:
// woken by the sender's loop when the wait is over if nothing else comes, or
// carried at once by the next ordinary perform, in the order they were sent;
// a sender about to block, or whose own loop is not running, wakes it at once.
TEST(RunLoopTest, ABlockPerformedSoonRunsInOrderWhateverWakesItsLoop) {
    auto sender = core::Thread::create("SoonSender");
    auto receiver = core::Thread::create("SoonReceiver");
    // Guards `ran`, which the receiver's thread appends to while this thread and the sender's read
    // it.
    std::mutex lock;
    std::vector<std::string> ran;
    auto record = [&](std::string name) {
        // The name is copied because the block runs after record() has returned. The rest is held
        // by reference, so both threads have to be joined before these locals go.
        return [&, name] {
            std::lock_guard guard(lock);
            ran.push_back(name + (receiver->runLoop().isCurrent() ? "" : " (wrong thread)"));
        };
    };
    // Hands out a copy, so callers can look at it without holding the lock.
    auto ranSoFar = [&] {
        std::lock_guard guard(lock);
        return ran;
    };
    // Twelve times the five-second limit of waitForOtherThreads, so a block sent with this wait
    // arrives in time only if something other than the end of the wait wakes the receiver.
    const auto longWait = std::chrono::seconds(60);

    // Nothing else is sent: the sender's loop makes the wake-up it owes.
    sender->runLoop().perform(
        [&] { receiver->runLoop().performSoon(record("alone"), std::chrono::milliseconds(20)); });
    ASSERT_TRUE(waitForOtherThreads([&] { return ranSoFar().size() == 1; }));

    // An ordinary perform right after carries the earlier block, well before its wait is over.
    sender->runLoop().perform([&] {
        receiver->runLoop().performSoon(record("first"), longWait);
        receiver->runLoop().perform(record("second"));
    });
    ASSERT_TRUE(waitForOtherThreads([&] { return ranSoFar().size() == 3; }));

    // A sender about to block its thread makes the wake-ups it owes first.
    std::atomic<bool> seenBeforeTheSenderGoesOn{false};
    sender->runLoop().perform([&] {
        receiver->runLoop().performSoon(record("before a block"), longWait);
        // The next line keeps the sender's thread inside this block, so its loop cannot get round
        // to the wake-up it owes. Without this call the receiver would sleep on and the wait would
        // run out.
        RunLoop::wakeOwedNow();
        seenBeforeTheSenderGoesOn = waitForOtherThreads([&] { return ranSoFar().size() == 4; });
    });
    ASSERT_TRUE(waitForOtherThreads([&] { return ranSoFar().size() == 4; }));
    // The sender stores the flag after its own wait ends, which can be later than the moment this
    // thread sees the fourth entry, so the flag needs a wait too.
    EXPECT_TRUE(waitForOtherThreads([&] { return seenBeforeTheSenderGoesOn.load(); }));

    // This thread runs no loop now: nothing would make the wake-up later.
    receiver->runLoop().performSoon(record("from a thread without a running loop"), longWait);
    ASSERT_TRUE(waitForOtherThreads([&] { return ranSoFar().size() == 5; }));

    EXPECT_EQ(ranSoFar(), (std::vector<std::string>{"alone", "first", "second", "before a block",
                                                    "from a thread without a running loop"}));
    sender->quit();
    receiver->quit();
    sender->join();
    receiver->join();
}
