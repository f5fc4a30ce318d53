/*
 * Runs location managers against a simulated position source and records what their delegates
 * hear. Starting a manager reports nothing by itself: the main loop has to turn before the
 * position or the failure arrives. The simulator's state is static, so it is reset before and
 * after each fixture test.
 */
#include "location/LocationManager.h"
#include "core/RunLoop.h"
#include "location/LocationSimulator.h"
#include "support/MainLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using location::Coordinate;
using location::LocationManager;
using location::LocationSimulator;

class Recorder final : public location::LocationManagerDelegate {
public:
    void didUpdateToLocation(LocationManager& manager, const Coordinate& position,
                             const Coordinate&) override {
        // std::to_string prints six decimals, so a latitude of 30.5 is recorded as "at 30.500000".
        reports.push_back("at " + std::to_string(position.latitude));
        if (stopOnReport)
            manager.stopUpdatingLocation();
    }
    // Unlike a position, a failure is only recorded; the manager goes on updating.
    void didFailWithError(LocationManager&, const core::Error& error) override {
        reports.push_back(error.domain + " " + std::to_string(error.code));
    }
    std::vector<std::string> reports;
    bool stopOnReport{true};
};

class LocationManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::RunLoop::setMainThread();
        LocationSimulator::resetForTesting();
    }
    void TearDown() override { LocationSimulator::resetForTesting(); }
    // The condition never holds, so the loop spins until its 0.05 limit. That gives pending
    // reports time to arrive, and unwanted ones time to show up.
    static void turn() {
        support::spinMainUntil([] { return false; }, 0.05);
    }
};

TEST_F(LocationManagerTest, AStartedManagerHearsThePositionOrTheFailureOnTheNextTurn) {
    struct Case {
        const char* what;
        std::function<void()> place;
        std::string report;
    };
    const std::vector<Case> cases = {
        {"nothing set", [] {}, "kCLErrorDomain 0"},
        {"denied", [] { LocationSimulator::setFailure(LocationSimulator::kErrorDenied); },
         "kCLErrorDomain 1"},
        {"a position",
         [] {
             LocationSimulator::setPosition({30.5, 120.25});
         },
         "at 30.500000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once for the whole table, so a failure or position placed by the previous
        // case has to be cleared here.
        LocationSimulator::resetForTesting();
        c.place();
        auto recorder = std::make_shared<Recorder>();
        auto manager = LocationManager::create();
        manager->setDelegate(recorder);
        manager->startUpdatingLocation();
        EXPECT_TRUE(recorder->reports.empty()) << "never during the start";
        turn();
        EXPECT_EQ(recorder->reports, std::vector<std::string>{c.report});
    }
}

TEST_F(LocationManagerTest, HeldReportsReachOnlyManagersStillUpdating) {
    LocationSimulator::setPosition({31.0, 121.0});
    LocationSimulator::hold();
    auto stays = std::make_shared<Recorder>();
    auto leaves = std::make_shared<Recorder>();
    auto first = LocationManager::create();
    auto second = LocationManager::create();
    first->setDelegate(stays);
    second->setDelegate(leaves);
    first->startUpdatingLocation();
    second->startUpdatingLocation();
    EXPECT_EQ(LocationSimulator::updatingManagers(), 2);
    turn();
    EXPECT_TRUE(stays->reports.empty());
    // Two managers leave while reports are held: this one stops, the next goes out of scope still
    // updating. They share one recorder, so its empty list covers both.
    second->stopUpdatingLocation();
    {
        auto gone = LocationManager::create();
        gone->setDelegate(leaves);
        gone->startUpdatingLocation();
    }
    EXPECT_EQ(LocationSimulator::updatingManagers(), 1);
    LocationSimulator::release();
    turn();
    EXPECT_EQ(stays->reports, std::vector<std::string>{"at 31.000000"});
    EXPECT_TRUE(leaves->reports.empty());
    EXPECT_EQ(LocationSimulator::updatingManagers(), 0) << "the delegate stopped on its report";
}

} // namespace
