/*
 * Checks that a ManualClock replaces the time Clock::now() gives for as long as it lives, and that
 * the real clock returns once it is destroyed. The inner block sets that lifetime.
 */
#include "core/Clock.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

using core::Clock;
using core::Date;

TEST(ClockTest, ManualClockStandsStillAndOnlyMovesForward) {
    Date before = Clock::now();
    {
        support::ManualClock clock(Date(1000.5));
        EXPECT_TRUE(Clock::isManual());
        EXPECT_EQ(Clock::now(), Date(1000.5));
        EXPECT_EQ(Clock::now(), Date(1000.5)) << "no time passes by itself";
        for (double ignored : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
            Clock::advance(ignored);
            EXPECT_EQ(Clock::now(), Date(1000.5));
        }
        // Ten additions of 0.1 in plain doubles give 0.9999999999999999, not 1, so exact equality
        // here fails if the clock merely sums its steps as doubles.
        for (int i = 0; i < 10; ++i)
            Clock::advance(0.1);
        EXPECT_EQ(Clock::now(), Date(1001.5)) << "small steps add up exactly";
    }
    EXPECT_FALSE(Clock::isManual());
    Clock::advance(5); // no effect on the real clock
    Date after = Clock::now();
    EXPECT_GE(after, before);
    EXPECT_LT(after.timeIntervalSinceDate(before), 5);
    double wall = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_NEAR(after.timeIntervalSince1970(), wall, 1.0);
}
