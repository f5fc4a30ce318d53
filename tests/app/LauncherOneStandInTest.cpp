// The journeys against one booking stand-in kept running, as `scripts/run --serve` keeps one: run one
// after another they do not collide (each that adds a guest adds a name no other leaves behind, each
// that books takes a room no other one books out), and a journey that fails on what an earlier one
// left says so, naming the journeys that may have left it. (Three booked the first hotel's
// guaranteed plan, whose one room the first took; `account` failed on the guest `booking-guests` left.)
#include "LauncherTestSupport.h"
#include "booking/BookingServer.h"
#include "launcher/Journeys.h"
#include "launcher/Launcher.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace lirvo::launcher {
namespace {

// The journeys in the order the README names them (the paragraph of `--list-journeys`).
std::vector<std::string> readmeOrder() {
    std::ifstream file(support::sourceDir() + "/README.md");
    std::stringstream text;
    text << file.rdbuf();
    const std::string readme = text.str();
    const std::size_t begin = readme.find("`scripts/run --list-journeys` names the journeys");
    const std::size_t end = readme.find("`--journey NAME`", begin);
    if (begin == std::string::npos || end == std::string::npos)
        return {};
    const std::string paragraph = readme.substr(begin, end - begin);
    std::vector<std::string> names;
    static const std::regex name("`([a-z-]+)`");
    for (auto it = std::sregex_iterator(paragraph.begin(), paragraph.end(), name);
         it != std::sregex_iterator(); ++it)
        if (Journeys::find((*it)[1]) != nullptr)
            names.push_back((*it)[1]);
    return names;
}

// Whether the journey can run against --service at all (it is refused at once otherwise).
bool runsAgainstAService(const std::string& journey) {
    return runLauncher("--journey " + journey + " --service http://127.0.0.1:9").status != Launcher::kUsage;
}

// Every journey once, in the README's order and in --list-journeys' order, each order against one
// stand-in started for it: all pass, but the two whose steps script the stand-in of this process,
// refused at once. (`account` after `booking-guests`, the README's order, once failed on the guest
// the first left.)
TEST(LauncherOneStandInTest, EveryJourneyPassesInEitherOrderAgainstOneStandIn) {
    const std::vector<std::string> listed = journeyNames();
    const std::vector<std::string> readme = readmeOrder();
    std::vector<std::string> sorted = readme;
    std::vector<std::string> all = listed;
    std::sort(sorted.begin(), sorted.end());
    std::sort(all.begin(), all.end());
    ASSERT_EQ(sorted, all) << "the README names every journey once";
    for (const std::vector<std::string>* order : {&readme, &listed}) {
        SCOPED_TRACE(order == &readme ? "the README's order" : "--list-journeys' order");
        booking::BookingServer server;
        ASSERT_TRUE(server.start());
        std::vector<std::string> refused;
        for (const std::string& journey : *order) {
            SCOPED_TRACE(journey);
            const LauncherRun run =
                runLauncher("--journey " + journey + " --service " + server.baseAddress());
            if (run.status == Launcher::kUsage) {
                EXPECT_EQ(run.out, "") << "refused at once";
                refused.push_back(journey);
                continue;
            }
            EXPECT_EQ(run.status, 0) << run.err;
        }
        std::sort(refused.begin(), refused.end());
        EXPECT_EQ(refused, (std::vector<std::string>{"account-new", "failures"}));
    }
}

// Each pair of a journey that changes the service and one that leans on what it leans on (the
// member it signs in as, the plan it books), taken from what the journeys declare, run in that
// order against a stand-in of its own; each journey that changes the service is paired with itself
// too (run twice). The second one passes, or fails with the hint naming the first, and naming
// only journeys that can run against --service.
TEST(LauncherOneStandInTest, AJourneyAfterOneThatChangedWhatItLeansOnPassesOrNamesIt) {
    struct Pair {
        std::string changer;
        std::string reliant;
    };
    std::vector<Pair> pairs;
    std::vector<std::string> serviceless; // refused against --service: never named as a changer
    for (const Journey& journey : Journeys::all()) {
        if (!runsAgainstAService(journey.name)) {
            serviceless.push_back(journey.name);
            continue;
        }
        if (journey.needs.freshService)
            pairs.push_back({journey.name, journey.name});
        for (const std::string& changer : Launcher::changersOf(journey))
            pairs.push_back({changer, journey.name});
    }
    ASSERT_FALSE(serviceless.empty());
    // The pair the README's order once failed on is among them.
    EXPECT_TRUE(std::any_of(pairs.begin(), pairs.end(), [](const Pair& pair) {
        return pair.changer == "booking-guests" && pair.reliant == "account";
    }));
    int failed = 0;
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.changer + " then " + pair.reliant);
        booking::BookingServer server;
        ASSERT_TRUE(server.start());
        const std::string service = " --service " + server.baseAddress();
        ASSERT_EQ(runLauncher("--journey " + pair.changer + service).status, 0);
        const LauncherRun run = runLauncher("--journey " + pair.reliant + service);
        if (run.status == 0)
            continue;
        ++failed;
        EXPECT_EQ(run.status, Launcher::kStepFailed) << run.err;
        const std::vector<std::string> said = lines(run.err);
        ASSERT_EQ(said.size(), 2u) << run.err;
        const std::string& hint = said[1];
        EXPECT_EQ(hint.rfind("lirvo: the failure meets what an earlier run leaves (", 0), 0u) << hint;
        EXPECT_NE(hint.find("start it again (scripts/run --serve) and run the journey again"),
                  std::string::npos)
            << hint;
        const std::string named = pair.changer == pair.reliant
                                      ? "an earlier run of " + pair.changer + " itself"
                                      : "; " + pair.changer + ", which leans on its ";
        EXPECT_NE(hint.find(named), std::string::npos) << hint;
        for (const std::string& journey : serviceless)
            EXPECT_EQ(hint.find(" " + journey + ", which leans"), std::string::npos) << hint;
    }
    // The journeys that change the service and fail on their own earlier run (a room booked out,
    // a guest already there, photos uploaded, a review written) are among the pairs.
    EXPECT_GE(failed, 4);
}

// The journeys that change the service (each runs against --service).
std::vector<std::string> changers() {
    std::vector<std::string> names;
    for (const Journey& journey : Journeys::all())
        if (!journey.changes.empty())
            names.push_back(journey.name);
    return names;
}

// The step numbers of a transcript's headers ("== 17. tap-at 290 96 == ..."), each with its lines.
std::vector<std::pair<int, std::vector<std::string>>> stepsOf(const std::string& transcript) {
    std::vector<std::pair<int, std::vector<std::string>>> steps;
    static const std::regex header("^== ([0-9]+)\\. .*");
    for (const std::string& line : lines(transcript)) {
        std::smatch match;
        if (std::regex_match(line, match, header))
            steps.push_back({std::stoi(match[1]), {}});
        else if (!steps.empty())
            steps.back().second.push_back(line);
    }
    return steps;
}

// Each journey that changes the service, run twice on one stand-in, the first run's calls that alter
// or take back what it added refused (as a run cut short before them leaves it): the second run
// passes, or fails where what the first left shows (the alert of a refusal, a plan row without its
// book button, a count of photos, a stay no longer waiting) or at the very next step, never steps
// later on a field still holding what was typed; and its hint names the step where that first
// showed. (`booking-guests` failed at step 19 on the guest its add at step 17 was refused, the hint
// naming step 19; `account` two steps after its add.)
class ChangerTwice : public ::testing::TestWithParam<std::string> {};

TEST_P(ChangerTwice, FailsWhereWhatTheFirstRunLeftShows) {
    const std::string journey = GetParam();
    booking::BookingServer server;
    ASSERT_TRUE(server.start());
    for (const char* path :
         {"/v20/userModifyCommonGuest.php", "/v20/userDelCommonGuest.php", "/v20/CancelOrder.php"})
        server.failWithStatus(path, 503);
    const std::string options = "--journey " + journey + " --service " + server.baseAddress();
    runLauncher(options);
    server.clearScripts();
    const LauncherRun run = runLauncher(options);
    if (run.status == 0)
        return;
    ASSERT_EQ(run.status, Launcher::kStepFailed) << run.err;
    const std::vector<std::string> said = lines(run.err);
    ASSERT_EQ(said.size(), 2u) << run.err;
    std::smatch failure;
    ASSERT_TRUE(std::regex_search(said[0], failure, std::regex("^lirvo: step ([0-9]+): "))) << said[0];
    const int failed = std::stoi(failure[1]);
    const std::string& hint = said[1];
    EXPECT_NE(hint.find("an earlier run of " + journey + " itself"), std::string::npos) << hint;
    std::smatch shown;
    int shownAt = 0;
    if (std::regex_search(hint, shown, std::regex("as the alert of step ([0-9]+) says: ([^)]*)\\)"))) {
        shownAt = std::stoi(shown[1]);
        // The step where that alert first showed.
        const std::string alert = "alert: " + shown[2].str();
        int first = 0;
        for (const auto& [step, stepLines] : stepsOf(run.out))
            if (first == 0 && std::any_of(stepLines.begin(), stepLines.end(),
                                          [&](const std::string& line) { return line.rfind(alert, 0) == 0; }))
                first = step;
        EXPECT_EQ(shownAt, first) << hint << "\n" << run.out;
    } else {
        ASSERT_TRUE(std::regex_search(hint, shown, std::regex(" at step ([0-9]+)\\)"))) << hint;
        shownAt = std::stoi(shown[1]);
    }
    EXPECT_TRUE(failed == shownAt || failed == shownAt + 1)
        << "failed at step " << failed << ", what the first run left showed at step " << shownAt << "\n"
        << run.err;
}

INSTANTIATE_TEST_SUITE_P(Journeys, ChangerTwice, ::testing::ValuesIn(changers()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return asTestName(info.param);
                         });

} // namespace
} // namespace lirvo::launcher
