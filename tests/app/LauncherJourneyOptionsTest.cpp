// Every journey under every option it takes: a clock at the end of a month,
// of a year, on 29 February and on the last day the clock holds, each system
// and each choice of installed apps the README lists. A journey either runs
// to its end or refuses at once, naming what it needs; it never fails midway.

#include "LauncherTestSupport.h"
#include "launcher/Launcher.h"

#include <gtest/gtest.h>

#include <string>

namespace lirvo::launcher {
namespace {

struct OptionCase {
    const char* name;
    const char* options;
};

const OptionCase kOptionCases[] = {
    {"EndOfMonth", "--now '2013-05-31 23:50'"},
    {"EndOfYear", "--now '2013-12-31 22:00'"},
    {"LeapDay", "--now '2016-02-29 09:00'"},
    {"LastDayTheClockHolds", "--now '2260-12-31 23:59'"},
    {"FirstOfAMonth", "--now '2014-02-01 20:30'"},
    {"System61", "--system 6.1"},
    {"System70", "--system 7.0"},
    {"InstalledNone", "--installed none"},
    {"InstalledTestapp", "--installed testapp"},
    {"InstalledFinch", "--installed finch"},
    {"InstalledRobin", "--installed robin"},
    {"InstalledKite", "--installed kite"},
    {"InstalledKitezone", "--installed kitezone"},
};

class JourneyOptionsTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(JourneyOptionsTest, EveryJourneyRunsToItsEndOrRefusesAtOnce) {
    for (const std::string& journey : journeyNames()) {
        SCOPED_TRACE(journey);
        const LauncherRun run = runLauncher("--journey " + journey + " " + GetParam().options);
        if (run.status == Launcher::kUsage) {
            EXPECT_EQ(run.out, "") << "refused before anything runs";
            EXPECT_EQ(run.err.rfind("lirvo: " + journey + " needs ", 0), 0u) << run.err;
        } else {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.err, "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Options, JourneyOptionsTest, ::testing::ValuesIn(kOptionCases),
                         [](const ::testing::TestParamInfo<OptionCase>& info) { return info.param.name; });

} // namespace
} // namespace lirvo::launcher
