/*
 * Drives the process-wide bandwidth throttle by hand: a test sets a limit, opens a period by
 * measuring, counts bytes into it and reads back the wake-up time, the read allowances or the
 * average. Time comes from a manual clock, so periods close where a test advances it. The throttle
 * and the network flag provider are shared by the whole process, so the fixture resets them around
 * each test. The last test runs a real download against a local server to see the stream sleep and
 * wake.
 */
#include "foundation/http/BandwidthThrottle.h"

#include "RequestTestSupport.h"
#include "foundation/http/Reachability.h"
#include "foundation/http/RequestInputStream.h"
#include "net/NetworkReachability.h"

namespace lirvo::testing {
namespace {

using support::TestHttpReply;
using support::TestHttpRequest;

class BandwidthThrottleTest : public ::testing::Test {
protected:
    void SetUp() override { throttle.resetForTesting(); }
    // A limit or flag provider left behind would go on answering in whatever test runs next in
    // this process.
    void TearDown() override {
        throttle.resetForTesting();
        net::NetworkReachability::setFlagProvider({});
    }

    // Starts a period with `used` bytes counted in it.
    void usePeriod(unsigned long used) {
        // Measuring comes first because it opens the period; bytes counted afterwards belong to
        // that new period.
        throttle.measureBandwidthUsage();
        throttle.incrementBandwidthUsedInLastSecond(used);
    }

    support::ManualClock clock;
    BandwidthThrottle& throttle = BandwidthThrottle::shared();
};

TEST_F(BandwidthThrottleTest, OveruseMovesTheWakeUpPastThePeriodEnd) {
    throttle.setMaxBandwidthPerSecond(1000);
    // 1500 bytes against 1000 is 500 too many, half a second's worth, so the wake-up lies 0.5 s
    // after the period's end, 1.5 s from its start. Advancing 1.6 s passes it.
    usePeriod(1500);
    throttle.measureBandwidthUsage();
    ASSERT_TRUE(throttle.periodEnd());
    ASSERT_TRUE(throttle.wakeUpTime());
    EXPECT_DOUBLE_EQ(throttle.wakeUpTime()->timeIntervalSinceDate(*throttle.periodEnd()), 0.5);
    EXPECT_TRUE(throttle.hasWakeUpTimeInFuture());
    clock.advance(1.6);
    EXPECT_FALSE(throttle.hasWakeUpTimeInFuture());
}

TEST_F(BandwidthThrottleTest, UploadReadsTakeAQuarterOfTheLimitAtMost) {
    throttle.setMaxBandwidthPerSecond(1000);
    struct Case {
        unsigned long used;
        unsigned long allowance;
    };
    // A quarter of 1000 is 250. With 700 used, 300 are left and the quarter still caps the read;
    // with 900 used, the remaining 100 is the smaller. At 1200 the unsigned result has to be 0,
    // not a wrapped difference.
    for (const Case& c : std::vector<Case>{{0, 250}, {700, 250}, {900, 100}, {1000, 0}, {1200, 0}}) {
        SCOPED_TRACE(c.used);
        throttle.resetForTesting();
        // The reset also drops the limit, so each case sets it again.
        throttle.setMaxBandwidthPerSecond(1000);
        usePeriod(c.used);
        EXPECT_EQ(throttle.maxUploadReadLength(), c.allowance);
    }
    // A used-up allowance sends the body stream to the end of the period.
    EXPECT_EQ(throttle.wakeUpTime(), throttle.periodEnd());
}

TEST_F(BandwidthThrottleTest, ResponseReadsShrinkToWhatIsLeft) {
    throttle.setMaxBandwidthPerSecond(1000);
    usePeriod(0);
    EXPECT_EQ(throttle.responseReadLength(16384), 250u);
    // 996 used leaves 4 bytes, and a quarter of them is 1. Past the limit the length stays at 1,
    // unlike the upload allowance, which falls to 0.
    throttle.incrementBandwidthUsedInLastSecond(996);
    EXPECT_EQ(throttle.responseReadLength(16384), 1u);
    throttle.incrementBandwidthUsedInLastSecond(100);
    EXPECT_EQ(throttle.responseReadLength(16384), 1u);
}

TEST_F(BandwidthThrottleTest, ClosedPeriodsMakeTheAverage) {
    usePeriod(300);
    // Just over one second closes the period, so its 300 bytes enter the average and the new
    // period starts from 0.
    clock.advance(1.01);
    throttle.measureBandwidthUsage();
    EXPECT_EQ(throttle.averageBandwidthUsedPerSecond(), 300u);
    EXPECT_EQ(throttle.bandwidthUsedInLastSecond(), 0u);
    // A second without any use empties the history.
    clock.advance(1.01);
    throttle.measureBandwidthUsage();
    EXPECT_EQ(throttle.averageBandwidthUsedPerSecond(), 0u);
}

TEST_F(BandwidthThrottleTest, ALimitOfZeroIsUnlimitedEverywhere) {
    EXPECT_FALSE(throttle.isBandwidthThrottled());
    usePeriod(5000);
    throttle.measureBandwidthUsage();
    EXPECT_FALSE(throttle.wakeUpTime());
    EXPECT_EQ(throttle.maxUploadReadLength(), BandwidthThrottle::kUnlimitedReadLength);
    EXPECT_EQ(throttle.responseReadLength(16384), 16384u);

    // Cellular throttling whose limit was later set to 0 throttles nothing.
    net::NetworkReachability::setFlagProvider(
        [](const net::NetworkReachability::Target&) -> std::optional<std::uint32_t> {
            return net::ReachabilityFlag::kReachable | net::ReachabilityFlag::kIsWWAN;
        });
    // The provider already reports a cellular link here, so switching this on throttles at once,
    // under the limit it brings along.
    throttle.setShouldThrottleBandwidthForWWAN(true);
    EXPECT_TRUE(throttle.isBandwidthThrottled());
    throttle.setMaxBandwidthPerSecond(0);
    EXPECT_FALSE(throttle.isBandwidthThrottled());
    usePeriod(5000);
    throttle.measureBandwidthUsage();
    EXPECT_EQ(throttle.maxUploadReadLength(), BandwidthThrottle::kUnlimitedReadLength);
}

TEST_F(BandwidthThrottleTest, CellularThrottlingFollowsTheLinkForTheLifeOfTheProcess) {
    // Atomic, so the provider can read the flags on another thread while the test changes them.
    std::atomic<std::uint32_t> flags{net::ReachabilityFlag::kReachable | net::ReachabilityFlag::kIsWWAN};
    net::NetworkReachability::setFlagProvider(
        [&](const net::NetworkReachability::Target&) -> std::optional<std::uint32_t> {
            return flags.load();
        });
    throttle.setShouldThrottleBandwidthForWWAN(true);
    EXPECT_EQ(throttle.maxBandwidthPerSecond(), BandwidthThrottle::kWWANBandwidthLimitBytesPerSecond);
    EXPECT_TRUE(throttle.isBandwidthThrottled());

    // Long after the call that started it, the notifier still reports changes.
    support::spinMainFor(0.05);
    flags = net::ReachabilityFlag::kReachable;
    net::NetworkReachability::flagsChanged();
    // The change arrives through the main loop, so the test spins it for up to 5 s instead of
    // checking at once.
    ASSERT_TRUE(support::spinMainUntil([&] { return !throttle.isBandwidthThrottled(); }, 5));
    flags = net::ReachabilityFlag::kReachable | net::ReachabilityFlag::kIsWWAN;
    net::NetworkReachability::flagsChanged();
    ASSERT_TRUE(support::spinMainUntil([&] { return throttle.isBandwidthThrottled(); }, 5));

    throttle.setShouldThrottleBandwidthForWWAN(false);
    EXPECT_FALSE(throttle.isBandwidthThrottled());
    EXPECT_EQ(throttle.maxBandwidthPerSecond(), 0u);
}

TEST_F(BandwidthThrottleTest, ThrottledDownloadSleepsAndWakes) {
    support::TempHome home;
    support::TestHttpServer server;
    // 3000 bytes at 1000 a second cannot fit in the first period, so the stream has to sleep at
    // least once.
    const std::string body(3000, 'b');
    server.route("/big", [&](const TestHttpRequest&) { return TestHttpReply::text(body); });
    throttle.setMaxBandwidthPerSecond(1000);

    auto delegate = std::make_shared<RecordingDelegate>();
    auto req = HTTPRequest::requestWithURL(server.url("/big"));
    req->setDelegate(delegate);
    req->startAsynchronous();
    // The first second's allowance goes, then the stream sleeps: asleep, it
    // does not count as network in use.
    ASSERT_TRUE(support::spinMainUntil([&] { return req->totalBytesRead() >= 1000; }, 5));
    ASSERT_TRUE(support::spinMainUntil([&] { return !req->readStreamIsScheduled(); }, 5));
    EXPECT_FALSE(HTTPRequest::isNetworkInUse());
    EXPECT_LT(req->totalBytesRead(), body.size());
    // Each round moves the clock one second and lets the main loop run so the stream can wake. Ten
    // rounds leave room beyond the three periods needed and still end the loop if the download
    // hangs.
    for (int second = 0; second < 10 && delegate->outcomes() == 0; ++second) {
        clock.advance(1.0);
        support::spinMainFor(0.05);
    }
    ASSERT_TRUE(waitForOutcomeOf(*delegate));
    EXPECT_EQ(delegate->events.back(), "finished");
    EXPECT_EQ(req->rawResponseData()->size(), body.size());
}

} // namespace
} // namespace lirvo::testing
