/*
 * Runs requests against local test servers that ask for Basic, Digest or NTLM credentials, as a
 * server (401) or as a proxy (407), and checks both ends: what the request reports and what the
 * server saw. TestHttpAuth wraps a route and counts challenges, accepted answers and refusals,
 * while a RecordingDelegate gathers the request's events. An asynchronous request works on a
 * thread of its own and reports on the main one, so tests keep the main loop turning until an
 * outcome or a question arrives. The challenge counts tell whether credentials were sent ahead or
 * only after being asked for.
 */
#include "RequestTestSupport.h"

#include "foundation/http/HTTPRequestAuthenticationDelegate.h"
#include "foundation/http/SessionStore.h"
#include "net/TlsTrust.h"
#include "support/TestHttpAuth.h"

#include <atomic>
#include <chrono>
#include <cstdio>

namespace lirvo::testing {
namespace {

using support::TestHttpAuth;
using support::TestHttpReply;
using support::TestHttpRequest;

// Placed behind auth.protect, so that a body of "welcome" shows the request got past the
// challenge.
TestHttpReply welcomeReply(const TestHttpRequest&) {
    return TestHttpReply::text("welcome");
}

// Answers credential questions when told to, recording them.
class AskedDelegate final : public RecordingDelegate, public HTTPRequestAuthenticationDelegate {
public:
    // Records the question and returns without answering, which leaves the request waiting until
    // the test supplies credentials, gives up or cancels.
    void authenticationNeededForRequest(HTTPRequest& request) override {
        record("askServer");
        asked = request.shared_from_this();
    }
    void proxyAuthenticationNeededForRequest(HTTPRequest& request) override {
        record("askProxy");
        asked = request.shared_from_this();
    }
    // An owning reference to the request that asked. It keeps that request alive, so a test that
    // wants the request gone has to reset this first.
    std::shared_ptr<core::Operation> asked;
};

class HTTPRequestAuthenticationTest : public RequestTest {
protected:
    // Inserts user and password after the scheme, as in "ann:right@" before the host. Nothing is
    // escaped, so a user or password holding a colon, an at sign or a slash would break the URL.
    std::string urlWithCredentials(const std::string& path, const std::string& user,
                                   const std::string& password) {
        std::string url = server.url(path);
        return "http://" + user + ":" + password + "@" + url.substr(std::string("http://").size());
    }
    // Starts the request and keeps the main loop turning until it ends, well or badly. The
    // delegate is set before the start so that no event is lost, and a test still has to look at
    // the outcome itself.
    std::shared_ptr<HTTPRequest> run(const std::string& url, std::shared_ptr<RecordingDelegate> delegate) {
        auto req = HTTPRequest::requestWithURL(url);
        req->setDelegate(delegate);
        req->startAsynchronous();
        EXPECT_TRUE(waitForOutcome(*delegate));
        return req;
    }
};

TEST_F(HTTPRequestAuthenticationTest, UrlCredentialsAnswerEachSchemeAndTheSessionReusesThem) {
    struct Case {
        TestHttpAuth::Scheme scheme;
        // The name the request reports: both Digest variants give "Digest", since the hash is a
        // parameter of the challenge and not part of the scheme.
        const char* name;
    } cases[] = {{TestHttpAuth::Scheme::Basic, "Basic"},
                 {TestHttpAuth::Scheme::DigestMD5, "Digest"},
                 {TestHttpAuth::Scheme::DigestSHA256, "Digest"}};
    int index = 0;
    for (const Case& c : cases) {
        // Each scheme on a server of its own: an entry for one path would
        // otherwise be offered to the next before its challenge (same server).
        support::TestHttpServer server;
        std::string path = "/private" + std::to_string(index++);
        SCOPED_TRACE(path);
        TestHttpAuth auth(c.scheme, "hotels " + path, "ann", "s3cret");
        server.route(path, auth.protect(welcomeReply));

        auto first = std::make_shared<RecordingDelegate>();
        std::string url = server.url(path);
        auto req = run("http://ann:s3cret@" + url.substr(7), first);
        ASSERT_TRUE(first->has("finished")) << (first->errors.empty() ? "" : first->errors[0].message);
        EXPECT_EQ(text(req->responseData()), "welcome");
        EXPECT_EQ(req->authenticationScheme(), c.name);
        EXPECT_EQ(req->authenticationRealm(), "hotels " + path);
        // One retry: the first request goes out bare and meets the challenge, the second carries
        // the answer.
        EXPECT_EQ(req->authenticationRetryCount(), 1);
        EXPECT_EQ(auth.challenges(), 1);

        // Same realm, no credentials of its own: sent with them at once.
        auto second = std::make_shared<RecordingDelegate>();
        // This URL has no credentials, so an unchanged challenge count shows that the session
        // store supplied them with the first send.
        run(server.url(path), second);
        EXPECT_TRUE(second->has("finished"));
        // GoogleTest evaluates what is streamed in only when the check fails, so this listing
        // costs nothing otherwise.
        EXPECT_EQ(auth.challenges(), 1) << [&] {
            std::string all;
            for (auto& r : server.requests())
                all += r.path + " " + r.header("Authorization").value_or("none") + "\n";
            return all;
        }();
        EXPECT_EQ(auth.accepted(), 2);
    }
}

// A caller that knows the server wants Basic sends it with the first
// request: no challenge is met, and the session keeps the credentials for
// the next request to that URL.
TEST_F(HTTPRequestAuthenticationTest, BasicAddedBeforehandMeetsNoChallengeAndIsKeptForTheSession) {
    TestHttpAuth auth(TestHttpAuth::Scheme::Basic, "hotels", "ann", "s3cret");
    server.route("/first", auth.protect(welcomeReply));

    auto first = std::make_shared<RecordingDelegate>();
    auto req = HTTPRequest::requestWithURL(server.url("/first"));
    req->setUsername("ann");
    req->setPassword("s3cret");
    req->addBasicAuthenticationHeaderWithUsername("ann", "s3cret");
    EXPECT_EQ(req->authenticationScheme(), "Basic");
    req->setDelegate(first);
    req->startAsynchronous();
    ASSERT_TRUE(waitForOutcome(*first));
    ASSERT_TRUE(first->has("finished")) << (first->errors.empty() ? "" : first->errors[0].message);
    EXPECT_EQ(text(req->responseData()), "welcome");
    EXPECT_EQ(auth.challenges(), 0);
    EXPECT_EQ(auth.accepted(), 1);
    ASSERT_EQ(server.requests().size(), 1u);
    // Basic sends user and password joined by a colon in base64; this is "ann:s3cret".
    EXPECT_EQ(server.requests()[0].header("Authorization").value_or(""), "Basic YW5uOnMzY3JldA==");

    // The store is shared by the whole process, so a single entry also depends on no earlier test
    // having left one behind.
    const auto entries = SessionStore::shared().sessionCredentialsStore();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["URL"].description(), server.url("/first"));
    EXPECT_EQ(entries[0]["AuthenticationScheme"].description(), "Basic");
    EXPECT_EQ(entries[0]["Credentials"]["Username"].description(), "ann");
    EXPECT_EQ(entries[0]["Credentials"]["Password"].description(), "s3cret");

    auto second = std::make_shared<RecordingDelegate>();
    run(server.url("/first"), second);
    EXPECT_TRUE(second->has("finished"));
    // Still no challenge: the entry kept from the first request is sent ahead with the second.
    EXPECT_EQ(auth.challenges(), 0);
    EXPECT_EQ(auth.accepted(), 2);
}

TEST_F(HTTPRequestAuthenticationTest, WrongCredentialsEndWithAuthenticationNeededAndAreForgotten) {
    for (auto scheme : {TestHttpAuth::Scheme::Basic, TestHttpAuth::Scheme::DigestSHA256}) {
        std::string path = scheme == TestHttpAuth::Scheme::Basic ? "/basic" : "/digest";
        SCOPED_TRACE(path);
        TestHttpAuth auth(scheme, "hotels", "ann", "right");
        server.route(path, auth.protect(welcomeReply));
        auto delegate = std::make_shared<RecordingDelegate>();
        auto req = run(urlWithCredentials(path, "ann", "wrong"), delegate);
        EXPECT_EQ(delegate->outcomes(), 1);
        ASSERT_EQ(delegate->errors.size(), 1u);
        EXPECT_EQ(delegate->errors[0].code, 3);
        EXPECT_EQ(req->authenticationRetryCount(), 1);
        // Two challenges against one retry: the bare request is challenged, the wrong password is
        // tried once, and its refusal ends the request instead of starting another round.
        EXPECT_EQ(auth.challenges(), 2);
        EXPECT_TRUE(req->requestCredentials().isNull());
        // Refused credentials must not stay in the store, or the next request to this server could
        // send them again. An empty store passes too.
        for (const core::Value& entry : SessionStore::shared().sessionCredentialsStore()) {
            EXPECT_NE(entry["Credentials"]["Password"].description(), "wrong");
        }
    }
}

TEST_F(HTTPRequestAuthenticationTest, AStaleDigestNonceIsAnsweredAgainWithoutAskingAnyone) {
    TestHttpAuth auth(TestHttpAuth::Scheme::DigestMD5, "hotels", "ann", "right");
    server.route("/p", auth.protect(welcomeReply));
    auto first = std::make_shared<RecordingDelegate>();
    run(urlWithCredentials("/p", "ann", "right"), first);
    ASSERT_TRUE(first->has("finished"));
    // From here an answer built on the old nonce is refused as stale, which says nothing against
    // the password.
    auth.expireNonce();
    auto second = std::make_shared<RecordingDelegate>();
    auto req = run(urlWithCredentials("/p", "ann", "right"), second);
    // The second request may begin with the digest kept from the first; it has to answer the new
    // nonce with the same credentials and finish without an error.
    EXPECT_TRUE(second->has("finished")) << (second->errors.empty() ? "" : second->errors[0].message);
    EXPECT_EQ(text(req->responseData()), "welcome");
}

TEST_F(HTTPRequestAuthenticationTest, AServerSayingStaleForEverIsAnsweredThreeTimesAtMost) {
    // Every answer is met with a fresh nonce and stale=true, by the server
    // (401) and by a proxy (407) alike. Without a bound the request went on
    // until cancelled; the third stale challenge in a row now ends it.
    struct Case {
        bool proxy;
        const char* name;
    } cases[] = {{false, "server"}, {true, "proxy"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        support::TestHttpServer peer;
        // Atomic because the handler counts on the peer's side while this thread waits.
        std::atomic<int> seen{0};
        peer.route("/stale", [&seen, &c](const TestHttpRequest& request) {
            const int n = ++seen;
            const char* asked = c.proxy ? "Proxy-Authorization" : "Authorization";
            std::string line = "Digest realm=\"hotels\", qop=\"auth\", nonce=\"n" + std::to_string(n) + "\"";
            // A request without an answer gets a plain challenge; one with an answer is told it is
            // stale. Request 1 gets nonce n1, request 2 answers it and gets n2, request 3 gets n3
            // and request 4 gets n4, the third stale challenge in a row.
            if (request.header(asked))
                line += ", stale=true";
            TestHttpReply reply = TestHttpReply::withStatus(c.proxy ? 407 : 401, "denied");
            reply.withHeader(c.proxy ? "Proxy-Authenticate" : "WWW-Authenticate", line);
            return reply;
        });
        std::shared_ptr<HTTPRequest> req;
        if (c.proxy) {
            // The URL names the fixture's server, but with a proxy set the request goes to the
            // peer, whose route matches by path.
            req = HTTPRequest::requestWithURL(server.url("/stale"));
            req->setProxyHost("127.0.0.1");
            req->setProxyPort(peer.port());
            req->setProxyUsername("pat");
            req->setProxyPassword("pw");
        } else {
            std::string url = peer.url("/stale");
            req = HTTPRequest::requestWithURL("http://ann:right@" + url.substr(7));
        }
        auto delegate = std::make_shared<RecordingDelegate>();
        req->setDelegate(delegate);
        const auto started = std::chrono::steady_clock::now();
        req->startAsynchronous();
        const bool ended = waitForOutcome(*delegate);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("[ figures ] %s: %d requests, %.3f s\n", c.name, seen.load(), seconds);
        // Stopped before ASSERT leaves this pass, because the handler writes to `seen`, which goes
        // out of scope with it.
        if (!ended)
            req->clearDelegatesAndCancel();
        ASSERT_TRUE(ended);
        ASSERT_EQ(delegate->errors.size(), 1u);
        EXPECT_EQ(delegate->errors[0].code, 3);
        EXPECT_EQ(seen.load(), 4); // the first try and three answers
        EXPECT_LT(seconds, 2.0);   // ended by the bound, not by a time-out
    }
}

TEST_F(HTTPRequestAuthenticationTest, ADelegateThatAnswersLaterResumesTheRequest) {
    TestHttpAuth auth(TestHttpAuth::Scheme::Basic, "hotels", "ann", "right");
    server.route("/p", auth.protect(welcomeReply));
    auto delegate = std::make_shared<AskedDelegate>();
    auto req = request("/p");
    req->setDelegate(delegate);
    req->startAsynchronous();
    // The question is delivered on the main loop, so the loop has to run while the test waits.
    ASSERT_TRUE(support::spinMainUntil([&] { return delegate->has("askServer"); }, 5));
    EXPECT_TRUE(delegate->allOnMainThread);
    EXPECT_TRUE(req->isWaitingForCredentials());
    // Being asked is not an outcome: the request has neither finished nor failed while it waits.
    EXPECT_EQ(delegate->outcomes(), 0);
    EXPECT_EQ(req->authenticationRealm(), "hotels");

    // The credentials are set before the retry, since the retry is what sends the request on its
    // way again.
    req->setUsername("ann");
    req->setPassword("right");
    req->retryUsingSuppliedCredentials();
    ASSERT_TRUE(waitForOutcome(*delegate));
    EXPECT_TRUE(delegate->has("finished"));
    EXPECT_EQ(delegate->outcomes(), 1);
    EXPECT_EQ(text(req->responseData()), "welcome");
    // A second, late answer changes nothing.
    req->retryUsingSuppliedCredentials();
    req->cancelAuthentication();
    // Gives a stray second outcome time to arrive before the count is read again.
    support::spinMainFor(0.1);
    EXPECT_EQ(delegate->outcomes(), 1);
    EXPECT_FALSE(req->error());
}

TEST_F(HTTPRequestAuthenticationTest, WrongAnswersAskAgainAndGivingUpEndsWithAuthenticationNeeded) {
    TestHttpAuth auth(TestHttpAuth::Scheme::Basic, "hotels", "ann", "right");
    server.route("/p", auth.protect(welcomeReply));
    auto delegate = std::make_shared<AskedDelegate>();
    auto req = request("/p");
    req->setDelegate(delegate);
    req->startAsynchronous();
    ASSERT_TRUE(support::spinMainUntil([&] { return delegate->has("askServer"); }, 5));
    req->setUsername("ann");
    req->setPassword("wrong");
    req->retryUsingSuppliedCredentials();
    // The second question is the sign that the wrong password came back refused; waiting for a
    // single "askServer" would be met at once by the first.
    ASSERT_TRUE(support::spinMainUntil(
        [&] { return std::count(delegate->events.begin(), delegate->events.end(), "askServer") == 2; }, 5));
    req->cancelAuthentication();
    ASSERT_TRUE(waitForOutcome(*delegate));
    ASSERT_EQ(delegate->errors.size(), 1u);
    EXPECT_EQ(delegate->errors[0].code, 3);
    // Only the wrong password was sent and refused: giving up sends nothing more.
    EXPECT_EQ(auth.refused(), 1);
}

TEST_F(HTTPRequestAuthenticationTest, ABlockIsAskedWhenNoDelegateAnswers) {
    TestHttpAuth auth(TestHttpAuth::Scheme::DigestMD5, "hotels", "ann", "right");
    server.route("/p", auth.protect(welcomeReply));
    auto delegate = std::make_shared<RecordingDelegate>();
    auto req = request("/p");
    req->setDelegate(delegate);
    // The request stores this block, so a shared pointer inside it would form a cycle and keep the
    // request alive.
    std::weak_ptr<HTTPRequest> weak = req;
    int asked = 0;
    req->setAuthenticationNeededBlock([&asked, weak] {
        ++asked;
        if (auto r = weak.lock()) {
            r->setUsername("ann");
            r->setPassword("right");
            r->retryUsingSuppliedCredentials();
        }
    });
    req->startAsynchronous();
    ASSERT_TRUE(waitForOutcome(*delegate));
    EXPECT_TRUE(delegate->has("finished"));
    EXPECT_EQ(asked, 1);
}

// The request's thread asks a delegate whether it answers; a screen that
// lets go of that delegate meanwhile must still see it end on the main
// thread (its teardown cancels requests and touches the screen's state).
TEST_F(HTTPRequestAuthenticationTest, ADelegateLetGoWhileTheRequestsThreadAsksItEndsOnTheMainThread) {
    // Lives apart from the delegate and is shared with the test, because the delegate's destructor
    // still writes to it and the test reads it afterwards.
    struct Ending {
        std::atomic<bool> asked{false};
        std::atomic<bool> letGo{false};
        // -1 until the delegate is destroyed, then 1 for the main thread and 0 for another one.
        std::atomic<int> endedOnMain{-1};
    };
    class SlowToSay final : public RecordingDelegate, public HTTPRequestAuthenticationDelegate {
    public:
        explicit SlowToSay(std::shared_ptr<Ending> ending)
            : m_ending(std::move(ending)) {}
        ~SlowToSay() override { m_ending->endedOnMain = core::RunLoop::isMainThread() ? 1 : 0; }
        // Runs on the request's thread and holds it there until the test has let go, which opens
        // the gap to be tested. The five seconds keep a failing test from hanging.
        bool answersAuthentication() const override {
            m_ending->asked = true;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!m_ending->letGo && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Says that nobody answers here, which is why the two questions below are empty.
            return false;
        }
        void authenticationNeededForRequest(HTTPRequest&) override {}
        void proxyAuthenticationNeededForRequest(HTTPRequest&) override {}

    private:
        std::shared_ptr<Ending> m_ending;
    };

    TestHttpAuth auth(TestHttpAuth::Scheme::Basic, "hotels", "ann", "right");
    server.route("/p", auth.protect(welcomeReply));
    auto ending = std::make_shared<Ending>();
    auto delegate = std::make_shared<SlowToSay>(ending);
    auto req = request("/p");
    req->setDelegate(delegate);
    req->startAsynchronous();
    // The request's thread holds the request's lock while it asks: the main
    // loop is left alone until the delegate is let go.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!ending->asked && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(ending->asked);
    // Dropped before the call is released: from here the test no longer keeps the delegate alive,
    // so whatever the request's side holds may be the last reference when answersAuthentication
    // returns.
    delegate.reset();
    ending->letGo = true;
    // The loop must run now, since an end handed over to the main thread happens only when that
    // loop turns.
    ASSERT_TRUE(support::spinMainUntil([&] { return ending->endedOnMain >= 0; }, 5));
    EXPECT_EQ(ending->endedOnMain, 1) << "the delegate ended on the request's thread";
    // Nobody answers now: the request ends as a challenge unanswered.
    ASSERT_TRUE(support::spinMainUntil([&] { return req->error().has_value(); }, 5));
    EXPECT_EQ(req->error()->code, HTTPRequestError::kAuthentication);
}

TEST_F(HTTPRequestAuthenticationTest, ARequestCancelledWhileAskedTakesNoLaterAnswer) {
    TestHttpAuth auth(TestHttpAuth::Scheme::Basic, "hotels", "ann", "right");
    server.route("/p", auth.protect(welcomeReply));
    auto delegate = std::make_shared<AskedDelegate>();
    auto req = request("/p");
    req->setDelegate(delegate);
    req->startAsynchronous();
    ASSERT_TRUE(support::spinMainUntil([&] { return delegate->has("askServer"); }, 5));
    req->cancel();
    ASSERT_TRUE(waitForOutcome(*delegate));
    // Both a late answer and a late refusal come after the cancel; neither may send a request or
    // give a second outcome.
    req->setUsername("ann");
    req->setPassword("right");
    req->retryUsingSuppliedCredentials();
    req->cancelAuthentication();
    support::spinMainFor(0.2);
    EXPECT_EQ(delegate->outcomes(), 1);
    ASSERT_TRUE(req->error());
    // 4 is the cancellation, which a late refusal must not replace with 3, the authentication
    // error.
    EXPECT_EQ(req->error()->code, 4);
    EXPECT_EQ(server.requests().size(), 1u);

    // An answer for a request that is gone touches nothing.
    auto other = std::make_shared<AskedDelegate>();
    auto gone = request("/p");
    gone->setDelegate(other);
    gone->startAsynchronous();
    ASSERT_TRUE(support::spinMainUntil([&] { return other->has("askServer"); }, 5));
    std::weak_ptr<HTTPRequest> weak = gone;
    gone->cancel();
    ASSERT_TRUE(waitForOutcome(*other));
    // The delegate's reference goes as well as the test's own, leaving only the weak pointer here.
    other->asked.reset();
    gone.reset();
    support::spinMainFor(0.1);
    // If the request is destroyed by now there is nothing to call; if something still holds it,
    // the late retry must send nothing.
    if (auto still = weak.lock())
        still->retryUsingSuppliedCredentials();
    support::spinMainFor(0.1);
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(HTTPRequestAuthenticationTest, ASynchronousRequestWithNothingToOfferFailsAtOnce) {
    TestHttpAuth auth(TestHttpAuth::Scheme::Basic, "hotels", "ann", "right");
    server.route("/p", auth.protect(welcomeReply));
    auto req = request("/p");
    bool asked = false;
    req->setAuthenticationNeededBlock([&] { asked = true; });
    // Both ways of asking are offered and a synchronous request takes neither: its caller is
    // blocked until it ends, so it fails at once instead of waiting for an answer.
    req->setShouldPresentAuthenticationDialog(true);
    req->startSynchronous();
    ASSERT_TRUE(req->error());
    EXPECT_EQ(req->error()->code, 3);
    // Lets a block that was queued on the main loop run, which would set `asked`.
    support::spinMainFor(0.05);
    EXPECT_FALSE(asked);

    auto answered = HTTPRequest::requestWithURL(urlWithCredentials("/p", "ann", "right"));
    answered->startSynchronous();
    EXPECT_FALSE(answered->error());
    EXPECT_EQ(text(answered->responseData()), "welcome");
}

TEST_F(HTTPRequestAuthenticationTest, ASchemeNobodySpeaksEndsTheRequest) {
    server.route("/p", [](const TestHttpRequest&) {
        return TestHttpReply::withStatus(401).withHeader("WWW-Authenticate", "Negotiate");
    });
    auto delegate = std::make_shared<RecordingDelegate>();
    // Credentials are given, so the failure comes from the scheme and not from having nothing to
    // send.
    auto req = run(urlWithCredentials("/p", "ann", "x"), delegate);
    ASSERT_EQ(delegate->errors.size(), 1u);
    EXPECT_EQ(delegate->errors[0].code, 3);
}

TEST_F(HTTPRequestAuthenticationTest, CredentialsNeverReachAnotherOrigin) {
    TestHttpAuth auth(TestHttpAuth::Scheme::Basic, "hotels", "ann", "right");
    server.route("/p", auth.protect(welcomeReply));
    auto first = std::make_shared<RecordingDelegate>();
    // Fills the session store with an entry for this path on the first server.
    run(urlWithCredentials("/p", "ann", "right"), first);
    ASSERT_TRUE(first->has("finished"));

    // Another port is another server: the session entry stays home.
    support::TestHttpServer other;
    // This route never challenges, so an Authorization header seen here would have been sent
    // unasked.
    other.route("/p", welcomeReply);
    auto second = std::make_shared<RecordingDelegate>();
    run(other.url("/p"), second);
    ASSERT_TRUE(second->has("finished"));
    ASSERT_TRUE(other.lastRequest());
    EXPECT_FALSE(other.lastRequest()->header("Authorization"));

    // A redirect to another server that challenges gets nothing meant for the first.
    TestHttpAuth otherAuth(TestHttpAuth::Scheme::Basic, "hotels", "ann", "right");
    // otherAuth has the realm, user and password of the first server, so credentials that leaked
    // would be accepted and counted.
    other.route("/challenge", otherAuth.protect(welcomeReply));
    // The redirect itself lies behind a challenge, so the request holds accepted credentials at
    // the moment it changes servers.
    server.route("/go", auth.protect([&](const TestHttpRequest&) {
        return TestHttpReply::redirect(307, other.url("/challenge"));
    }));
    auto third = std::make_shared<RecordingDelegate>();
    run(urlWithCredentials("/go", "ann", "right"), third);
    ASSERT_EQ(third->errors.size(), 1u);
    EXPECT_EQ(third->errors[0].code, 3);
    EXPECT_EQ(otherAuth.accepted(), 0);
    for (const TestHttpRequest& seen : other.requests()) {
        if (seen.path == "/challenge") {
            EXPECT_FALSE(seen.header("Authorization"));
        }
    }
}

TEST_F(HTTPRequestAuthenticationTest, AProxyChallengeIsAnsweredFromTheProxyCredentialsOnly) {
    support::TestHttpServer proxy;
    // The last argument makes this a proxy's challenge, answered through Proxy-Authorization.
    TestHttpAuth auth(TestHttpAuth::Scheme::Basic, "gateway", "pat", "pw", true);
    // For plain http the proxy gets the request itself, with its path, and here answers it without
    // passing it on; that is why the server's list is empty at the end.
    proxy.route("/via", auth.protect(welcomeReply));
    auto delegate = std::make_shared<RecordingDelegate>();
    auto req = request("/via");
    req->setProxyHost("127.0.0.1");
    req->setProxyPort(proxy.port());
    req->setProxyUsername("pat");
    req->setProxyPassword("pw");
    req->setDelegate(delegate);
    req->startAsynchronous();
    ASSERT_TRUE(waitForOutcome(*delegate));
    ASSERT_TRUE(delegate->has("finished")) << (delegate->errors.empty() ? "" : delegate->errors[0].message);
    EXPECT_EQ(req->proxyAuthenticationScheme(), "Basic");
    EXPECT_EQ(req->proxyAuthenticationRealm(), "gateway");
    EXPECT_EQ(auth.challenges(), 1);
    ASSERT_TRUE(proxy.lastRequest());
    EXPECT_TRUE(proxy.lastRequest()->header("Proxy-Authorization"));
    EXPECT_FALSE(proxy.lastRequest()->header("Authorization"));
    EXPECT_TRUE(server.requests().empty());

    // Without a proxy the same request sends no proxy credentials anywhere.
    auto direct = request("/direct");
    server.route("/direct", welcomeReply);
    direct->setProxyUsername("pat");
    direct->setProxyPassword("pw");
    direct->startSynchronous();
    ASSERT_TRUE(server.lastRequest());
    EXPECT_FALSE(server.lastRequest()->header("Proxy-Authorization"));
}

TEST_F(HTTPRequestAuthenticationTest,
       AProxyRefusingAnHttpsTunnelIsAnsweredAndTheCredentialsStayWithTheProxy) {
    // One certificate for the process: the trust store keeps every anchor
    // added, and a second one of the same name would shadow the first.
    static const support::TestCertificate certificate = support::TestCertificate::selfSigned();
    support::TestHttpServer::Options tls;
    tls.tls = true;
    tls.certificate = certificate;
    support::TestHttpServer secure(tls);
    // A self-signed certificate is trusted only once added as an anchor, so this precedes the
    // request.
    ASSERT_TRUE(net::TlsTrust::addAnchorCertificate(secure.certificatePem()));
    secure.route("/secure", [](const TestHttpRequest&) { return TestHttpReply::text("secret rooms"); });
    support::TestHttpServer proxy;
    TestHttpAuth auth(TestHttpAuth::Scheme::Basic, "gateway", "pat", "pw", true);
    // An https request asks the proxy for a tunnel with CONNECT, so the challenge stands on that
    // and not on a path. Once accepted, the reply opens the tunnel and TLS runs through it to the
    // server.
    proxy.route("CONNECT", auth.protect([](const TestHttpRequest&) {
        TestHttpReply tunnel;
        tunnel.openTunnel = true;
        return tunnel;
    }));

    auto delegate = std::make_shared<RecordingDelegate>();
    auto req = HTTPRequest::requestWithURL(secure.url("/secure"));
    req->setProxyHost("127.0.0.1");
    req->setProxyPort(proxy.port());
    req->setProxyUsername("pat");
    req->setProxyPassword("pw");
    req->setDelegate(delegate);
    req->startAsynchronous();
    ASSERT_TRUE(waitForOutcome(*delegate));
    ASSERT_TRUE(delegate->has("finished")) << (delegate->errors.empty() ? "" : delegate->errors[0].message);
    EXPECT_EQ(text(req->responseData()), "secret rooms");
    EXPECT_EQ(req->proxyAuthenticationScheme(), "Basic");
    EXPECT_EQ(req->proxyAuthenticationRealm(), "gateway");
    EXPECT_EQ(auth.challenges(), 1);
    EXPECT_EQ(auth.accepted(), 1);

    // The proxy saw two CONNECTs, the second with the credentials; the
    // server behind the tunnel saw neither kind of credentials.
    std::vector<TestHttpRequest> connects = proxy.requests();
    ASSERT_EQ(connects.size(), 2u);
    for (const TestHttpRequest& connect : connects) {
        EXPECT_EQ(connect.method, "CONNECT");
        // CONNECT names host and port only; the path appears first inside the tunnel.
        EXPECT_EQ(connect.target, "127.0.0.1:" + std::to_string(secure.port()));
    }
    EXPECT_FALSE(connects[0].header("Proxy-Authorization"));
    EXPECT_EQ(connects[1].header("Proxy-Authorization"), "Basic cGF0OnB3"); // "pat:pw"
    std::vector<TestHttpRequest> behind = secure.requests();
    ASSERT_EQ(behind.size(), 1u);
    EXPECT_EQ(behind[0].target, "/secure");
    EXPECT_FALSE(behind[0].header("Proxy-Authorization"));
    EXPECT_FALSE(behind[0].header("Authorization"));
}

TEST_F(HTTPRequestAuthenticationTest, PermanentCredentialsAreSavedAndFoundAgain) {
    TestHttpAuth auth(TestHttpAuth::Scheme::DigestSHA256, "hotels", "ann", "right");
    server.route("/p", auth.protect(welcomeReply));
    auto first = std::make_shared<RecordingDelegate>();
    auto req = HTTPRequest::requestWithURL(urlWithCredentials("/p", "ann", "right"));
    req->setUseKeychainPersistence(true);
    // With the session store switched off, the second request can find the credentials only in the
    // permanent store.
    req->setUseSessionPersistence(false);
    req->setDelegate(first);
    req->startAsynchronous();
    ASSERT_TRUE(waitForOutcome(*first));
    ASSERT_TRUE(first->has("finished"));
    core::Value saved = HTTPRequest::savedCredentialsForHost("127.0.0.1", server.port(), "http", "hotels");
    EXPECT_EQ(saved["Username"].description(), "ann");

    auto second = std::make_shared<RecordingDelegate>();
    auto again = request("/p");
    again->setUseKeychainPersistence(true);
    again->setUseSessionPersistence(false);
    again->setDelegate(second);
    again->startAsynchronous();
    ASSERT_TRUE(waitForOutcome(*second));
    EXPECT_TRUE(second->has("finished"));

    // Removal takes the same host, port, scheme and realm as the lookup; without it the entry
    // could outlive this test.
    HTTPRequest::removeCredentialsForHost("127.0.0.1", server.port(), "http", "hotels");
    EXPECT_TRUE(HTTPRequest::savedCredentialsForHost("127.0.0.1", server.port(), "http", "hotels").isNull());
}

TEST_F(HTTPRequestAuthenticationTest,
       NtlmRunsItsThreeMessagesOverOneConnectionWithTheDomainSplitFromTheUser) {
    TestHttpAuth auth(TestHttpAuth::Scheme::NTLM, "", "user", "Password");
    auth.setDomain("DOMAIN");
    server.route("/p", auth.protect(welcomeReply));
    auto delegate = std::make_shared<RecordingDelegate>();
    auto req = request("/p");
    // In memory this is DOMAIN, one backslash and user; the request splits it at the backslash, as
    // the two fields checked below show.
    req->setUsername("DOMAIN\\user");
    req->setPassword("Password");
    req->setDelegate(delegate);
    req->startAsynchronous();
    ASSERT_TRUE(waitForOutcome(*delegate));
    ASSERT_TRUE(delegate->has("finished")) << (delegate->errors.empty() ? "" : delegate->errors[0].message);
    EXPECT_EQ(text(req->responseData()), "welcome");
    EXPECT_EQ(req->authenticationScheme(), "NTLM");
    // Two applications, the negotiate message and then the authenticate message. With the bare
    // request before them that makes the three requests counted below.
    EXPECT_EQ(req->authenticationRetryCount(), 2);
    EXPECT_EQ(req->requestCredentials()["AccountDomain"].description(), "DOMAIN");
    EXPECT_EQ(req->requestCredentials()["Username"].description(), "user");
    EXPECT_TRUE(auth.sameConnectionThroughout());
    EXPECT_EQ(server.requests().size(), 3u);
    // NTLM vouches for a connection and not for single requests, so the server's challenge is void
    // if the answer arrives on another one.
    EXPECT_EQ(server.acceptedConnections(), 1);
}

TEST_F(HTTPRequestAuthenticationTest, NtlmWithAWrongPasswordEndsAfterTwoApplications) {
    TestHttpAuth auth(TestHttpAuth::Scheme::NTLM, "", "user", "Password");
    auth.setDomain("DOMAIN");
    server.route("/p", auth.protect(welcomeReply));
    auto delegate = std::make_shared<RecordingDelegate>();
    auto req = request("/p");
    req->setUsername("user");
    req->setPassword("wrong");
    req->setDomain("DOMAIN");
    req->setDelegate(delegate);
    req->startAsynchronous();
    ASSERT_TRUE(waitForOutcome(*delegate));
    ASSERT_EQ(delegate->errors.size(), 1u);
    EXPECT_EQ(delegate->errors[0].code, 3);
    // The same two applications as with the right password, since only the last message proves it;
    // the refusal of that one ends the request.
    EXPECT_EQ(req->authenticationRetryCount(), 2);
    EXPECT_EQ(auth.refused(), 1);
}

TEST_F(HTTPRequestAuthenticationTest, CurlAnswersTheTestServersDigestChallengeToo) {
    // An independent client checks the server's side of Digest, which the
    // engine's own tests rely on.
    TestHttpAuth auth(TestHttpAuth::Scheme::DigestMD5, "hotels", "ann", "right");
    server.route("/p", auth.protect(welcomeReply));
    // curl sends a request without the password first and answers the digest challenge in a second
    // one. Its error output is dropped so that only the body is compared.
    std::string command = "curl -s --digest -u ann:right " + server.url("/p") + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string output;
    char buffer[256];
    // fread returns 0 at the end of the output, which ends the loop; `n` is needed because the
    // buffer is not terminated.
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    ::pclose(pipe);
    EXPECT_EQ(output, "welcome");
    EXPECT_EQ(auth.accepted(), 1);
}

} // namespace
} // namespace lirvo::testing
