// The launcher on a phone whose proxy settings name a proxy auto-configuration
// script: the journeys show and send what they do without one.
#include "LauncherTestSupport.h"
#include "booking/BookingServer.h"
#include "support/TempDir.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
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
