// Every journey run once, in the order --list-journeys names them, against one booking stand-in
// kept running (as `scripts/run --serve` keeps one): each journey that books takes a room no other
// one books out, so all pass but the two that script this process's own stand-in, which are
// refused at once. (Three booked the first hotel's guaranteed plan, whose one room the first took.)
#include "LauncherTestSupport.h"
#include "booking/BookingServer.h"
#include "launcher/Launcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lirvo::launcher {
namespace {

TEST(LauncherOneStandInTest, EveryJourneyPassesOnceInListOrderOnOneStandIn) {
    booking::BookingServer server;
    ASSERT_TRUE(server.start());
    const std::string service = " --service " + server.baseAddress();
    std::vector<std::string> refused;
    for (const std::string& journey : journeyNames()) {
        SCOPED_TRACE(journey);
        const LauncherRun run = runLauncher("--journey " + journey + service);
        if (run.status == Launcher::kUsage) {
            refused.push_back(journey);
            EXPECT_EQ(run.out, "") << "refused at once";
            continue;
        }
        EXPECT_EQ(run.status, 0) << run.err;
    }
    EXPECT_EQ(refused, (std::vector<std::string>{"account-new", "failures"}));
}

} // namespace
} // namespace lirvo::launcher
