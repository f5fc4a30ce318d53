// What every journey's transcript must hold as a reader reads it: every
// picture a screen asks for is in the bundle, and no secret (a typed or
// remembered password, a login, registration or reset code worked out from
// one, an access token a stand-in issues) shows in clear, neither in the
// transcript (which carries the stand-ins' request logs and the peers'
// lines) nor in the app's log.
#include "LauncherTestSupport.h"
#include "kiteweb/KiteLoginEndpoints.h"
#include "launcher/Command.h"
#include "launcher/Journeys.h"
#include "robin/RobinApiServer.h"
#include "service/Constants.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace lirvo::launcher {
namespace {

// The step headers of a transcript, in order ("type \"***\"").
std::vector<std::string> stepHeaders(const std::string& transcript) {
    static const std::regex header("^== [0-9]+\\. (.*) == [0-9-]+ [0-9:]+$");
    std::vector<std::string> headers;
    std::istringstream in(transcript);
    std::smatch match;
    for (std::string line; std::getline(in, line);)
        if (std::regex_match(line, match, header))
            headers.push_back(match[1].str());
    return headers;
}

std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Secrets shorter than this (a card's security code "123") are not looked
// for: they show as parts of other numbers.
constexpr std::size_t kShortestSecret = 6;

// The secrets of one run: the passwords the journey types into password
// fields (a step whose header prints `type "***"`) or remembers, the codes
// of the login, registration and reset requests worked out from them with
// every mobile number of the journey (and, for the reset, every
// verification code the phone received), and the stand-ins' access tokens.
std::set<std::string> secretsOf(const Journey& journey, const std::string& transcript, std::string* problem) {
    std::vector<Command> commands;
    std::string error;
    auto add = [&](const std::vector<std::string>& lines) {
        for (const std::string& line : lines)
            if (std::optional<Command> command = Command::parse(line, &error))
                commands.push_back(*command);
    };
    add(journey.beforeLaunch);
    commands.push_back(*Command::parse("launch", &error));
    add(journey.commands);
    const std::vector<std::string> headers = stepHeaders(transcript);
    if (headers.size() != commands.size()) {
        *problem = std::to_string(headers.size()) + " steps printed for " + std::to_string(commands.size()) +
                   " commands";
        return {};
    }

    std::set<std::string> passwords;
    std::set<std::string> mobiles;
    static const std::regex mobile("1[0-9]{10}");
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const Command& command = commands[i];
        if (command.verb == "type" && headers[i] == "type \"***\"")
            passwords.insert(command.argument);
        if (command.verb == "type" && std::regex_match(command.argument, mobile))
            mobiles.insert(command.argument);
        if (command.verb == "sms" || command.verb == "type-sms")
            mobiles.insert(command.argument);
        if (command.verb == "remember-login") {
            const std::vector<std::string> given = wordsOf(command.argument);
            if (given.size() == 2) {
                mobiles.insert(given[0]);
                passwords.insert(given[1]);
            }
        }
    }
    std::set<std::string> verificationCodes;
    static const std::regex texted("验证码 ([0-9]{6})");
    for (auto it = std::sregex_iterator(transcript.begin(), transcript.end(), texted);
         it != std::sregex_iterator(); ++it)
        verificationCodes.insert((*it)[1].str());

    std::set<std::string> secrets;
    for (const std::string& password : passwords) {
        if (password.size() >= kShortestSecret)
            secrets.insert(password);
        for (const std::string& number : mobiles) {
            secrets.insert(Constants::requestCode({number, password})); // login, registration
            for (const std::string& code : verificationCodes)
                secrets.insert(Constants::requestCode({number, password, code})); // reset
        }
    }
    secrets.insert("A1B2C3D4E5F60718293A4B5C6D7E8F90"); // the Kite apps' and the launcher's session token
    secrets.insert(kiteweb::KiteLoginEndpoints::Script{}.accessToken);
    secrets.insert(robin::RobinApiServer::kGrantedToken);
    return secrets;
}

class JourneyTranscriptTest : public ::testing::TestWithParam<std::string> {};

TEST_P(JourneyTranscriptTest, ShowsEveryPictureAndNoSecret) {
    const Journey* journey = Journeys::find(GetParam());
    ASSERT_NE(journey, nullptr);
    const LauncherRun run = runLauncher("--journey " + journey->name + " --log");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    // A picture the bundle lacks is listed at the end of the log.
    EXPECT_EQ(run.err.find("could not load the image named"), std::string::npos) << run.err;
    std::string problem;
    const std::set<std::string> secrets = secretsOf(*journey, run.out, &problem);
    ASSERT_TRUE(problem.empty()) << problem;
    for (const std::string& secret : secrets) {
        EXPECT_EQ(run.out.find(secret), std::string::npos) << "in the transcript: " << secret;
        EXPECT_EQ(run.err.find(secret), std::string::npos) << "in the log: " << secret;
    }
}

INSTANTIATE_TEST_SUITE_P(Journeys, JourneyTranscriptTest, ::testing::ValuesIn(journeyNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return asTestName(info.param);
                         });

} // namespace
} // namespace lirvo::launcher
