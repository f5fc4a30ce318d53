#include "location/LocationManager.h"
#include "core/RunLoop.h"
#include "location/LocationError.h"
#include "location/LocationSimulator.h"
#include "support/MainLoop.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace location {
namespace {

// What a delegate heard, one line per report: "fix LAT,LNG (from LAT,LNG)" or "error CODE".
class RecordingDelegate final : public LocationManagerDelegate {
public:
    void locationManagerDidUpdateToLocation(LocationManager& manager, const Location& fix,
                                            const std::optional<Location>& old) override {
        std::string line = "fix " + text(fix.coordinate());
        if (old)
            line += " from " + text(old->coordinate());
        heard.push_back(line);
        if (onFix)
            onFix(manager);
    }
    void locationManagerDidFailWithError(LocationManager&, const core::Error& error) override {
        heard.push_back(error.domain + " " + std::to_string(error.code));
    }

    static std::string text(const Coordinate& c) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.4f,%.4f", c.latitude, c.longitude);
        return buffer;
    }

    std::vector<std::string> heard;
    std::function<void(LocationManager&)> onFix;
};

constexpr Coordinate kCentre{31.2301, 121.4702};
constexpr Coordinate kNearby{31.2310, 121.4702};     // about 100 m north
constexpr Coordinate kAcrossTown{31.2601, 121.4702}; // about 3.3 km north

class LocationManagerTest : public ::testing::Test {
protected:
    void SetUp() override { simulator().reset(); }
    void TearDown() override {
        drain();
        simulator().reset();
    }

    static LocationSimulator& simulator() { return LocationSimulator::shared(); }
    // Runs what the simulator has handed to the main loop.
    static void drain() { support::spinMainFor(0.01); }

    std::shared_ptr<LocationManager> startedManager(double distanceFilter = 1000) {
        auto manager = LocationManager::create();
        manager->setDesiredAccuracy(10);
        manager->setDistanceFilter(distanceFilter);
        manager->setDelegate(delegate);
        manager->startUpdatingLocation();
        return manager;
    }

    support::ManualClock clock;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(LocationManagerTest, TheClassQuestionsFollowTheSimulatorsSettings) {
    EXPECT_TRUE(LocationManager::locationServicesEnabled());
    EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::Authorized);
    simulator().setServicesEnabled(false);
    simulator().setAuthorizationStatus(AuthorizationStatus::Restricted);
    EXPECT_FALSE(LocationManager::locationServicesEnabled());
    EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::Restricted);
    auto manager = LocationManager::create();
    EXPECT_DOUBLE_EQ(manager->distanceFilter(), LocationManager::kDistanceFilterNone);
    EXPECT_FALSE(manager->isUpdating());
}

TEST_F(LocationManagerTest, APositionReachesEveryUpdatingManagerOnTheMainLoopOnly) {
    auto first = startedManager();
    auto other = std::make_shared<RecordingDelegate>();
    auto second = LocationManager::create();
    second->setDelegate(other);
    second->startUpdatingLocation();
    auto idle = LocationManager::create();
    idle->setDelegate(other);
    EXPECT_EQ(simulator().updatingManagerCount(), 2u);

    ASSERT_TRUE(simulator().setPosition(kCentre));
    EXPECT_TRUE(delegate->heard.empty()) << "nothing is told inside the call";
    drain();
    EXPECT_EQ(delegate->heard, std::vector<std::string>{"fix 31.2301,121.4702"});
    EXPECT_EQ(other->heard, std::vector<std::string>{"fix 31.2301,121.4702"})
        << "the idle manager hears nothing";
    ASSERT_TRUE(first->location().has_value());
    EXPECT_EQ(first->location()->timestamp(), clock.now());
    EXPECT_DOUBLE_EQ(first->location()->horizontalAccuracy(), LocationSimulator::kFixAccuracy);

    // A manager started later hears where the phone is at its start.
    auto late = std::make_shared<RecordingDelegate>();
    auto third = LocationManager::create();
    third->setDelegate(late);
    third->startUpdatingLocation();
    drain();
    EXPECT_EQ(late->heard, std::vector<std::string>{"fix 31.2301,121.4702"});
}

TEST_F(LocationManagerTest, TheDistanceFilterHoldsBackSmallMovesUntilTheNextStart) {
    auto manager = startedManager(1000);
    simulator().setPosition(kCentre);
    drain();
    simulator().setPosition(kNearby);
    drain();
    EXPECT_EQ(delegate->heard.size(), 1u) << "100 m is within the filter";
    simulator().setPosition(kAcrossTown);
    drain();
    ASSERT_EQ(delegate->heard.size(), 2u);
    EXPECT_EQ(delegate->heard[1], "fix 31.2601,121.4702 from 31.2301,121.4702");
    // Started again, the manager hears the position whether it moved or not.
    manager->stopUpdatingLocation();
    manager->startUpdatingLocation();
    drain();
    ASSERT_EQ(delegate->heard.size(), 3u);
    EXPECT_EQ(delegate->heard[2], "fix 31.2601,121.4702 from 31.2601,121.4702");

    // No filter: every position.
    auto every = std::make_shared<RecordingDelegate>();
    auto unfiltered = LocationManager::create();
    unfiltered->setDelegate(every);
    unfiltered->startUpdatingLocation();
    simulator().setPosition(kNearby);
    simulator().setPosition(kNearby);
    drain();
    EXPECT_EQ(every->heard.size(), 3u);
}

TEST_F(LocationManagerTest, AStopOrAStartAgainDropsWhatWasOnItsWay) {
    auto manager = startedManager();
    simulator().setPosition(kCentre);
    manager->stopUpdatingLocation();
    drain();
    EXPECT_TRUE(delegate->heard.empty()) << "stopped before the report ran";
    manager->startUpdatingLocation();
    manager->stopUpdatingLocation();
    manager->startUpdatingLocation();
    drain();
    EXPECT_EQ(delegate->heard.size(), 1u) << "one report for the start that stands";
    EXPECT_EQ(simulator().updatingManagerCount(), 1u);
    manager.reset();
    EXPECT_EQ(simulator().updatingManagerCount(), 0u);
}

TEST_F(LocationManagerTest, DeniedOrDisabledStartsFailWithCodeOneAndStop) {
    struct Case {
        const char* what;
        bool enabled;
        AuthorizationStatus status;
        std::vector<std::string> heard;
    };
    const std::vector<Case> cases = {
        {"denied", true, AuthorizationStatus::Denied, {"kCLErrorDomain 1"}},
        {"restricted", true, AuthorizationStatus::Restricted, {"kCLErrorDomain 1"}},
        {"services off", false, AuthorizationStatus::Authorized, {"kCLErrorDomain 1"}},
        {"not yet asked", true, AuthorizationStatus::NotDetermined, {"fix 31.2301,121.4702"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        simulator().reset();
        simulator().setServicesEnabled(c.enabled);
        simulator().setAuthorizationStatus(c.status);
        simulator().setPosition(kCentre);
        delegate->heard.clear();
        auto manager = startedManager();
        drain();
        EXPECT_EQ(delegate->heard, c.heard);
        EXPECT_EQ(manager->isUpdating(), c.heard[0].starts_with("fix"));
        // A position while not allowed reaches nobody.
        simulator().setPosition(kAcrossTown);
        drain();
        EXPECT_EQ(delegate->heard.size(), c.heard[0].starts_with("fix") ? 2u : 1u);
    }
}

TEST_F(LocationManagerTest, DenyingWhileUpdatingStopsTheManagers) {
    auto manager = startedManager();
    simulator().setAuthorizationStatus(AuthorizationStatus::NotDetermined);
    drain();
    EXPECT_TRUE(delegate->heard.empty()) << "still allowed";
    simulator().setServicesEnabled(false);
    simulator().setAuthorizationStatus(AuthorizationStatus::Denied);
    drain();
    EXPECT_EQ(delegate->heard, std::vector<std::string>{"kCLErrorDomain 1"}) << "told once";
    EXPECT_FALSE(manager->isUpdating());
}

TEST_F(LocationManagerTest, FailuresReachUpdatingManagersAndOnlyDenialStopsThem) {
    auto manager = startedManager();
    simulator().failWithCode(error::kLocationUnknown);
    simulator().failWithCode(error::kNetwork);
    drain();
    EXPECT_EQ(delegate->heard, (std::vector<std::string>{"kCLErrorDomain 0", "kCLErrorDomain 2"}));
    EXPECT_TRUE(manager->isUpdating());
    simulator().failWithCode(error::kDenied);
    simulator().failWithCode(error::kNetwork);
    drain();
    EXPECT_EQ(delegate->heard.back(), "kCLErrorDomain 1") << "nothing after the denial";
    EXPECT_FALSE(manager->isUpdating());
}

TEST_F(LocationManagerTest, AGoneDelegateOrManagerIsNeverCalled) {
    auto manager = startedManager();
    simulator().setPosition(kCentre);
    delegate.reset();
    drain();
    EXPECT_TRUE(manager->location().has_value()) << "the fix is kept without a delegate";

    // A delegate that drops its manager from inside the report.
    auto owner = std::make_shared<RecordingDelegate>();
    auto held = LocationManager::create();
    owner->onFix = [&held](LocationManager&) { held.reset(); };
    held->setDelegate(owner);
    held->startUpdatingLocation();
    simulator().setPosition(kAcrossTown);
    drain();
    EXPECT_EQ(owner->heard.size(), 1u);
    EXPECT_EQ(held, nullptr);
}

TEST_F(LocationManagerTest, ACoordinateOutOfRangeIsRefused) {
    EXPECT_FALSE(simulator().setPosition({91, 0}));
    EXPECT_FALSE(simulator().setPosition({0, 180.5}));
    EXPECT_FALSE(simulator().position().has_value());
    EXPECT_TRUE(simulator().setPosition({-90, -180}));
}

TEST(LocationTest, DistancesAlongAMeridianAndAcrossTheDateLine) {
    const core::Date now;
    const Location a({31.0, 121.0}, 5, now);
    const Location b({32.0, 121.0}, 5, now);
    EXPECT_NEAR(a.distanceFromLocation(b), 111195, 1); // one degree of the mean sphere
    const Location west({0, 179.9}, 5, now);
    const Location east({0, -179.9}, 5, now);
    EXPECT_NEAR(west.distanceFromLocation(east), 22239, 1);
    EXPECT_DOUBLE_EQ(a.distanceFromLocation(a), 0);
}

} // namespace
} // namespace location
