#include "net/ProxyScriptProcess.h"

#include "AmpleBudget.h"
#include "core/DateFormat.h"
#include "support/ManualClock.h"
#include "support/ProcessWatch.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using net::ProxyAutoConfiguration;
using net::ProxyEntry;
using net::ProxyScriptProcess;
using net::testing::ample;

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The process id a helper wrote to a file, once it has (0 after `seconds`).
pid_t pidWrittenTo(const std::string& path, double seconds) {
    const auto started = std::chrono::steady_clock::now();
    while (secondsSince(started) < seconds) {
        std::ifstream file(path);
        long pid = 0;
        if (file >> pid && pid > 0)
            return static_cast<pid_t>(pid);
        ::poll(nullptr, 0, 10);
    }
    return 0;
}

// A process's state as /proc says ('R', 'S', 'Z'...), '\0' once it is gone.
char stateOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return '\0';
    const std::size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? '\0' : line[close + 2];
}

// The CPU time a process has used so far (0 once it is gone).
double cpuSecondsOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
        return 0;
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    // After the name: state (3), then fields 4 to 13, then user (14) and system (15) time.
    for (int index = 3; index <= 15 && fields >> field; ++index)
        if (index >= 14)
            ticks += std::strtod(field.c_str(), nullptr);
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Whether the process has ended (gone, or ended and waiting to be reaped by
// whoever took it over) within `seconds`.
bool endsWithin(pid_t pid, double seconds) {
    const auto started = std::chrono::steady_clock::now();
    for (;;) {
        const char state = stateOf(pid);
        if (state == '\0' || state == 'Z' || state == 'X')
            return true;
        if (secondsSince(started) >= seconds)
            return false;
        ::poll(nullptr, 0, 10);
    }
}

class ProxyScriptProcessTest : public ::testing::Test {
protected:
    void TearDown() override {
        ProxyScriptProcess::endIdleChild();
        ::unsetenv(ProxyScriptProcess::kHelperVariable);
        core::dates::resetTimeZone();
    }

    // A helper of our own making, named by the environment.
    void useHelper(const std::string& path) {
        ::setenv(ProxyScriptProcess::kHelperVariable, path.c_str(), 1);
    }
    std::string shellHelper(const std::string& body) {
        const std::string path = dir.file("helper" + std::to_string(++m_helpers) + ".sh");
        std::FILE* file = std::fopen(path.c_str(), "w");
        std::fputs(("#!/bin/sh\n" + body + "\n").c_str(), file);
        std::fclose(file);
        ::chmod(path.c_str(), 0700);
        return path;
    }

    support::TempDir dir;

private:
    int m_helpers{0};
};

TEST_F(ProxyScriptProcessTest, TheChildAnswersAsTheEngineDoesAtTheCallersMomentAndZone) {
    // Sunday 2 June 2024, 20:00 UTC: already Monday 04:00 in Shanghai.
    support::ManualClock clock(core::Date(1717358400));
    const std::string byDay = "function FindProxyForURL(url, host) { return weekdayRange('MON') ? 'PROXY "
                              "monday.test:1' : weekdayRange('SUN') ? 'PROXY sunday.test:1' : 'DIRECT'; }";
    struct Case {
        const char* name;
        std::string script;
        std::string url;
        const char* zone;
    };
    const Case cases[] = {
        {"every kind of entry",
         "function FindProxyForURL(url, host) { return 'PROXY a.test:8080; HTTPS b.test:443;SOCKS "
         "c.test:1080; "
         "DIRECT; PROXY broken'; }",
         "http://www.example.test/a", "Asia/Shanghai"},
        {"what the script sees of a secure URL",
         "function FindProxyForURL(url, host) { return 'PROXY ' + host + ':' + url.length; }",
         "https://pay.example.test:8443/card?number=1", "Asia/Shanghai"},
        {"the day in the caller's zone", byDay, "http://www.example.test/", "Asia/Shanghai"},
        {"the day in another zone", byDay, "http://www.example.test/", "UTC"},
        {"a script that throws", "function FindProxyForURL() { throw new Error('broken'); }",
         "http://www.example.test/", "UTC"},
        {"no answer", "var x = 1;", "http://www.example.test/", "UTC"},
        {"a URL without a host", "function FindProxyForURL() { return 'DIRECT'; }", "http:///a", "UTC"},
        {"a script outgrowing its memory", "var s = 'x'; for (;;) s = s + s;", "http://www.example.test/",
         "UTC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(core::dates::setTimeZone(c.zone));
        core::Error here;
        core::Error there;
        auto expected = ProxyAutoConfiguration::proxiesForUrl(c.script, c.url, &here, ample());
        auto answer = ProxyScriptProcess::proxiesForUrl(c.script, c.url, &there, ample());
        ASSERT_EQ(answer.has_value(), expected.has_value()) << there.message;
        if (expected) {
            EXPECT_EQ(*answer, *expected);
        } else {
            EXPECT_EQ(there.domain, here.domain);
            EXPECT_EQ(there.code, here.code) << there.message;
            EXPECT_EQ(there.message, here.message);
        }
    }
}

TEST_F(ProxyScriptProcessTest, AChildServesItsScriptsRunsUntilItIdlesThenIsEnded) {
    // The runs of one script share a child; another script gets a child of
    // its own (the first one ended); an idle child is ended after two seconds.
    const std::string first = "function FindProxyForURL(url, host) { return 'PROXY ' + host + ':1'; }";
    const std::string second = "function FindProxyForURL(url, host) { return 'PROXY other.test:2'; }";
    auto run = [](const std::string& script, const std::string& url) {
        core::Error error;
        auto answer = ProxyScriptProcess::proxiesForUrl(script, url, &error, ample());
        EXPECT_TRUE(answer) << error.message;
        return answer ? answer->front().host : std::string();
    };
    auto onlyChild = [] {
        const std::vector<support::ProcessWatch::Child> children = support::ProcessWatch::children();
        EXPECT_EQ(children.size(), 1u);
        if (children.empty())
            return pid_t{0};
        // Right after its answer the child may still be on its way back to
        // its read: give a busy machine a moment before asking it to sleep.
        const pid_t pid = children[0].pid;
        char state = children[0].state;
        const auto asked = std::chrono::steady_clock::now();
        while (state == 'R' && secondsSince(asked) < 5) {
            ::poll(nullptr, 0, 10);
            for (const auto& child : support::ProcessWatch::children())
                if (child.pid == pid)
                    state = child.state;
        }
        EXPECT_EQ(state, 'S');
        return pid;
    };
    EXPECT_EQ(run(first, "http://a.example.test/"), "a.example.test");
    const pid_t serving = onlyChild();
    EXPECT_EQ(run(first, "http://b.example.test/"), "b.example.test");
    EXPECT_EQ(onlyChild(), serving);
    EXPECT_EQ(run(second, "http://a.example.test/"), "other.test");
    EXPECT_NE(onlyChild(), serving);
    const auto idle = std::chrono::steady_clock::now();
    while (!support::ProcessWatch::children().empty() && secondsSince(idle) < 10)
        ::poll(nullptr, 0, 20);
    const double ended = secondsSince(idle);
    EXPECT_TRUE(support::ProcessWatch::children().empty());
    EXPECT_GE(ended, 1.5);
    std::printf("[ figures ] an idle child was ended after %.3f s\n", ended);
}

// The budget is the script's: a child that takes longer than it to start (a
// busy machine, a checked build: there a new child took a third of a second
// to start, and a long script's delivery more) still runs the script.
// (Counted from the call, such a child was killed before it began and its
// request went direct: the first of a screen's requests most often, which
// starts the child.)
TEST_F(ProxyScriptProcessTest, AChildSlowerToStartThanTheBudgetStillRunsTheScript) {
    const std::string helper = ProxyScriptProcess::helperPath();
    ASSERT_FALSE(helper.empty());
    useHelper(shellHelper("sleep 0.6\nexec '" + helper + "'"));
    const ProxyAutoConfiguration::Budget budget; // the standard half second
    ASSERT_LT(budget.seconds, 0.6);
    core::Error error;
    const auto started = std::chrono::steady_clock::now();
    auto answer = ProxyScriptProcess::proxiesForUrl(
        "function FindProxyForURL(url, host) { return 'PROXY slow.test:8080'; }", "http://www.example.test/",
        &error, budget);
    EXPECT_GE(secondsSince(started), 0.6);
    ASSERT_TRUE(answer) << error.message;
    EXPECT_EQ(answer->front().host, "slow.test");
    EXPECT_EQ(answer->front().port, 8080);
}

TEST_F(ProxyScriptProcessTest, AScriptInANativeLoopIsKilledAtItsBudgetAndReaped) {
    const char* search = "var a = 'a'.repeat(1 << 21), q = 'a'.repeat(1 << 20) + 'b';";
    const std::string scripts[] = {
        std::string("function FindProxyForURL(u, h) { ") + search +
            " a.indexOf(q); return 'PROXY 127.0.0.1:9'; }",
        std::string(search) + " a.split(q); function FindProxyForURL(u, h) { return 'PROXY 127.0.0.1:9'; }",
    };
    for (const std::string& script : scripts) {
        SCOPED_TRACE(script);
        core::Error error;
        const auto started = std::chrono::steady_clock::now();
        auto answer = ProxyScriptProcess::proxiesForUrl(script, "http://www.example.test/", &error);
        const double seconds = secondsSince(started);
        EXPECT_FALSE(answer);
        EXPECT_EQ(error.code, ProxyAutoConfiguration::kErrorBudget) << error.message;
        EXPECT_GE(seconds, 0.45);
        EXPECT_LT(seconds, 1.5);
        EXPECT_TRUE(support::ProcessWatch::children().empty());
        std::printf("[ figures ] a runaway script in its child ended after %.3f s\n", seconds);
    }
}

TEST_F(ProxyScriptProcessTest, AHelperMissingBrokenOrSilentGivesNoAnswerAndIsNotLeftBehind) {
    const std::string script = "function FindProxyForURL() { return 'PROXY p.test:1'; }";
    struct Case {
        const char* name;
        std::string helper;
        int code;
        double within; // seconds
    };
    const Case cases[] = {
        {"no such program", dir.file("missing"), ProxyAutoConfiguration::kErrorHelper, 0.4},
        {"a helper that fails", shellHelper("exit 3"), ProxyAutoConfiguration::kErrorHelper, 0.4},
        {"a helper that answers nonsense", shellHelper("cat"), ProxyAutoConfiguration::kErrorHelper, 0.4},
        {"a helper that answers short of its length",
         shellHelper("head -c 1 >/dev/null; printf 'run\\n0\\n99\\nPROXY p.test:1'"),
         ProxyAutoConfiguration::kErrorHelper, 0.4},
        {"a helper that answers without saying the run begins",
         shellHelper("head -c 1 >/dev/null; printf '0\\n14\\nPROXY p.test:1'"),
         ProxyAutoConfiguration::kErrorHelper, 0.4},
        // Begins the run, holds its input open and never answers: killed at the budget.
        {"a helper that never answers", shellHelper("printf 'run\\n'; exec sleep 30"),
         ProxyAutoConfiguration::kErrorBudget, 1.5},
        // Never begins the run: given up once its time to begin has passed.
        {"a helper that never begins", shellHelper("exec sleep 30"), ProxyAutoConfiguration::kErrorHelper,
         ProxyScriptProcess::kBeginSeconds + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useHelper(c.helper);
        core::Error error;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(ProxyScriptProcess::proxiesForUrl(script, "http://www.example.test/", &error));
        const double seconds = secondsSince(started);
        EXPECT_EQ(error.domain, ProxyAutoConfiguration::kErrorDomain);
        EXPECT_EQ(error.code, c.code) << error.message;
        EXPECT_LT(seconds, c.within);
        EXPECT_TRUE(support::ProcessWatch::children().empty());
    }
    // The one this build made answers again.
    ::unsetenv(ProxyScriptProcess::kHelperVariable);
    EXPECT_FALSE(ProxyScriptProcess::helperPath().empty());
    core::Error error;
    auto answer = ProxyScriptProcess::proxiesForUrl(script, "http://www.example.test/", &error, ample());
    ASSERT_TRUE(answer) << error.message;
    EXPECT_EQ(answer->front().host, "p.test");
}

// A run that began and failed says how long it ran from its beginning (the
// caller skips a script whose failure cost a wait); one that never began
// says nothing of it.
TEST_F(ProxyScriptProcessTest, AFailedRunSaysHowLongItRanFromItsBeginning) {
    const std::string script = "function FindProxyForURL() { return 'PROXY p.test:1'; }";
    struct Case {
        const char* name;
        std::string helper;
        double atLeast; // seconds; negative: not said
    };
    const Case cases[] = {
        {"ended 0.3 s after it began", shellHelper("printf 'run\\n'; sleep 0.3"), 0.15},
        {"answered that the script threw 0.3 s after it began",
         shellHelper("printf 'run\\n'; sleep 0.3; printf '1\\n6\\nthrown'"), 0.15},
        {"answered that the script threw at once", shellHelper("printf 'run\\n1\\n6\\nthrown'"), 0},
        {"never began", shellHelper("exit 3"), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useHelper(c.helper);
        core::Error error;
        EXPECT_FALSE(ProxyScriptProcess::proxiesForUrl(script, "http://www.example.test/", &error));
        const core::Value ran = error.userInfo[ProxyScriptProcess::kRunSecondsKey];
        if (c.atLeast < 0) {
            EXPECT_FALSE(ran.isNumber()) << error.message;
        } else {
            ASSERT_TRUE(ran.isNumber()) << error.message;
            EXPECT_GE(ran.doubleValue(), c.atLeast) << error.message;
        }
        ProxyScriptProcess::endIdleChild();
    }
}

// A helper that starts a program of its own leaves nothing behind: at the
// budget its whole process group is killed (the program it started lived on
// for half a minute).
TEST_F(ProxyScriptProcessTest, AtItsBudgetAHelperIsEndedWithWhatItStarted) {
    useHelper(
        shellHelper("sleep 30 & echo $! > '" + dir.file("started") + "'\nprintf 'run\\n'\nexec sleep 30"));
    core::Error error;
    EXPECT_FALSE(ProxyScriptProcess::proxiesForUrl("function FindProxyForURL() { return 'DIRECT'; }",
                                                   "http://a.test/", &error));
    EXPECT_EQ(error.code, ProxyAutoConfiguration::kErrorBudget) << error.message;
    EXPECT_TRUE(support::ProcessWatch::children().empty());
    const pid_t started = pidWrittenTo(dir.file("started"), 5);
    ASSERT_NE(started, 0);
    EXPECT_TRUE(endsWithin(started, 5)) << "the helper's own program is left, state " << stateOf(started);
}

// The app ends (killed here) while its script searches without end: the
// helper sees its channel close and ends at once with its process group,
// instead of searching on until its CPU limit (the budget's 30 s here) with
// the program it started beside it.
TEST_F(ProxyScriptProcessTest, AHelperEndsWithItsGroupWhenTheAppEnds) {
    const std::string helper = ProxyScriptProcess::helperPath();
    ASSERT_FALSE(helper.empty());
    // The helper this build made, started through a script that first starts a program of its own.
    const std::string wrapper =
        shellHelper("sleep 30 & echo $! > '" + dir.file("started") + "'\necho $$ > '" + dir.file("helper") +
                    "'\nexec '" + helper + "'");
    const std::string search = "function FindProxyForURL(u, h) { var a = 'a'.repeat(1 << 21), "
                               "q = 'a'.repeat(1 << 20) + 'b'; a.indexOf(q); return 'DIRECT'; }";
    ProxyScriptProcess::endIdleChild();
    const pid_t app = ::fork();
    ASSERT_GE(app, 0);
    if (app == 0) {
        ::setenv(ProxyScriptProcess::kHelperVariable, wrapper.c_str(), 1);
        ProxyAutoConfiguration::Budget budget;
        budget.seconds = 30;
        ProxyScriptProcess::proxiesForUrl(search, "http://a.test/", nullptr, budget);
        ::_exit(0);
    }
    const pid_t running = pidWrittenTo(dir.file("helper"), 10);
    const pid_t started = pidWrittenTo(dir.file("started"), 10);
    // Killed once the helper is at the script (it has used some CPU time on it).
    const auto since = std::chrono::steady_clock::now();
    while (running != 0 && cpuSecondsOf(running) < 0.1 && secondsSince(since) < 10)
        ::poll(nullptr, 0, 5);
    EXPECT_GE(cpuSecondsOf(running), 0.1) << "the helper never got to the script";
    ::kill(app, SIGKILL);
    int status = 0;
    ::waitpid(app, &status, 0);
    ASSERT_NE(running, 0);
    ASSERT_NE(started, 0);
    EXPECT_TRUE(endsWithin(running, 5)) << "the helper is left, state " << stateOf(running);
    EXPECT_TRUE(endsWithin(started, 5)) << "the helper's own program is left, state " << stateOf(started);
}

} // namespace
