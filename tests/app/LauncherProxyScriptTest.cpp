// The launcher on a phone whose proxy settings name a proxy auto-configuration
// script: the journeys show and send what they do without one.
#include "LauncherTestSupport.h"
#include "booking/BookingServer.h"
#include "support/TempDir.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace lirvo::launcher {
namespace {

// What the app's log says when the embedded stand-in gave up waiting for the
// client to be at rest before an answer (ClientAtRest).
constexpr const char* kAnsweredBusy = "the booking stand-in answers without the client at rest";

std::vector<std::string> requestLines(const std::string& transcript) {
    std::vector<std::string> found;
    for (const std::string& line : lines(transcript))
        if (line.rfind("request: ", 0) == 0)
            found.push_back(line);
    return found;
}

// Each step's request lines, sorted: requests that waited for their script
// may end in another order than without one.
std::vector<std::vector<std::string>> requestLinesPerStep(const std::string& transcript) {
    std::vector<std::vector<std::string>> steps;
    for (const std::string& line : lines(transcript)) {
        if (line.rfind("== ", 0) == 0)
            steps.emplace_back();
        else if (line.rfind("request: ", 0) == 0 && !steps.empty())
            steps.back().push_back(line);
    }
    for (std::vector<std::string>& step : steps)
        std::sort(step.begin(), step.end());
    return steps;
}

std::vector<std::string> linesHolding(const std::string& text, const std::string& words) {
    std::vector<std::string> found;
    for (const std::string& line : lines(text))
        if (line.find(words) != std::string::npos)
            found.push_back(line);
    return found;
}

// A script that cannot answer costs one wait, not one per request: behind a
// helper that never begins, or a script that loops for ever, the road sent
// the same requests as without a script, but each of its sixty-odd requests
// waited its 2 s (two minutes in all), or half a second, one after another,
// each with a line of its own in the log. Now the helper is started once for
// the script, and the script run once for each host, each said once.
TEST(LauncherProxyScriptTest, ARoadBehindAScriptThatCannotAnswerWaitsOnceAndSendsWhatItSendsWithoutOne) {
    support::TempDir dir;
    std::ofstream(dir.file("direct.pac")) << "function FindProxyForURL(url, host) { return 'DIRECT'; }\n";
    std::ofstream(dir.file("loops.pac")) << "function FindProxyForURL(url, host) { while (true) {} }\n";
    const std::string starts = dir.file("starts");
    const std::string neverBegins = dir.file("never-begins");
    std::ofstream(neverBegins) << "#!/bin/sh\necho started >> '" << starts << "'\nexec sleep 60\n";
    ASSERT_EQ(::chmod(neverBegins.c_str(), 0700), 0);

    const LauncherRun plain = runLauncher("--journey road --log");
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_FALSE(requestLines(plain.out).empty());
    struct Case {
        const char* name;
        std::string environment;
        const char* logged; // the words of the line said once per thing remembered
        bool perHost;       // remembered for each host (else for the script)
    };
    const Case cases[] = {
        {"a helper that never begins",
         "auto_proxy='file://" + dir.file("direct.pac") + "' LIRVO_PROXY_SCRIPT_HELPER='" + neverBegins + "'",
         "no helper is started for this script for 60 s", false},
        {"a script that loops for ever", "auto_proxy='file://" + dir.file("loops.pac") + "'",
         "it is not run for ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LauncherRun scripted = runLauncher("--journey road --log", c.environment);
        ASSERT_EQ(scripted.status, 0) << scripted.err;
        EXPECT_EQ(requestLinesPerStep(scripted.out), requestLinesPerStep(plain.out));
        const std::vector<std::string> said = linesHolding(scripted.err, c.logged);
        // Every request that went direct without its script is behind one of these lines.
        EXPECT_EQ(linesHolding(scripted.err, "going direct"), said) << scripted.err;
        if (c.perHost) {
            ASSERT_FALSE(said.empty()) << scripted.err;
            EXPECT_EQ(std::set<std::string>(said.begin(), said.end()).size(), said.size()) << scripted.err;
        } else {
            EXPECT_EQ(said.size(), 1u) << scripted.err;
            std::ifstream in(starts);
            std::size_t started = 0;
            for (std::string line; std::getline(in, line);)
                ++started;
            EXPECT_EQ(started, 1u);
        }
        std::printf("[ figures ] %s: %zu log line(s) for what was remembered\n", c.name, said.size());
    }
}

// The road behind a script that answers DIRECT, read from a file or
// downloaded: each request waits for its script, then goes out and is
// logged as the client's own, so the stand-in's wait for the client at rest
// never runs out (it held every answer its two seconds, and the road took a
// minute instead of half a second), and the transcript lists the same
// requests in the same order (some came out of order, one went missing).
TEST(LauncherProxyScriptTest, TheRoadBehindADirectScriptIsTheRoadWithoutOne) {
    support::TempDir dir;
    const std::string direct = "function FindProxyForURL(url, host) { return 'DIRECT'; }\n";
    std::ofstream(dir.file("direct.pac")) << direct;
    support::TestHttpServer scripts;
    scripts.route("/direct.pac", [&](const support::TestHttpRequest&) {
        return support::TestHttpReply::text(direct, "application/x-ns-proxy-autoconfig");
    });

    const LauncherRun plain = runLauncher("--journey road --log");
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(plain.err.find(kAnsweredBusy), std::string::npos) << plain.err;
    ASSERT_FALSE(requestLines(plain.out).empty());
    struct Case {
        const char* name;
        std::string setting;
    };
    const Case cases[] = {
        {"a local script", "file://" + dir.file("direct.pac")},
        {"a downloaded script", scripts.url("/direct.pac")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LauncherRun scripted = runLauncher("--journey road --log", "auto_proxy='" + c.setting + "'");
        ASSERT_EQ(scripted.status, 0) << scripted.err;
        EXPECT_EQ(scripted.err.find(kAnsweredBusy), std::string::npos) << scripted.err;
        EXPECT_EQ(requestLines(scripted.out), requestLines(plain.out));
        EXPECT_EQ(scripted.out, plain.out);
    }
}

// Against a running service the request lines are the client's own record,
// which a request that had waited for its script never reached: the
// transcript listed no request at all.
TEST(LauncherProxyScriptTest, AgainstARunningServiceTheRequestsBehindAScriptAreListed) {
    support::TempDir dir;
    std::ofstream(dir.file("direct.pac")) << "function FindProxyForURL(url, host) { return 'DIRECT'; }\n";
    booking::BookingServer server;
    ASSERT_TRUE(server.start());
    const std::string options = "--journey first-launch --service " + server.baseAddress();
    const LauncherRun plain = runLauncher(options);
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_FALSE(requestLines(plain.out).empty());
    const LauncherRun scripted = runLauncher(options, "auto_proxy='file://" + dir.file("direct.pac") + "'");
    ASSERT_EQ(scripted.status, 0) << scripted.err;
    EXPECT_EQ(requestLines(scripted.out), requestLines(plain.out));
}

} // namespace
} // namespace lirvo::launcher
