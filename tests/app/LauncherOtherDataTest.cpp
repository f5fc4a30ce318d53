// The journeys against a service with other data than the booking stand-in's: its members and
// names are the stand-in's sample data, and a journey that signs in as one of them, or taps one,
// fails part-way. The failure names what the step owed to the sample data (a refused login with
// its alert, a text of it), not a restart of the service.
#include "LauncherTestSupport.h"
#include "booking/BookingServer.h"
#include "booking/Catalog.h"
#include "launcher/Launcher.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace lirvo::launcher {
namespace {

// The stand-in's data folder copied, one of its files changed by `change`.
void otherData(const std::string& folder, const std::string& file,
               const std::function<void(booking::Json&)>& change) {
    std::filesystem::copy(booking::BookingServer::defaultDataDirectory(), folder,
                          std::filesystem::copy_options::recursive);
    booking::Json data = booking::Json::parse(std::ifstream(folder + "/" + file));
    change(data);
    std::ofstream(folder + "/" + file, std::ios::trunc) << data.dump();
}

// Without the members the journeys sign in as.
void withoutTheSampleMembers(booking::Json& users) {
    booking::Json kept = booking::Json::array();
    for (const booking::Json& user : users)
        if (user["mobile"] != "10012345601" && user["mobile"] != "10012345602")
            kept.push_back(user);
    users = kept;
}

// The road's first hotel under another name.
void withTheRoadsHotelRenamed(booking::Json& hotels) {
    for (booking::Json& hotel : hotels)
        if (hotel["hotelname"] == "青禾精选(北京云岫店)")
            hotel["hotelname"] = "松间小筑(北京云岫店)";
}

// The members' orders under other numbers (130301000NN becomes 139901000NN).
void withTheOrdersRenumbered(booking::Json& users) {
    for (booking::Json& user : users)
        for (booking::Json& order : user["orders"]) {
            std::string id = order["orderid"].get<std::string>();
            if (id.rfind("130301000", 0) == 0)
                order["orderid"] = "139901000" + id.substr(9);
        }
}

// The stand-in's data with its members, hotels, orders and telephone numbers changed: a service
// with other data, as a journey meets one.
void otherDataThroughout(const std::string& folder) {
    std::filesystem::copy(booking::BookingServer::defaultDataDirectory(), folder,
                          std::filesystem::copy_options::recursive);
    const auto change = [&](const std::string& file, const std::function<void(booking::Json&)>& how) {
        booking::Json data = booking::Json::parse(std::ifstream(folder + "/" + file));
        how(data);
        std::ofstream(folder + "/" + file, std::ios::trunc) << data.dump();
    };
    change("users.json", [](booking::Json& users) {
        withTheOrdersRenumbered(users);
        for (booking::Json& user : users)
            for (const char* key : {"mobile", "username"})
                if (user.contains(key))
                    user[key] = "109" + user[key].get<std::string>().substr(3);
    });
    change("hotels.json", [](booking::Json& hotels) {
        for (booking::Json& hotel : hotels) {
            for (const char* key : {"hotelname", "shortname"})
                if (hotel.contains(key) && hotel[key].is_string())
                    hotel[key] = "另" + hotel[key].get<std::string>();
            if (hotel.contains("telephone"))
                hotel["telephone"] = "0000-11112222";
        }
    });
}

TEST(LauncherOtherDataTest, AFailureNamesWhatItOwesToTheSampleData) {
    struct Row {
        const char* journey;
        const char* file;
        void (*change)(booking::Json&);
        std::vector<std::string> says; // standard error, line by line
    };
    const Row rows[] = {
        // The launch (step 2, after the kept login) signs in as the kept member and is refused: its
        // alert is in the way of the first step. (That failure once named the alert's title alone,
        // and ended in a hint to start the service again.)
        {"booking",
         "users.json",
         &withoutTheSampleMembers,
         {"lirvo: step 3: an alert is in the way of scroll-to-end: 提示 / 手机号或密码错误 (press one of its "
          "buttons first)",
          "lirvo: the service refused the login of 10012345602 at step 2 (提示 / 手机号或密码错误): nobody "
          "is "
          "signed in since; 10012345602 is a member of the booking stand-in's sample data, which a service "
          "with other data does not have"}},
        {"account",
         "users.json",
         &withoutTheSampleMembers,
         {"lirvo: step 16: expected \"100****5601\" is not on the screen",
          "lirvo: \"100****5601\" is a member's mobile number (masked) of the booking stand-in's sample "
          "data: a service with other data does not show it",
          "lirvo: the service refused the login of 10012345601 at step 14 (提示 / 手机号或密码错误): nobody "
          "is signed in since; 10012345601 is a member of the booking stand-in's sample data, which a "
          "service with other data does not have"}},
        {"road",
         "hotels.json",
         &withTheRoadsHotelRenamed,
         {"lirvo: step 11: nothing to tap on the screen for tap \"青禾精选(北京云岫店)\"",
          "lirvo: \"青禾精选(北京云岫店)\" is a hotel of the booking stand-in's sample data: a service with "
          "other data does not show it"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.journey);
        support::TempDir dir;
        otherData(dir.file("data"), row.file, row.change);
        booking::BookingServer::Options options;
        options.dataDirectory = dir.file("data");
        booking::BookingServer server(options);
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        const LauncherRun run =
            runLauncher(std::string("--journey ") + row.journey + " --service " + server.baseAddress());
        EXPECT_EQ(run.status, Launcher::kStepFailed) << run.err;
        const std::vector<std::string> said = lines(run.err);
        ASSERT_EQ(said.size(), row.says.size()) << run.err;
        for (std::size_t i = 0; i < said.size(); ++i) {
            // A miss's nearest texts on show follow it: the rest of the line is the screen's.
            EXPECT_EQ(said[i].substr(0, row.says[i].size()), row.says[i]) << run.err;
        }
        // No restart is asked for: the service refused a member no earlier run removed.
        EXPECT_EQ(run.err.find("again"), std::string::npos) << run.err;
    }
}

// Every journey run against a service whose members, hotels, orders and telephone numbers are not
// the sample data's: each one that fails is marked as needing the sample data by --list-journeys, and
// its failure names what it owed (a login refused, a text or an order of the sample data), never a
// restart of the stand-in, on which nothing ran before (the check once took any second line, the
// restart hint alone among them).
TEST(LauncherOtherDataTest, EveryJourneyThatFailsOnOtherDataIsMarkedAndSaysWhatItOwed) {
    support::TempDir dir;
    otherDataThroughout(dir.file("data"));
    booking::BookingServer::Options options;
    options.dataDirectory = dir.file("data");
    const LauncherRun list = runLauncher("--list-journeys");
    for (const std::string& journey : journeyNames()) {
        SCOPED_TRACE(journey);
        // A service of its own for each: what one journey changes is none of the next one's failure.
        booking::BookingServer server(options);
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        const LauncherRun run = runLauncher("--journey " + journey + " --service " + server.baseAddress());
        if (run.status == 0 || run.status == Launcher::kUsage)
            continue;
        EXPECT_EQ(run.status, Launcher::kStepFailed) << run.err;
        const std::string listed = list.out.substr(list.out.find("\n" + journey + "  ") + 1);
        EXPECT_NE(listed.substr(0, listed.find('\n')).find("the stand-in's sample data"), std::string::npos)
            << listed.substr(0, listed.find('\n'));
        // What it owed, a line of its own: a text, an order or a member of the sample data.
        const std::vector<std::string> said = lines(run.err);
        EXPECT_TRUE(std::any_of(said.begin() + std::min<std::size_t>(1, said.size()), said.end(),
                                [](const std::string& line) {
                                    return line.find(" of the booking stand-in's sample data") !=
                                           std::string::npos;
                                }))
            << "a failure and what it owed: " << run.err;
        // Nothing ran against this stand-in before: no restart is asked for.
        EXPECT_EQ(run.err.find("earlier run"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("again"), std::string::npos) << run.err;
    }
}

// The pushed messages name orders of the sample data: against a service whose orders are numbered
// otherwise the order's detail says it does not exist, and the failure names the orders the run sent.
TEST(LauncherOtherDataTest, AnOrderThatDoesNotExistIsNamedWithTheSampleDataOrdersSent) {
    support::TempDir dir;
    otherData(dir.file("data"), "users.json", &withTheOrdersRenumbered);
    booking::BookingServer::Options options;
    options.dataDirectory = dir.file("data");
    booking::BookingServer server(options);
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    const LauncherRun run = runLauncher("--journey push --service " + server.baseAddress());
    EXPECT_EQ(run.status, Launcher::kStepFailed) << run.err;
    EXPECT_NE(run.err.find("lirvo: order 13030100002, sent at step "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(", is an order of the booking stand-in's sample data: a service with other data "
                           "does not have it\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("again"), std::string::npos) << run.err;
}

// A refused login's alert is quoted whole by a failure it is in the way of: its title alone
// ("提示") said nothing of why.
TEST(LauncherOtherDataTest, AnAlertInTheWayIsQuotedWithItsMessage) {
    const LauncherRun run =
        runScript("scroll-to-end\ntap [onStartButton:]\ntap-tab camera\n"
                  "tap \"请输入注册的手机号码\"\ntype \"10012345601\"\n"
                  "tap \"请输入登录密码\"\ntype \"not-the-one\"\ntap [login]\nscroll-to-end\n");
    EXPECT_EQ(run.status, Launcher::kStepFailed);
    // Against the stand-in of this process the member is there: only the refusal is told.
    EXPECT_EQ(run.err,
              "lirvo: an alert is in the way of scroll-to-end: 提示 / 手机号或密码错误 (press one of "
              "its buttons first)\nlirvo: the service refused the login of 10012345601 at step 9 (提示 "
              "/ 手机号或密码错误): nobody is signed in since\n");
}

} // namespace
} // namespace lirvo::launcher
