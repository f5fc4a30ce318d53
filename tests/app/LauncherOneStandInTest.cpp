// The journeys against one booking stand-in kept running, as `scripts/run --serve` keeps one: run one
// after another they do not collide (each that adds a guest adds a name no other leaves behind, each
// that books takes a room no other one books out), and a journey that fails on what an earlier one
// left says so, naming the journeys that may have left it. (Three booked the first hotel's
// guaranteed plan, whose one room the first took; `account` failed on the guest `booking-guests` left.)
#include "LauncherTestSupport.h"
#include "booking/BookingServer.h"
#include "launcher/Command.h"
#include "launcher/Journeys.h"
#include "launcher/Launcher.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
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
bool runsAgainstAService(const Journey& journey) {
    return Launcher::embeddedServiceVerbs(journey).empty();
}

// What the journey's steps sign in as or book: the member, remembered or typed at the login screen
// ("member 10012345601"), and the plan ("plan 3 of hotel 1").
std::vector<std::string> signsInOrBooks(const Journey& journey) {
    std::vector<std::string> held;
    std::string hotel;
    bool atMobileField = false; // the login screen's mobile field was tapped last
    for (const std::vector<std::string>* lines : {&journey.beforeLaunch, &journey.commands})
        for (const std::string& line : *lines) {
            std::string error;
            const std::optional<Command> command = Command::parse(line, &error);
            if (!command)
                continue;
            std::string what;
            if (command->verb == "remember-login")
                what = "member " + command->argument.substr(0, command->argument.find(' '));
            else if (command->verb == "type" && atMobileField)
                what = "member " + command->argument;
            else if (command->verb == "open-hotel")
                hotel = command->argument;
            else if (command->verb == "book-plan" && !hotel.empty())
                what = "plan " + command->argument + " of hotel " + hotel;
            atMobileField = command->verb == "tap" && command->argument == "请输入注册的手机号码";
            if (!what.empty() && std::find(held.begin(), held.end(), what) == held.end())
                held.push_back(what);
        }
    return held;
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

// A journey that changes the service, then another that signs in as one of its members or books
// one of its plans.
struct Pair {
    std::string changer;
    std::string reliant;
};

void PrintTo(const Pair& pair, std::ostream* out) {
    *out << pair.changer << " then " << pair.reliant;
}

std::vector<Pair> pairs() {
    std::vector<Pair> found;
    for (const Journey& reliant : Journeys::all()) {
        if (!runsAgainstAService(reliant))
            continue;
        const std::vector<std::string> own = signsInOrBooks(reliant);
        for (const Journey& changer : Journeys::all()) {
            if (changer.name == reliant.name || changer.changes.empty())
                continue;
            const std::vector<std::string> theirs = signsInOrBooks(changer);
            if (std::any_of(theirs.begin(), theirs.end(), [&](const std::string& what) {
                    return std::count(own.begin(), own.end(), what);
                }))
                found.push_back({changer.name, reliant.name});
        }
    }
    return found;
}

// What each journey changes and leans on is a member it signs in as or a plan it books (the
// journeys' table names them), and what changes it is a journey that runs against --service.
TEST(LauncherOneStandInTest, WhatAJourneyChangesOrLeansOnIsOfItsOwnSteps) {
    for (const Journey& journey : Journeys::all()) {
        SCOPED_TRACE(journey.name);
        EXPECT_TRUE(journey.changes.empty() || runsAgainstAService(journey));
        const std::vector<std::string> own = signsInOrBooks(journey);
        for (const std::vector<std::string>* list : {&journey.changes, &journey.leansOn})
            for (const std::string& what : *list) {
                EXPECT_TRUE(std::any_of(std::begin(kServiceKinds), std::end(kServiceKinds),
                                        [&](const char* kind) { return what.rfind(kind, 0) == 0; }))
                    << what;
                EXPECT_TRUE(std::any_of(own.begin(), own.end(), [&](const std::string& step) {
                    return what.size() >= step.size() &&
                           what.compare(what.size() - step.size(), step.size(), step) == 0;
                })) << what;
            }
    }
}

// Each pair of a journey that changes the service and another that signs in as one of its members or
// books one of its plans, run in that order against a stand-in of its own: the second one passes, or
// fails with the restart hint naming the first (the journeys' table says what each changes and leans
// on, so a failure the table does not foresee shows here). Each pair is a test of its own, short on
// a loaded machine. (Run twice, each journey that changes the service is ChangerTwice's.)
class ChangerThenReliant : public ::testing::TestWithParam<Pair> {};

TEST_P(ChangerThenReliant, PassesOrNamesTheChanger) {
    const Pair& pair = GetParam();
    booking::BookingServer server;
    ASSERT_TRUE(server.start());
    const std::string service = " --service " + server.baseAddress();
    ASSERT_EQ(runLauncher("--journey " + pair.changer + service).status, 0);
    const LauncherRun run = runLauncher("--journey " + pair.reliant + service);
    if (run.status == 0)
        return;
    EXPECT_EQ(run.status, Launcher::kStepFailed) << run.err;
    const std::vector<std::string> said = lines(run.err);
    ASSERT_EQ(said.size(), 2u) << run.err;
    const std::string& hint = said[1];
    EXPECT_EQ(hint.rfind("lirvo: the failure meets what an earlier run leaves (", 0), 0u) << hint;
    EXPECT_NE(hint.find("start it again (scripts/run --serve) and run the journey again"), std::string::npos)
        << hint;
    EXPECT_NE(hint.find("; " + pair.changer + ", which changes the "), std::string::npos) << hint;
}

INSTANTIATE_TEST_SUITE_P(Pairs, ChangerThenReliant, ::testing::ValuesIn(pairs()),
                         [](const ::testing::TestParamInfo<Pair>& info) {
                             return asTestName(info.param.changer) + "_then_" +
                                    asTestName(info.param.reliant);
                         });

// The pairs are those of a shared member or plan: among them the pair the README's order once
// failed on (`account` after `booking-guests`, both signing in as 10012345601), and the two that book
// one plan.
TEST(LauncherOneStandInTest, ThePairsAreThoseOfASharedMemberOrPlan) {
    const std::vector<Pair> all = pairs();
    for (const auto& [changer, reliant] : {std::pair<std::string, std::string>{"booking-guests", "account"},
                                           {"booking", "booking-guests"},
                                           {"saved-card", "booking-refused"}}) {
        EXPECT_TRUE(
            std::any_of(all.begin(), all.end(),
                        [&](const Pair& pair) { return pair.changer == changer && pair.reliant == reliant; }))
            << changer << " then " << reliant;
    }
    for (const Pair& pair : all) {
        for (const std::string& name : Launcher::changersOf(*Journeys::find(pair.reliant)))
            EXPECT_TRUE(runsAgainstAService(*Journeys::find(name))) << name;
    }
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
    // Journeys whose changes cannot cause the failure are not named: none adds that guest, books
    // that plan, uploads that member's stay photos or writes that member's reviews. (A guest refused
    // in `account` or `booking-guests` named `photos` and `my-comments`, which sign in as the member.)
    const std::map<std::string, std::vector<std::string>> unrelated = {
        {"account", {"photos", "my-comments", "booking-guests", "frequent-guests"}},
        {"booking-guests", {"photos", "my-comments", "booking", "account"}},
        {"photos", {"my-comments", "booking-guests", "account"}},
        {"my-comments", {"photos", "booking-guests", "account"}},
        {"guarantee", {"booking", "saved-card"}},
    };
    if (const auto it = unrelated.find(journey); it != unrelated.end()) {
        for (const std::string& other : it->second) {
            EXPECT_EQ(hint.find("; " + other + ", which"), std::string::npos) << other << " named: " << hint;
        }
    }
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
