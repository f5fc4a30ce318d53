// The launcher on a phone whose proxy settings name a proxy auto-configuration
// script: the journeys show and send what they do without one.
#include "LauncherTestSupport.h"
#include "booking/BookingServer.h"
#include "support/TempDir.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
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

// The processes of a process group still running (zombies, ended and waiting
// to be reaped, do not count), from /proc.
std::vector<pid_t> runningInGroup(pid_t group) {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(close + 1));
        char state = '?';
        long parent = 0;
        long processGroup = 0;
        fields >> state >> parent >> processGroup;
        if (processGroup == group && state != 'Z' && state != 'X')
            found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return found;
}

// The child processes of `parent`, from /proc.
std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(close + 1));
        char state = '?';
        long parentId = 0;
        fields >> state >> parentId;
        if (parentId == parent && state != 'Z')
            found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return found;
}

// Starts the launcher with `environment` added to this process's, its output
// thrown away.
pid_t startLauncherWith(const std::vector<std::pair<std::string, std::string>>& environment,
                        std::vector<std::string> arguments) {
    std::vector<char*> argv;
    std::string program = LIRVO_LAUNCHER;
    argv.push_back(program.data());
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execv(LIRVO_LAUNCHER, argv.data());
        _exit(127);
    }
    return child;
}

bool waitUntil(const std::function<bool()>& condition, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A script that cannot answer costs one wait, not one per request: behind a
// helper that never begins, or a script that loops for ever, the road sent
// the same requests as without a script, but each of its sixty-odd requests
// waited its 2 s (two minutes in all), or half a second, one after another,
// each with a line of its own in the log. Now the helper is started once
// whatever script it is given, and the script run once for each host, each
// said once; a script is known by its address, so a downloaded one whose
// text changes with every download (a counter in a comment), or two served
// in turn, are one script.
TEST(LauncherProxyScriptTest, ARoadBehindAScriptThatCannotAnswerWaitsOnceAndSendsWhatItSendsWithoutOne) {
    support::TempDir dir;
    const std::string direct = "function FindProxyForURL(url, host) { return 'DIRECT'; }\n";
    const std::string loops = "function FindProxyForURL(url, host) { while (true) {} }\n";
    std::ofstream(dir.file("direct.pac")) << direct;
    std::ofstream(dir.file("loops.pac")) << loops;
    std::atomic<int> downloads{0};
    support::TestHttpServer scripts;
    scripts.route("/counted.pac", [&](const support::TestHttpRequest&) {
        return support::TestHttpReply::text(direct + "// download " + std::to_string(downloads.fetch_add(1)),
                                            "application/x-ns-proxy-autoconfig");
    });
    scripts.route("/in-turn.pac", [&](const support::TestHttpRequest&) {
        return support::TestHttpReply::text(downloads.fetch_add(1) % 2
                                                ? loops
                                                : "function FindProxyForURL(url, host) "
                                                  "{ for (var i = 0; ; i++) {} }\n",
                                            "application/x-ns-proxy-autoconfig");
    });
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
         "no helper is started for any script for 60 s", false},
        {"a script that loops for ever", "auto_proxy='file://" + dir.file("loops.pac") + "'",
         "it is not run for ", true},
        {"a download whose text changes each time, behind a helper that never begins",
         "auto_proxy='" + scripts.url("/counted.pac") + "' LIRVO_PROXY_SCRIPT_HELPER='" + neverBegins + "'",
         "no helper is started for any script for 60 s", false},
        {"two looping downloads in turn", "auto_proxy='" + scripts.url("/in-turn.pac") + "'",
         "it is not run for ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(starts.c_str());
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

std::size_t linesOf(const std::string& path) {
    std::ifstream in(path);
    std::size_t count = 0;
    for (std::string line; std::getline(in, line);)
        ++count;
    return count;
}

// A script or helper that fails after working a while costs one wait: it is
// run once for each host and then skipped for a minute, as a script over its
// budget is. The road behind a script that threw after 170 ms of work, or
// behind a helper that began and ended 0.15 s later, ran it for each of its
// sixty-odd requests, one after another (12 s against 1.5 s). One that
// fails at once costs nothing and is still run for every request. Each
// helper here serves one run and ends, so its starts are the runs; the log
// says each failure once per host.
TEST(LauncherProxyScriptTest, ARoadBehindAScriptThatFailsSlowlyRunsItOnceForEachHost) {
    support::TempDir dir;
    std::ofstream(dir.file("direct.pac")) << "function FindProxyForURL(url, host) { return 'DIRECT'; }\n";
    std::ofstream(dir.file("throws.pac"))
        << "function FindProxyForURL(url, host) { var t = Date.now(); while (Date.now() - t < 300) {} "
           "throw new Error('broken after work'); }\n";
    const std::string starts = dir.file("starts");
    // (One that answers at once writes its begin and its answer in one write: a `sleep 0` between
    // them is a process of its own, whose start on a loaded machine can take longer than a slow
    // failure's threshold.)
    auto helper = [&](const std::string& name, const std::string& wait, const std::string& reply) {
        const std::string path = dir.file(name);
        std::ofstream script(path);
        script << "#!/bin/sh\necho started >> '" << starts << "'\n";
        if (wait == "0")
            script << "printf 'run\\n" << reply << "'\n";
        else
            script << "printf 'run\\n'\nsleep " << wait << "\nprintf '" << reply << "'\n";
        script.close();
        EXPECT_EQ(::chmod(path.c_str(), 0700), 0);
        return path;
    };
    const LauncherRun plain = runLauncher("--journey road --log");
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::size_t requests = requestLines(plain.out).size();
    ASSERT_GT(requests, 10u);
    const std::string direct = "auto_proxy='file://" + dir.file("direct.pac") + "'";
    struct Case {
        const char* name;
        std::string environment;
        const char* logged;  // the words of the line said once per host
        bool countsRuns;     // its helper's starts are its runs
        bool runForEachHost; // else for every request
    };
    const Case cases[] = {
        {"a script that throws after 0.3 s of work", "auto_proxy='file://" + dir.file("throws.pac") + "'",
         "it is not run for ", false, true},
        {"a helper that answers that the script threw 0.3 s after it began",
         direct + " LIRVO_PROXY_SCRIPT_HELPER='" + helper("throws-late", "0.3", "1\\n6\\nthrown") + "'",
         "it is not run for ", true, true},
        {"a helper that begins and ends 0.3 s later",
         direct + " LIRVO_PROXY_SCRIPT_HELPER='" + helper("ends-late", "0.3", "") + "'", "it is not run for ",
         true, true},
        {"a helper that answers that the script threw at once",
         direct + " LIRVO_PROXY_SCRIPT_HELPER='" + helper("throws-at-once", "0", "1\\n6\\nthrown") + "'",
         "gave no answer", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(starts.c_str());
        const LauncherRun scripted = runLauncher("--journey road --log", c.environment);
        ASSERT_EQ(scripted.status, 0) << scripted.err;
        EXPECT_EQ(requestLinesPerStep(scripted.out), requestLinesPerStep(plain.out));
        const std::vector<std::string> said = linesHolding(scripted.err, c.logged);
        EXPECT_EQ(linesHolding(scripted.err, "going direct"), said) << scripted.err;
        ASSERT_FALSE(said.empty()) << scripted.err;
        EXPECT_EQ(std::set<std::string>(said.begin(), said.end()).size(), said.size()) << scripted.err;
        // Run once for each host, or for each request the transcript lists at least.
        if (c.countsRuns && c.runForEachHost) {
            EXPECT_EQ(linesOf(starts), said.size());
        } else if (c.countsRuns) {
            EXPECT_GE(linesOf(starts), requests);
        }
        std::printf("[ figures ] %s: %zu log line(s), %zu helper start(s) for %zu requests\n", c.name,
                    said.size(), linesOf(starts), requests);
    }
}

// A script that cannot be downloaded or read is said once per host a
// minute: the road's sixty-odd requests each said it (63 lines alike).
TEST(LauncherProxyScriptTest, ARoadBehindAScriptThatCannotBeReadSaysSoOnce) {
    support::TempDir dir;
    // A port that takes no connection: one this test held and let go.
    const int holder = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);
    close(holder);
    const LauncherRun plain = runLauncher("--journey road --log");
    ASSERT_EQ(plain.status, 0) << plain.err;
    struct Case {
        const char* name;
        std::string address;
        const char* logged;
    };
    const Case cases[] = {
        {"a file that is not there", "file://" + dir.file("missing.pac"), "could not be read"},
        {"a folder", "file://" + dir.path(), "could not be read"},
        {"a server that takes no connection",
         "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/script.pac",
         "could not be downloaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LauncherRun scripted = runLauncher("--journey road --log", "auto_proxy='" + c.address + "'");
        ASSERT_EQ(scripted.status, 0) << scripted.err;
        EXPECT_EQ(requestLinesPerStep(scripted.out), requestLinesPerStep(plain.out));
        const std::vector<std::string> said = linesHolding(scripted.err, c.logged);
        EXPECT_EQ(linesHolding(scripted.err, "going direct"), said) << scripted.err;
        ASSERT_FALSE(said.empty()) << scripted.err;
        EXPECT_EQ(std::set<std::string>(said.begin(), said.end()).size(), said.size()) << scripted.err;
        std::printf("[ figures ] %s: %zu log line(s)\n", c.name, said.size());
    }
}

// A launcher ended by a signal while a request waits for its script ends the
// helper with its whole process group, whatever program the helper is: a
// helper that is not ours (here sh, running sleep) does not end when its
// channel closes, and was left behind with what it started, their parent 1.
// Killed outright (nothing can be done then), the project's own helper ends
// itself once its channel closes.
TEST(LauncherProxyScriptTest, ALauncherEndedBySignalLeavesNothingOfItsHelpersGroup) {
    support::TempDir dir;
    std::ofstream(dir.file("direct.pac")) << "function FindProxyForURL(url, host) { return 'DIRECT'; }\n";
    const std::string helperIds = dir.file("helpers");
    const std::string shellHelper = dir.file("sh-helper");
    std::ofstream(shellHelper) << "#!/bin/sh\necho $$ >> '" << helperIds << "'\nsleep 60\nexit 0\n";
    ASSERT_EQ(::chmod(shellHelper.c_str(), 0700), 0);
    // A service that takes the connection and never answers: the launcher
    // waits, its requests behind the script.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 64), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string service = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));

    struct Case {
        const char* name;
        bool shellHelper;
        int signal;
    };
    const Case cases[] = {
        {"sh and sleep, SIGTERM", true, SIGTERM}, {"sh and sleep, SIGINT", true, SIGINT},
        {"sh and sleep, SIGHUP", true, SIGHUP},   {"our helper, SIGTERM", false, SIGTERM},
        {"our helper, SIGINT", false, SIGINT},    {"our helper, SIGHUP", false, SIGHUP},
        {"our helper, SIGKILL", false, SIGKILL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(helperIds.c_str());
        std::vector<std::pair<std::string, std::string>> environment = {
            {"auto_proxy", "file://" + dir.file("direct.pac")}};
        if (c.shellHelper)
            environment.emplace_back("LIRVO_PROXY_SCRIPT_HELPER", shellHelper);
        const pid_t launcher = startLauncherWith(environment, {"--service", service});
        ASSERT_GT(launcher, 0);
        // The helper's group: sh and its sleep (sh writes its id), or our
        // helper, the launcher's one child.
        pid_t group = 0;
        if (c.shellHelper) {
            EXPECT_TRUE(waitUntil(
                [&] {
                    std::ifstream in(helperIds);
                    long id = 0;
                    if (!(in >> id))
                        return false;
                    group = static_cast<pid_t>(id);
                    return runningInGroup(group).size() >= 2;
                },
                30));
        } else {
            EXPECT_TRUE(waitUntil(
                [&] {
                    const std::vector<pid_t> children = childrenOf(launcher);
                    if (children.empty())
                        return false;
                    group = children.front();
                    return true;
                },
                30));
        }
        kill(launcher, c.signal);
        int status = 0;
        ASSERT_EQ(waitpid(launcher, &status, 0), launcher);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        ASSERT_GT(group, 0);
        EXPECT_TRUE(waitUntil([&] { return runningInGroup(group).empty(); }, 1.0))
            << runningInGroup(group).size() << " process(es) of the helper's group left";
        for (pid_t left : runningInGroup(group))
            kill(left, SIGKILL);
    }
    close(listener);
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
