#include "RequestTestSupport.h"

#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/OperationQueue.h"
#include "core/Settings.h"
#include "foundation/http/ProxyScriptFailures.h"
#include "net/ProxyScriptProcess.h"
#include "support/HeapPeak.h"
#include "support/ProcessWatch.h"
#include "support/TempDir.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace lirvo::testing {
namespace {

using support::TestHttpReply;
using support::TestHttpRequest;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class HTTPRequestProxyScriptTest : public RequestTest {
protected:
    void SetUp() override {
        RequestTest::SetUp();
        ProxyScriptFailures::shared().forgetAll();
    }
    void TearDown() override {
        core::Settings::clearOverride("ProxyAutoConfigURL");
        net::ProxyScriptProcess::endIdleChild();
        ProxyScriptFailures::shared().forgetAll();
        RequestTest::TearDown();
    }

    std::string writeScript(const std::string& body) {
        std::string path = dir.file("proxy.pac");
        core::FileSystem::writeAtomically(path, core::bytesFromString(body));
        return "file://" + path;
    }
    std::shared_ptr<HTTPRequest> runWithScript(const std::string& url, const std::string& script) {
        auto delegate = std::make_shared<RecordingDelegate>();
        auto req = HTTPRequest::requestWithURL(url);
        req->setPACurl(core::Url::parse(script));
        req->setDelegate(delegate);
        req->startAsynchronous();
        EXPECT_TRUE(waitForOutcome(*delegate));
        EXPECT_EQ(delegate->outcomes(), 1);
        return req;
    }

    support::TempDir dir;
};

TEST_F(HTTPRequestProxyScriptTest, TheScriptChoosesAProxyForOneHostAndDirectForOthers) {
    support::TestHttpServer proxy;
    proxy.route("/a", [](const TestHttpRequest&) { return TestHttpReply::text("from the proxy"); });
    server.route("/a", [](const TestHttpRequest&) { return TestHttpReply::text("direct"); });
    std::string script = writeScript("function FindProxyForURL(url, host) {\n"
                                     "  if (host === 'localhost') return 'PROXY 127.0.0.1:" +
                                     std::to_string(proxy.port()) +
                                     "; DIRECT';\n"
                                     "  return 'DIRECT';\n"
                                     "}\n");
    auto viaProxy = runWithScript("http://localhost:" + std::to_string(server.port()) + "/a", script);
    EXPECT_EQ(text(viaProxy->responseData()), "from the proxy");
    EXPECT_EQ(viaProxy->proxyHost(), "127.0.0.1");
    EXPECT_EQ(viaProxy->proxyPort(), proxy.port());
    EXPECT_EQ(viaProxy->proxyType(), HTTPRequest::kProxyTypeHTTP);

    auto direct = runWithScript(server.url("/a"), script);
    EXPECT_EQ(text(direct->responseData()), "direct");
    EXPECT_TRUE(direct->proxyHost().empty());
    EXPECT_EQ(proxy.requests().size(), 1u);
    ASSERT_EQ(server.requests().size(), 1u);
}

TEST_F(HTTPRequestProxyScriptTest, AScriptThatThrowsLoopsOrCannotBeReadEndsDirect) {
    server.route("/a", [](const TestHttpRequest&) { return TestHttpReply::text("direct"); });
    core::Log::Capture log;
    for (std::string body : {"function FindProxyForURL() { throw new Error('broken'); }",
                             "function FindProxyForURL() { for (;;) {} }", "not a script at all ("}) {
        SCOPED_TRACE(body);
        auto req = runWithScript(server.url("/a"), writeScript(body));
        EXPECT_FALSE(req->error());
        EXPECT_EQ(text(req->responseData()), "direct");
    }
    auto missing = runWithScript(server.url("/a"), "file://" + dir.file("missing.pac"));
    EXPECT_EQ(text(missing->responseData()), "direct");
    auto otherScheme = runWithScript(server.url("/a"), "ftp://127.0.0.1/proxy.pac");
    EXPECT_EQ(text(otherScheme->responseData()), "direct");
    EXPECT_EQ(server.requests().size(), 5u);
}

TEST_F(HTTPRequestProxyScriptTest, ADownloadedScriptIsFetchedOnceWhileTheQueueRunsOneWider) {
    server.route("/a", [](const TestHttpRequest&) { return TestHttpReply::text("direct"); });
    server.route("/proxy.pac", [](const TestHttpRequest&) {
        return TestHttpReply::text("function FindProxyForURL(url, host) { return 'DIRECT'; }",
                                   "application/x-ns-proxy-autoconfig");
    });
    server.holdReplies("/proxy.pac");
    core::Settings::setOverride("ProxyAutoConfigURL", server.url("/proxy.pac"));
    EXPECT_EQ(HTTPRequest::sharedQueue().maxConcurrentOperationCount(), 4);

    auto delegate = std::make_shared<RecordingDelegate>();
    auto req = request("/a");
    req->setDelegate(delegate);
    req->startAsynchronous();
    ASSERT_TRUE(server.waitForRequests(1, 5));
    EXPECT_EQ(HTTPRequest::sharedQueue().maxConcurrentOperationCount(), 5);
    EXPECT_TRUE(req->PACFileRequest());
    server.releaseReplies("/proxy.pac");
    ASSERT_TRUE(waitForOutcome(*delegate));
    EXPECT_TRUE(delegate->has("finished"));
    EXPECT_EQ(HTTPRequest::sharedQueue().maxConcurrentOperationCount(), 4);
    EXPECT_EQ(text(req->responseData()), "direct");
    EXPECT_FALSE(req->PACFileRequest());
    int fetched = 0;
    for (const TestHttpRequest& seen : server.requests())
        fetched += seen.path == "/proxy.pac";
    EXPECT_EQ(fetched, 1);
    EXPECT_EQ(req->PACurl()->absoluteString(), server.url("/proxy.pac"));
}

// The place the queue makes while a request waits for its script's download
// is the download's: requests queued behind go on waiting. (Made before the
// download was queued, the place went to the next request in the queue, and
// with the queue's other places held by slow answers the download, and the
// request behind it, waited for one of them to end.)
TEST_F(HTTPRequestProxyScriptTest, ThePlaceMadeForAScriptsDownloadIsTheDownloads) {
    server.route("/held", [](const TestHttpRequest&) { return TestHttpReply::text("held"); });
    server.route("/a", [](const TestHttpRequest&) { return TestHttpReply::text("direct"); });
    server.route("/proxy.pac", [](const TestHttpRequest&) {
        return TestHttpReply::text("function FindProxyForURL(url, host) { return 'DIRECT'; }",
                                   "application/x-ns-proxy-autoconfig");
    });
    server.holdReplies("/held");
    ASSERT_EQ(HTTPRequest::sharedQueue().maxConcurrentOperationCount(), 4);
    std::vector<std::shared_ptr<RecordingDelegate>> delegates;
    auto start = [&](std::shared_ptr<HTTPRequest> request) {
        delegates.push_back(std::make_shared<RecordingDelegate>());
        request->setDelegate(delegates.back());
        request->startAsynchronous();
        return request;
    };
    // Three places taken by answers that do not come.
    for (int i = 0; i < 3; ++i)
        start(request("/held"));
    ASSERT_TRUE(server.waitForRequests(3, 5));
    // The fourth goes to a request behind a script; a fifth waits behind it.
    HTTPRequest::sharedQueue().setSuspended(true);
    auto scripted = request("/a");
    scripted->setPACurl(core::Url::parse(server.url("/proxy.pac")));
    start(scripted);
    start(request("/held"));
    HTTPRequest::sharedQueue().setSuspended(false);

    // It ends while the three answers are still held (it waited for one).
    EXPECT_TRUE(waitForOutcome(*delegates[3])) << "the request behind took the download's place";
    EXPECT_EQ(text(scripted->responseData()), "direct");
    server.releaseReplies("/held");
    for (const auto& delegate : delegates)
        EXPECT_TRUE(waitForOutcome(*delegate));
    EXPECT_EQ(HTTPRequest::sharedQueue().maxConcurrentOperationCount(), 4);
}

// A request that is not the app's own traffic (an outside library's report)
// does not make the network busy through its script's download either: the
// version check, which sends nothing while the network is in use, was skipped
// now and then at launch behind a script, the analytics' download in flight.
TEST_F(HTTPRequestProxyScriptTest, AScriptsDownloadCountsAsTheRequestItServes) {
    server.route("/a", [](const TestHttpRequest&) { return TestHttpReply::text("direct"); });
    server.route("/proxy.pac", [](const TestHttpRequest&) {
        return TestHttpReply::text("function FindProxyForURL(url, host) { return 'DIRECT'; }");
    });
    server.holdReplies("/proxy.pac");
    for (bool counts : {false, true}) {
        SCOPED_TRACE(counts ? "the app's own" : "not the app's own");
        auto delegate = std::make_shared<RecordingDelegate>();
        auto req = request("/a");
        req->setCountsAsNetworkActivity(counts);
        req->setPACurl(core::Url::parse(server.url("/proxy.pac")));
        req->setDelegate(delegate);
        const std::size_t seen = server.requests().size();
        req->startAsynchronous();
        ASSERT_TRUE(server.waitForRequests(seen + 1, 5));
        EXPECT_EQ(HTTPRequest::isNetworkInUse(), counts);
        server.releaseReplies("/proxy.pac");
        ASSERT_TRUE(waitForOutcome(*delegate));
        EXPECT_EQ(text(req->responseData()), "direct");
        server.holdReplies("/proxy.pac");
    }
    server.releaseReplies("/proxy.pac");
}

TEST_F(HTTPRequestProxyScriptTest, ASynchronousRequestDownloadsItsScriptFirst) {
    support::TestHttpServer proxy;
    proxy.route("/a", [](const TestHttpRequest&) { return TestHttpReply::text("from the proxy"); });
    server.route("/proxy.pac", [&](const TestHttpRequest&) {
        return TestHttpReply::text("function FindProxyForURL(url, host) { return 'PROXY 127.0.0.1:" +
                                   std::to_string(proxy.port()) + "'; }");
    });
    core::Settings::setOverride("ProxyAutoConfigURL", server.url("/proxy.pac"));
    auto req = HTTPRequest::requestWithURL("http://localhost:" + std::to_string(server.port()) + "/a");
    req->startSynchronous();
    EXPECT_FALSE(req->error());
    EXPECT_EQ(text(req->responseData()), "from the proxy");
}

// A search the engine's string built-ins run in native loops that never ask
// the time: a needle of 1 MiB of "a" and a "b", in a haystack of 2 MiB of
// "a", compared almost whole at each of a million places.
constexpr const char* kSearchStrings = "var a = 'a'.repeat(1 << 21), q = 'a'.repeat(1 << 20) + 'b';";

// Once a scripted request has ended, nothing of its script goes on: no
// thread of this process and no child process burns a core, and no child is
// left unreaped; at most the one child kept for the script's next run waits.
void expectNothingOfTheScriptLeft() {
    auto childSeconds = [] {
        double total = 0;
        for (const support::ProcessWatch::Child& child : support::ProcessWatch::children())
            total += child.cpuSeconds;
        return total;
    };
    const double before = support::ProcessWatch::cpuSeconds();
    const double childrenBefore = childSeconds();
    support::spinMainFor(0.3);
    EXPECT_LT(support::ProcessWatch::cpuSeconds() - before, 0.15) << "a thread went on working";
    EXPECT_LT(childSeconds() - childrenBefore, 0.1) << "a child went on working";
    const std::vector<support::ProcessWatch::Child> left = support::ProcessWatch::children();
    EXPECT_LE(left.size(), 1u);
    for (const support::ProcessWatch::Child& child : left)
        EXPECT_EQ(child.state, 'S') << child.pid;
}

TEST_F(HTTPRequestProxyScriptTest, AScriptStaysWithinItsHalfSecondInsideEveryHelperAndHoldsUpNoOtherRequest) {
    // Patterns that backtrack without end in a regular expression: through
    // shExpMatch (a host of thirty "a"), and through a regular expression of
    // the script's own; the array built-ins over an endless length; the
    // string built-ins' searches and case mapping over megabytes. Each ends
    // within the script's budget and the request goes direct; meanwhile a
    // request with a proxy of its own needs no script and does not wait for one.
    server.route("/a", [](const TestHttpRequest&) { return TestHttpReply::text("direct"); });
    support::TestHttpServer proxy;
    proxy.route("/b", [](const TestHttpRequest&) { return TestHttpReply::text("from the proxy"); });
    const std::string answer = "PROXY 127.0.0.1:" + std::to_string(proxy.port());
    struct Case {
        const char* name;
        std::string test;     // true sends the request to the proxy
        bool runaway;         // stopped by the budget, not ended by itself
        std::string topLevel; // run as the script loads, before FindProxyForURL is asked
    };
    // The budget is half a second; the ceiling leaves a loaded machine room to schedule the
    // script's thread and the reply, and is still far below a script left to run on.
    constexpr double kBudget = 0.5;
    constexpr double kCeiling = 1.5;
    auto searching = [](const std::string& test) {
        return std::string("(function () { ") + kSearchStrings + " return " + test + "; })()";
    };
    const Case cases[] = {
        {"shExpMatch", "shExpMatch(Array(31).join('a'), '*a*a*a*a*a*a*a*a*a*ab')", false, ""},
        {"shExpMatch, many stars", "shExpMatch(Array(31).join('a'), '*a*a*a*a*a*a*a*a*a*a*a*a*a*ab')", false,
         ""},
        {"a regular expression", "/^(a|aa)*$/.test(Array(64).join('a') + 'b')", true, ""},
        // The array built-ins walk every index of a length of 2^31-1 inside
        // the engine; each test would be true, were it ever to end.
        {"indexOf", "Array.prototype.indexOf.call({length: Math.pow(2, 31) - 1}, 1) === -1", true, ""},
        {"lastIndexOf", "Array.prototype.lastIndexOf.call({length: Math.pow(2, 31) - 1}, 1) === -1", true,
         ""},
        {"reverse", "Array.prototype.reverse.call({length: Math.pow(2, 31) - 1}) !== null", true, ""},
        {"sort", "Array.prototype.sort.call({length: Math.pow(2, 31) - 1}) !== null", true, ""},
        {"join", "Array.prototype.join.call({length: Math.pow(2, 31) - 1}, '').length >= 0", true, ""},
        // The string built-ins search and map in loops of their own.
        {"String indexOf", searching("a.indexOf(q) === -1"), true, ""},
        {"String lastIndexOf", searching("a.lastIndexOf(q) === -1"), true, ""},
        {"String split", searching("a.split(q).length === 1"), true, ""},
        {"String replace", searching("a.replace(q, '') === a"), true, ""},
        {"String includes", searching("!a.includes(q)"), true, ""},
        {"String indexOf at the top level", "found === -1", true,
         std::string(kSearchStrings) + " var found = a.indexOf(q);"},
        // Twice took 1.96 s under the sanitizers but can end within the budget on a quick machine:
        // thirty-two times passes it on any.
        {"toUpperCase of 8 MiB, thirty-two times", "upper(s, 32) > 0", true,
         "var s = 'a'.repeat(1 << 23); function upper(t, n) { var m = 0; "
         "for (var i = 0; i < n; i++) m += t.toUpperCase().length; return m; }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is a script of its own, though written to the same file.
        ProxyScriptFailures::shared().forgetAll();
        std::string script = writeScript(c.topLevel + "\nfunction FindProxyForURL(url, host) { return " +
                                         c.test + " ? '" + answer + "' : 'DIRECT'; }");
        auto delegate = std::make_shared<RecordingDelegate>();
        auto req = request("/a");
        req->setPACurl(core::Url::parse(script));
        req->setDelegate(delegate);
        const auto started = std::chrono::steady_clock::now();
        req->startAsynchronous();

        auto other = std::make_shared<RecordingDelegate>();
        auto unrelated = HTTPRequest::requestWithURL(server.url("/b"));
        unrelated->setProxyHost("127.0.0.1");
        unrelated->setProxyPort(proxy.port());
        unrelated->setDelegate(other);
        const auto otherStarted = std::chrono::steady_clock::now();
        unrelated->startAsynchronous();
        ASSERT_TRUE(support::spinMainUntil([&] { return other->outcomes() > 0; }, 5));
        const double otherSeconds = secondsSince(otherStarted);
        // Held up behind a runaway script, it would have ended after the scripted one.
        if (c.runaway) {
            EXPECT_EQ(delegate->outcomes(), 0);
        }
        EXPECT_TRUE(other->has("finished"));
        EXPECT_EQ(text(unrelated->responseData()), "from the proxy");

        ASSERT_TRUE(support::spinMainUntil([&] { return delegate->outcomes() > 0; }, 10));
        const double seconds = secondsSince(started);
        EXPECT_TRUE(delegate->has("finished"));
        EXPECT_EQ(text(req->responseData()), "direct");
        EXPECT_TRUE(req->proxyHost().empty());
        EXPECT_LT(seconds, kCeiling);
        // A runaway runs its whole budget, not less.
        if (c.runaway) {
            EXPECT_GE(seconds, kBudget - 0.05);
        }
        expectNothingOfTheScriptLeft();
        std::printf("[ figures ] %s: the scripted request ended in %.3f s, the unrelated one in %.3f s\n",
                    c.name, seconds, otherSeconds);
    }
}

TEST_F(HTTPRequestProxyScriptTest, RequestsQueuedBehindRunawayScriptsGoDirectInTurnEachAtItsScriptsBudget) {
    // Scripts run one at a time, in the order their requests asked. Three
    // requests whose scripts search without end: each goes direct once its
    // own script is stopped, half a second after the one before, never at
    // its ten-second time-out. (Each has a script of its own: one script that
    // ran away is not run again for the same host, and the requests behind it
    // go direct at once.)
    server.route("/a", [](const TestHttpRequest&) { return TestHttpReply::text("direct"); });
    std::vector<std::shared_ptr<RecordingDelegate>> delegates;
    std::vector<std::shared_ptr<HTTPRequest>> requests;
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) {
        const std::string path = dir.file("runaway-" + std::to_string(i) + ".pac");
        core::FileSystem::writeAtomically(
            path, core::bytesFromString(
                      std::string("function FindProxyForURL(url, host) { ") + kSearchStrings +
                      " a.indexOf(q); return 'PROXY 127.0.0.1:" + std::to_string(9 + i) + "'; }"));
        delegates.push_back(std::make_shared<RecordingDelegate>());
        requests.push_back(request("/a"));
        requests.back()->setTimeOutSeconds(10);
        requests.back()->setPACurl(core::Url::parse("file://" + path));
        requests.back()->setDelegate(delegates.back());
        requests.back()->startAsynchronous();
    }
    std::vector<double> ended(3, -1);
    ASSERT_TRUE(support::spinMainUntil(
        [&] {
            for (int i = 0; i < 3; ++i) {
                if (ended[i] < 0 && delegates[i]->outcomes() > 0)
                    ended[i] = secondsSince(started);
            }
            return ended[0] >= 0 && ended[1] >= 0 && ended[2] >= 0;
        },
        15));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(delegates[i]->has("finished"));
        EXPECT_EQ(text(requests[i]->responseData()), "direct");
        // Its turn comes after i runs, each the budget and the start of a new
        // child (the one before was killed; a start is no part of the budget and
        // took a third of a second on a busy machine under the sanitizers); a
        // loaded machine gets a second more. All far from the time-out.
        constexpr double kNewChildsStart = 0.5;
        EXPECT_LT(ended[i], (0.5 + kNewChildsStart) * (i + 1) + 1.0);
        if (i > 0) {
            EXPECT_GE(ended[i], ended[i - 1]);
        }
        std::printf("[ figures ] runaway script %d: its request went direct after %.3f s\n", i + 1, ended[i]);
    }
    expectNothingOfTheScriptLeft();
}

TEST_F(HTTPRequestProxyScriptTest, ASynchronousRequestWhoseScriptRunsAwayGoesDirectAtItsBudget) {
    // The caller's own thread runs the request, and the script's run with it.
    server.route("/a", [](const TestHttpRequest&) { return TestHttpReply::text("direct"); });
    server.route("/proxy.pac", [](const TestHttpRequest&) {
        return TestHttpReply::text(std::string("function FindProxyForURL(url, host) { ") + kSearchStrings +
                                   " return a.includes(q) ? 'DIRECT' : 'PROXY 127.0.0.1:9'; }");
    });
    for (bool downloaded : {true, false}) {
        SCOPED_TRACE(downloaded ? "downloaded" : "local");
        auto req = request("/a");
        if (downloaded)
            core::Settings::setOverride("ProxyAutoConfigURL", server.url("/proxy.pac"));
        else
            req->setPACurl(core::Url::parse(
                writeScript(std::string("function FindProxyForURL(url, host) { ") + kSearchStrings +
                            " a.lastIndexOf(q); return 'PROXY 127.0.0.1:9'; }")));
        const auto started = std::chrono::steady_clock::now();
        req->startSynchronous();
        const double seconds = secondsSince(started);
        core::Settings::clearOverride("ProxyAutoConfigURL");
        EXPECT_FALSE(req->error());
        EXPECT_EQ(text(req->responseData()), "direct");
        EXPECT_TRUE(req->proxyHost().empty());
        EXPECT_LT(seconds, 1.5);
        EXPECT_TRUE(support::ProcessWatch::children().empty());
        std::printf("[ figures ] a synchronous request with a runaway script went direct after %.3f s\n",
                    seconds);
    }
    expectNothingOfTheScriptLeft();
}

TEST_F(HTTPRequestProxyScriptTest, ARequestWhoseScriptWaitsItsTurnGoesOnDirectAtItsTimeOut) {
    // Scripts run one at a time. The first request's script is a pipe a
    // writer holds open, read until that request's long time-out; the second
    // request's downloaded script waits behind it. At its own short time-out
    // the second goes on direct, without an error and without the script's
    // proxy, while the first still waits.
    server.route("/a", [](const TestHttpRequest&) { return TestHttpReply::text("direct"); });
    support::TestHttpServer proxy;
    proxy.route("/a", [](const TestHttpRequest&) { return TestHttpReply::text("from the proxy"); });
    server.route("/proxy.pac", [&](const TestHttpRequest&) {
        return TestHttpReply::text("function FindProxyForURL(url, host) { return 'PROXY 127.0.0.1:" +
                                   std::to_string(proxy.port()) + "'; }");
    });
    const std::string fifo = dir.file("proxy.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    auto first = std::make_shared<RecordingDelegate>();
    auto blocking = request("/a");
    blocking->setTimeOutSeconds(30);
    blocking->setPACurl(core::Url::parse("file://" + fifo));
    blocking->setDelegate(first);
    blocking->startAsynchronous();
    support::spinMainFor(0.1); // its read has begun on the runner's thread

    core::Log::Capture log;
    auto second = std::make_shared<RecordingDelegate>();
    auto waiting = request("/a");
    waiting->setTimeOutSeconds(1);
    waiting->setPACurl(core::Url::parse(server.url("/proxy.pac")));
    waiting->setDelegate(second);
    waiting->startAsynchronous();
    EXPECT_TRUE(waitForOutcome(*second, 10));
    EXPECT_TRUE(second->has("finished"));
    EXPECT_FALSE(waiting->error());
    EXPECT_EQ(text(waiting->responseData()), "direct");
    EXPECT_TRUE(waiting->proxyHost().empty());
    EXPECT_TRUE(proxy.requests().empty());
    EXPECT_EQ(first->outcomes(), 0);
    EXPECT_NE(log.text().find("the proxy script was not run in time; going direct"), std::string::npos);

    ::close(writer); // the pipe ends: the first goes on direct too
    EXPECT_TRUE(waitForOutcome(*first, 10));
    EXPECT_EQ(text(blocking->responseData()), "direct");
}

TEST_F(HTTPRequestProxyScriptTest, ALocalScriptIsReadAsAStreamWithinItsTimeOutAndSize) {
    server.route("/a", [](const TestHttpRequest&) { return TestHttpReply::text("direct"); });
    core::Log::Capture log;

    // A pipe that a writer holds open and never writes to: the request goes
    // on once its read times out, and the network thread is never held.
    const std::string fifo = dir.file("proxy.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    auto delegate = std::make_shared<RecordingDelegate>();
    auto req = request("/a");
    req->setTimeOutSeconds(0.3);
    req->setPACurl(core::Url::parse("file://" + fifo));
    req->setDelegate(delegate);
    const auto started = std::chrono::steady_clock::now();
    req->startAsynchronous();
    EXPECT_TRUE(waitForOutcome(*delegate, 5));
    const double seconds = secondsSince(started);
    ::close(writer);
    EXPECT_TRUE(delegate->has("finished"));
    EXPECT_EQ(text(req->responseData()), "direct");
    EXPECT_GE(seconds, 0.3);
    EXPECT_LT(seconds, 3.0);
    std::printf("[ figures ] a pipe as proxy script: the request went on after %.3f s\n", seconds);

    // A device that never stops giving bytes: refused once past 1 MiB.
    support::HeapPeak::reset();
    auto zeros = runWithScript(server.url("/a"), "file:///dev/zero");
    const std::int64_t growth = support::HeapPeak::growth();
    EXPECT_FALSE(zeros->error());
    EXPECT_EQ(text(zeros->responseData()), "direct");
    if (support::HeapPeak::available()) {
        EXPECT_LT(growth, 2 << 20);
    }
    std::printf("[ figures ] /dev/zero as proxy script: heap growth %.2f MiB\n",
                static_cast<double>(growth) / (1 << 20));

    // A script of exactly the limit is still read (and this one answers).
    std::string big = "function FindProxyForURL(url, host) { return 'DIRECT'; }\n";
    big += std::string(ProxyScriptRunner::kMaxScriptBytes - big.size(), ' ');
    auto atLimit = runWithScript(server.url("/a"), writeScript(big));
    EXPECT_EQ(text(atLimit->responseData()), "direct");
    EXPECT_EQ(server.requests().size(), 3u);
}

// Every request downloads its own copy of the script, and a screen's
// requests come together: a script past the size of a local one is one that
// cannot be read, each download stops there and its request goes direct
// (four requests and a script of 16 MiB held a hundred mebibytes and more:
// each copy in the response, its text, the runner and the wire). A script
// within the size runs, and no copy of it stays once it has: not with the
// child kept for its next run either.
TEST_F(HTTPRequestProxyScriptTest, ADownloadedScriptIsHeldToTheSizeOfALocalOneAndNotKeptOnceRun) {
    constexpr int kRequests = 4; // as a screen's calls come
    support::TestHttpServer proxy;
    proxy.route("/a", [](const TestHttpRequest&) { return TestHttpReply::text("from the proxy"); });
    server.route("/a", [](const TestHttpRequest&) { return TestHttpReply::text("direct"); });
    // Scripts that send every request to the proxy, padded to their size (made once, before counting).
    auto padded = [&](std::size_t size) {
        std::string script =
            "function FindProxyForURL(url, host) { return 'PROXY 127.0.0.1:" + std::to_string(proxy.port()) +
            "'; }\n";
        script += std::string(size - script.size(), ' ');
        return std::make_shared<const std::string>(std::move(script));
    };
    const auto large = padded(16u << 20);
    const auto atLimit = padded(ProxyScriptRunner::kMaxScriptBytes);
    for (auto [path, body, announced] :
         {std::tuple{"/announced.pac", large, true}, std::tuple{"/endless.pac", large, false},
          std::tuple{"/at-limit.pac", atLimit, true}}) {
        server.route(path, [body = body, announced = announced](const TestHttpRequest&) {
            TestHttpReply reply = TestHttpReply::prepared(body, "application/x-ns-proxy-autoconfig");
            reply.omitContentLength = !announced;
            return reply;
        });
    }
    // The requests of one screen behind the script at `path`: what each answered.
    auto screen = [&](const std::string& path) {
        std::vector<std::string> answers;
        std::vector<std::shared_ptr<RecordingDelegate>> delegates;
        std::vector<std::shared_ptr<HTTPRequest>> requests;
        for (int i = 0; i < kRequests; ++i) {
            delegates.push_back(std::make_shared<RecordingDelegate>());
            requests.push_back(
                HTTPRequest::requestWithURL("http://localhost:" + std::to_string(server.port()) + "/a"));
            requests.back()->setPACurl(core::Url::parse(server.url(path)));
            requests.back()->setDelegate(delegates.back());
            requests.back()->startAsynchronous();
        }
        for (int i = 0; i < kRequests; ++i) {
            EXPECT_TRUE(waitForOutcome(*delegates[i]));
            answers.push_back(text(requests[i]->responseData()));
        }
        return answers;
    };
    const std::vector<std::string> direct(kRequests, "direct");
    const std::vector<std::string> proxied(kRequests, "from the proxy");

    core::Log::Capture log;
    for (const char* path : {"/announced.pac", "/endless.pac"}) {
        SCOPED_TRACE(path);
        support::HeapPeak::reset();
        EXPECT_EQ(screen(path), direct);
        const std::int64_t growth = support::HeapPeak::growth();
        if (support::HeapPeak::available()) {
            // Each download holds its 1 MiB at most, and half as much more while its buffer last grows.
            EXPECT_LT(growth, kRequests * 2 * static_cast<std::int64_t>(ProxyScriptRunner::kMaxScriptBytes));
        }
        std::printf("[ figures ] %d requests behind a 16 MiB script (%s): heap growth %.2f MiB\n", kRequests,
                    path, static_cast<double>(growth) / (1 << 20));
    }
    EXPECT_TRUE(log.contains("the proxy script could not be downloaded"));

    // Within the size it runs; once the requests have ended nothing of it is
    // held, though its child waits for a next run (two seconds).
    const std::int64_t before = support::HeapPeak::current();
    EXPECT_EQ(screen("/at-limit.pac"), proxied);
    std::int64_t held = support::HeapPeak::current() - before;
    const auto ended = std::chrono::steady_clock::now();
    while (held >= static_cast<std::int64_t>(ProxyScriptRunner::kMaxScriptBytes) / 2 &&
           secondsSince(ended) < 1)
        held = support::HeapPeak::current() - before; // the runner lets go of its copy just after the answer
    EXPECT_EQ(support::ProcessWatch::children().size(), 1u) << "the child kept for the script's next run";
    if (support::HeapPeak::available()) {
        EXPECT_LT(held, static_cast<std::int64_t>(ProxyScriptRunner::kMaxScriptBytes) / 2);
    }
    std::printf("[ figures ] after %d requests behind a 1 MiB script: %.1f KiB still held\n", kRequests,
                static_cast<double>(held) / 1024);
}

std::size_t occurrences(const std::string& text, const std::string& needle) {
    std::size_t count = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++count;
    return count;
}

// A script that cannot answer costs one wait, not one per request: a helper
// that never begins is started once for the script, and a script that runs
// away is run once for each host. The requests behind it, queued on the
// runner's thread meanwhile, go direct without a wait, and the log says it
// once per thing remembered (a screen's requests each waited 2 s, or half a
// second, one after another, each with its own line). Sixty seconds later, or
// with another script or other proxy settings, the script is tried again.
TEST_F(HTTPRequestProxyScriptTest, AScriptThatCannotAnswerIsTriedOnceAndItsRequestsGoDirectWithoutWaiting) {
    support::ManualClock clock;
    server.route("/a", [](const TestHttpRequest&) { return TestHttpReply::text("direct"); });
    const std::string starts = dir.file("starts");
    const std::string neverBegins = dir.file("never-begins");
    std::ofstream(neverBegins) << "#!/bin/sh\necho started >> '" << starts << "'\nexec sleep 30\n";
    ASSERT_EQ(::chmod(neverBegins.c_str(), 0700), 0);
    auto helperStarts = [&] {
        std::ifstream in(starts);
        std::size_t count = 0;
        for (std::string line; std::getline(in, line);)
            ++count;
        return count;
    };
    // A helper that says the run begins and ends 0.3 s later without an answer.
    const std::string endsLate = dir.file("ends-late");
    std::ofstream(endsLate) << "#!/bin/sh\necho started >> '" << starts << "'\nprintf 'run\\n'\nsleep 0.3\n";
    ASSERT_EQ(::chmod(endsLate.c_str(), 0700), 0);
    const std::string direct = "function FindProxyForURL(url, host) { return 'DIRECT'; }";
    struct Case {
        const char* name;
        std::string helper; // "" for the one this build made
        std::string body;
        const char* logged;        // the line's words, once per thing remembered
        std::size_t linesPerRound; // the hosts are two
    };
    const Case cases[] = {
        {"a helper that never begins", neverBegins, direct, "no helper is started for any script for 60 s",
         1},
        {"a script that loops for ever", "", "function FindProxyForURL(url, host) { for (;;) {} }",
         "it is not run for ", 2},
        {"a script whose search never ends", "",
         std::string("function FindProxyForURL(url, host) { ") + kSearchStrings +
             " a.indexOf(q); return 'DIRECT'; }",
         "it is not run for ", 2},
        // A failure after working a while costs that while again: it is
        // skipped as a run over budget is (each request waited for it).
        {"a script that throws after working 0.3 s", "",
         "function FindProxyForURL(url, host) { var t = Date.now(); while (Date.now() - t < 300) {} "
         "throw new Error('late'); }",
         "it is not run for ", 2},
        {"a helper that begins and ends 0.3 s later", endsLate, direct, "it is not run for ", 2},
    };
    const std::string hosts[] = {"127.0.0.1", "localhost"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProxyScriptFailures::shared().forgetAll();
        std::remove(starts.c_str());
        const bool helperNeverBegins = c.helper == neverBegins;
        if (!c.helper.empty())
            ::setenv(net::ProxyScriptProcess::kHelperVariable, c.helper.c_str(), 1);
        core::Log::Capture log;
        // A screen's requests, three to each host, all queued at once.
        auto round = [&](const std::string& body) {
            const std::string script = writeScript(body);
            std::vector<std::shared_ptr<RecordingDelegate>> delegates;
            std::vector<std::shared_ptr<HTTPRequest>> requests;
            for (int i = 0; i < 6; ++i) {
                delegates.push_back(std::make_shared<RecordingDelegate>());
                requests.push_back(HTTPRequest::requestWithURL("http://" + hosts[i % 2] + ":" +
                                                               std::to_string(server.port()) + "/a"));
                requests.back()->setPACurl(core::Url::parse(script));
                requests.back()->setDelegate(delegates.back());
                requests.back()->startAsynchronous();
            }
            for (std::size_t i = 0; i < requests.size(); ++i) {
                SCOPED_TRACE(i);
                ASSERT_TRUE(waitForOutcome(*delegates[i], 15));
                EXPECT_TRUE(delegates[i]->has("finished"));
                EXPECT_EQ(text(requests[i]->responseData()), "direct");
                EXPECT_TRUE(requests[i]->proxyHost().empty());
            }
        };
        round(c.body);
        EXPECT_EQ(occurrences(log.text(), c.logged), c.linesPerRound) << log.text();
        EXPECT_EQ(occurrences(log.text(), "going direct"), c.linesPerRound) << log.text();
        if (!c.helper.empty()) {
            // Once, or once for each host.
            EXPECT_EQ(helperStarts(), c.linesPerRound);
        }
        // Within the minute nothing is tried again.
        clock.advance(ProxyScriptFailures::kRememberSeconds - 1);
        round(c.body);
        EXPECT_EQ(occurrences(log.text(), c.logged), c.linesPerRound) << log.text();
        // Past it, it is. Another text from the same file is the same script; with other proxy
        // settings the script is tried again, the helper (whatever script it is given) is not.
        clock.advance(1);
        round(c.body);
        round(c.body + "\n// another text");
        core::Settings::setOverride("ProxyAutoConfigURL", "http://127.0.0.1:9/other.pac");
        round(c.body + "\n// another script");
        core::Settings::clearOverride("ProxyAutoConfigURL");
        EXPECT_EQ(occurrences(log.text(), c.logged), (helperNeverBegins ? 2 : 3) * c.linesPerRound)
            << log.text();
        if (helperNeverBegins) {
            EXPECT_EQ(helperStarts(), 2u);
        } else if (!c.helper.empty()) {
            EXPECT_EQ(helperStarts(), 3 * c.linesPerRound);
        }
        if (!c.helper.empty())
            ::unsetenv(net::ProxyScriptProcess::kHelperVariable);
        net::ProxyScriptProcess::endIdleChild();
    }
}

// A script that answers, however slowly within its budget, is run for every
// request, and so is one that fails at once (it costs no wait); what fails at
// once is said once per host. Each helper here serves one run and ends, so
// its starts are the runs.
TEST_F(HTTPRequestProxyScriptTest, AScriptThatAnswersSlowlyOrFailsAtOnceIsRunForEveryRequest) {
    server.route("/a", [](const TestHttpRequest&) { return TestHttpReply::text("direct"); });
    const std::string starts = dir.file("starts");
    auto helperStarts = [&] {
        std::ifstream in(starts);
        std::size_t count = 0;
        for (std::string line; std::getline(in, line);)
            ++count;
        return count;
    };
    auto helperAnswering = [&](const std::string& name, const std::string& wait, const std::string& reply) {
        const std::string path = dir.file(name);
        std::ofstream(path) << "#!/bin/sh\necho started >> '" << starts << "'\nprintf 'run\\n'\nsleep "
                            << wait << "\nprintf '" << reply << "'\n";
        EXPECT_EQ(::chmod(path.c_str(), 0700), 0);
        return path;
    };
    struct Case {
        const char* name;
        std::string helper;
        std::size_t linesSaid; // "gave no answer", once per host
    };
    const Case cases[] = {
        {"DIRECT after 0.3 s", helperAnswering("slow-direct", "0.3", "0\\n6\\nDIRECT"), 0},
        {"a script that throws at once", helperAnswering("throws-at-once", "0", "1\\n6\\nthrown"), 2},
    };
    const std::string hosts[] = {"127.0.0.1", "localhost"};
    const std::string script = writeScript("function FindProxyForURL(url, host) { return 'DIRECT'; }");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProxyScriptFailures::shared().forgetAll();
        std::remove(starts.c_str());
        ::setenv(net::ProxyScriptProcess::kHelperVariable, c.helper.c_str(), 1);
        core::Log::Capture log;
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            auto delegate = std::make_shared<RecordingDelegate>();
            auto request = HTTPRequest::requestWithURL("http://" + hosts[i % 2] + ":" +
                                                       std::to_string(server.port()) + "/a");
            request->setPACurl(core::Url::parse(script));
            request->setDelegate(delegate);
            request->startAsynchronous();
            ASSERT_TRUE(waitForOutcome(*delegate, 15));
            EXPECT_TRUE(delegate->has("finished"));
            EXPECT_EQ(text(request->responseData()), "direct");
        }
        EXPECT_EQ(helperStarts(), 6u);
        EXPECT_EQ(occurrences(log.text(), "gave no answer"), c.linesSaid) << log.text();
        EXPECT_EQ(occurrences(log.text(), "it is not run for "), 0u) << log.text();
        ::unsetenv(net::ProxyScriptProcess::kHelperVariable);
        net::ProxyScriptProcess::endIdleChild();
    }
}

// What a script that cannot answer leaves remembered is the helper's when the
// helper never began, whatever script it was given, and otherwise the
// script's address's, whatever text comes from there. A generated script
// that carries a counter in a comment, downloaded afresh by every request,
// behind a helper that never begins, made every request wait its 2 s again
// (each new text forgot what was remembered); two scripts served in turn
// from one address, both looping, made every other request wait its half
// second. Each request still fetches its script.
TEST_F(HTTPRequestProxyScriptTest, AFailingHelperIsRememberedAsAHelperAndAFailingScriptByItsAddress) {
    support::ManualClock clock;
    server.route("/a", [](const TestHttpRequest&) { return TestHttpReply::text("direct"); });
    const std::string starts = dir.file("starts");
    const std::string neverBegins = dir.file("never-begins");
    std::ofstream(neverBegins) << "#!/bin/sh\necho started >> '" << starts << "'\nexec sleep 30\n";
    ASSERT_EQ(::chmod(neverBegins.c_str(), 0700), 0);
    auto helperStarts = [&] {
        std::ifstream in(starts);
        std::size_t count = 0;
        for (std::string line; std::getline(in, line);)
            ++count;
        return count;
    };
    const std::string direct = "function FindProxyForURL(url, host) { return 'DIRECT'; }";
    const std::string loops = "function FindProxyForURL(url, host) { for (;;) {} }";
    const std::string throws =
        "function FindProxyForURL(url, host) { throw new Error('broken for ' + host); }";
    const std::string searches = std::string("function FindProxyForURL(url, host) { ") + kSearchStrings +
                                 " a.indexOf(q); return 'DIRECT'; }";
    struct Case {
        const char* name;
        bool helperNeverBegins;
        std::function<std::string(int)> text; // the text served at the n-th download or read
        bool local;                           // a file rewritten before each request, else a download
        const char* logged;                   // the line's words, once per thing remembered
        std::size_t linesPerMinute;           // the hosts are two
    };
    const Case cases[] = {
        {"a counted download behind a helper that never begins", true,
         [&](int n) { return direct + "\n// download " + std::to_string(n); }, false,
         "no helper is started for any script for 60 s", 1},
        {"two looping downloads in turn", false, [&](int n) { return n % 2 ? loops : searches; }, false,
         "it is not run for ", 2},
        {"two looping texts of one file in turn", false, [&](int n) { return n % 2 ? searches : loops; },
         true, "it is not run for ", 2},
        // A script that throws is still run (it costs no wait); the log says
        // it once per host a minute, not once per request.
        {"a throwing download whose text changes each time", false,
         [&](int n) { return throws + "\n// download " + std::to_string(n); }, false, "gave no answer", 2},
    };
    const std::string hosts[] = {"127.0.0.1", "localhost"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProxyScriptFailures::shared().forgetAll();
        std::remove(starts.c_str());
        if (c.helperNeverBegins)
            ::setenv(net::ProxyScriptProcess::kHelperVariable, neverBegins.c_str(), 1);
        auto served = std::make_shared<std::atomic<int>>(0);
        server.route("/counted.pac", [served, textAt = c.text](const TestHttpRequest&) {
            return TestHttpReply::text(textAt(served->fetch_add(1)), "application/x-ns-proxy-autoconfig");
        });
        const std::string address =
            c.local ? "file://" + dir.file("counted.pac") : server.url("/counted.pac");
        core::Log::Capture log;
        // A screen's requests, three to each host, one after another, each
        // with its own text.
        auto round = [&] {
            for (int i = 0; i < 6; ++i) {
                SCOPED_TRACE(i);
                if (c.local)
                    core::FileSystem::writeAtomically(dir.file("counted.pac"),
                                                      core::bytesFromString(c.text(served->fetch_add(1))));
                auto delegate = std::make_shared<RecordingDelegate>();
                auto request = HTTPRequest::requestWithURL("http://" + hosts[i % 2] + ":" +
                                                           std::to_string(server.port()) + "/a");
                request->setPACurl(core::Url::parse(address));
                request->setDelegate(delegate);
                request->startAsynchronous();
                ASSERT_TRUE(waitForOutcome(*delegate, 15));
                EXPECT_TRUE(delegate->has("finished"));
                EXPECT_EQ(text(request->responseData()), "direct");
            }
        };
        round();
        round();
        EXPECT_EQ(served->load(), 12);
        EXPECT_EQ(occurrences(log.text(), c.logged), c.linesPerMinute) << log.text();
        EXPECT_EQ(occurrences(log.text(), "going direct"), c.linesPerMinute) << log.text();
        if (c.helperNeverBegins) {
            EXPECT_EQ(helperStarts(), 1u);
        }
        clock.advance(ProxyScriptFailures::kRememberSeconds - 1);
        round();
        EXPECT_EQ(occurrences(log.text(), c.logged), c.linesPerMinute) << log.text();
        // A minute on, once more.
        clock.advance(1);
        round();
        round();
        EXPECT_EQ(occurrences(log.text(), c.logged), 2 * c.linesPerMinute) << log.text();
        if (c.helperNeverBegins) {
            EXPECT_EQ(helperStarts(), 2u);
            ::unsetenv(net::ProxyScriptProcess::kHelperVariable);
        }
        net::ProxyScriptProcess::endIdleChild();
    }
}

} // namespace
} // namespace lirvo::testing
