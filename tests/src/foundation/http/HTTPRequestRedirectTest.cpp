/*
 * Exercises how an HTTP request follows redirects, using small local servers that answer from
 * registered routes and keep the requests they receive. A test sets up its routes, runs requests
 * synchronously or through a delegate while the main loop is spun, then checks the final state of
 * the request and often what reached the server. Together the tests pin down how many hops are
 * allowed, which method, body, headers and cookies travel on, which addresses are followed, and
 * how a delegate can hold a redirect back.
 */
#include "RequestTestSupport.h"

#include "core/FileSystem.h"
#include "foundation/http/FormDataRequest.h"

namespace lirvo::testing {
namespace {

using support::TestHttpReply;
using support::TestHttpRequest;

class HTTPRequestRedirectTest : public RequestTest {
protected:
    // "/hop/N" redirects to "/hop/N+1" until N reaches `last`, which answers.
    void routeChain(int last, int status = 302) {
        // Both values are captured by copy because the handler runs long after this call has
        // returned. A later call has to take over from the earlier one, as the first test sets up
        // two chains on one server.
        server.setFallback([last, status](const TestHttpRequest& request) {
            // Drops the five characters of "/hop/", so "/hop/3" gives 3. A path without a number
            // there makes std::stoi throw, so any other path a test uses needs a route of its own.
            int hop = std::stoi(request.path.substr(5));
            if (hop >= last)
                return TestHttpReply::text("arrived after " + std::to_string(hop));
            return TestHttpReply::redirect(status, "/hop/" + std::to_string(hop + 1));
        });
    }
};

TEST_F(HTTPRequestRedirectTest, FiveRedirectsAreFollowedAndTheSixthFails) {
    // Hops 0 to 4 redirect and hop 5 answers: five redirects, but six requests.
    routeChain(5);
    auto delegate = std::make_shared<RecordingDelegate>();
    auto five = request("/hop/0");
    five->setDelegate(delegate);
    five->startAsynchronous();
    ASSERT_TRUE(waitForOutcome(*delegate));
    EXPECT_EQ(delegate->events.back(), "finished");
    EXPECT_EQ(five->responseString(), "arrived after 5");
    EXPECT_EQ(five->redirectCount(), 5);
    // The current URL moves along with each hop, while the original URL keeps the address the
    // request was created with.
    EXPECT_EQ(five->url()->path(), "/hop/5");
    EXPECT_EQ(five->originalURL()->path(), "/hop/0");
    EXPECT_EQ(std::count(delegate->events.begin(), delegate->events.end(), "redirected"), 5);
    // "started" is reported once for each request sent, the first one included, hence one more
    // than "redirected".
    EXPECT_EQ(std::count(delegate->events.begin(), delegate->events.end(), "started"), 6);
    EXPECT_TRUE(delegate->allOnMainThread);

    // Now hop 5 redirects as well, so a sixth redirect is met and the request must end in an error
    // instead of reaching "/hop/6".
    routeChain(6);
    auto tooMany = std::make_shared<RecordingDelegate>();
    auto six = request("/hop/0");
    six->setDelegate(tooMany);
    six->startAsynchronous();
    ASSERT_TRUE(waitForOutcome(*tooMany));
    // Giving up on the chain must still reach the delegate as a single outcome, after all the hops
    // already reported.
    EXPECT_EQ(tooMany->outcomes(), 1);
    ASSERT_EQ(tooMany->errors.size(), 1u);
    EXPECT_EQ(tooMany->errors[0].code, 9);
    EXPECT_EQ(tooMany->errors[0].message, "The request failed because it redirected too many times");
}

// A 303 drops the body and turns the POST into a GET. Headers that described the body, and custom
// ones, must not go along with it.
TEST_F(HTTPRequestRedirectTest, SeeOtherBecomesAGetWithOnlyAgentAndAccept) {
    server.route("/form", [](const TestHttpRequest&) { return TestHttpReply::redirect(303, "/result"); });
    server.route("/result", [](const TestHttpRequest&) { return TestHttpReply::text("result"); });
    auto post = request("/form");
    post->setRequestMethod("POST");
    post->addRequestHeader("Accept", "application/json");
    post->addRequestHeader("Content-Type", "application/x-www-form-urlencoded");
    post->addRequestHeader("X-Custom", "1");
    post->appendPostData(core::bytesFromString("a=1&b=2"));
    post->startSynchronous();

    ASSERT_FALSE(post->error());
    EXPECT_EQ(post->responseString(), "result");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, "a=1&b=2");
    const TestHttpRequest& second = requests[1];
    EXPECT_EQ(second.method, "GET");
    EXPECT_EQ(second.body, "");
    EXPECT_EQ(second.header("Accept"), "application/json");
    // The test never sets this header, so it comes from the engine, and only its presence is
    // checked.
    EXPECT_TRUE(second.header("User-Agent"));
    EXPECT_FALSE(second.header("Content-Type"));
    EXPECT_FALSE(second.header("Content-Length"));
    EXPECT_FALSE(second.header("X-Custom"));
}

TEST_F(HTTPRequestRedirectTest, MethodAndBodySurviveOnlyWhereTheStatusKeepsThem) {
    struct Case {
        int status;
        bool rfc2616;
        std::string method;
        std::string body;
    };
    // A 307 keeps method and body even with the flag off. For 301 and 302 the flag decides: off
    // gives an empty GET, on repeats the POST with "payload".
    for (const Case& c : std::vector<Case>{{307, false, "POST", "payload"},
                                           {302, false, "GET", ""},
                                           {301, false, "GET", ""},
                                           {302, true, "POST", "payload"},
                                           {301, true, "POST", "payload"}}) {
        SCOPED_TRACE(std::to_string(c.status) + (c.rfc2616 ? " (RFC 2616)" : ""));
        // A new server for each case keeps its request list to the two requests of that case, so
        // index 1 is the redirected one.
        support::TestHttpServer local;
        local.route("/from",
                    [&](const TestHttpRequest&) { return TestHttpReply::redirect(c.status, "/to"); });
        local.route("/to", [](const TestHttpRequest&) { return TestHttpReply::text("there"); });
        auto req = HTTPRequest::requestWithURL(local.url("/from"));
        req->setShouldUseRFC2616RedirectBehaviour(c.rfc2616);
        // No method is set here: the post data alone makes this a POST, as the rows that keep the
        // method show.
        req->appendPostData(core::bytesFromString("payload"));
        req->startSynchronous();
        ASSERT_FALSE(req->error());
        auto requests = local.requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[1].method, c.method);
        EXPECT_EQ(requests[1].body, c.body);
    }
}

TEST_F(HTTPRequestRedirectTest, CredentialsStayWithTheirServer) {
    support::TestHttpServer other;
    other.route("/landing", [](const TestHttpRequest&) { return TestHttpReply::text("other"); });
    server.route("/same", [](const TestHttpRequest&) { return TestHttpReply::redirect(307, "/landing"); });
    server.route("/landing", [](const TestHttpRequest&) { return TestHttpReply::text("same"); });
    server.route("/away",
                 [&](const TestHttpRequest&) { return TestHttpReply::redirect(307, other.url("/landing")); });

    auto same = request("/same");
    same->addRequestHeader("Authorization", "Bearer secret");
    same->startSynchronous();
    EXPECT_EQ(same->responseString(), "same");
    EXPECT_EQ(server.lastRequest()->header("Authorization"), "Bearer secret");

    auto away = request("/away");
    away->addRequestHeader("Authorization", "Bearer secret");
    // A 307 keeps custom headers, so this one proves that Authorization is dropped on its own
    // account and not because all headers were lost.
    away->addRequestHeader("X-Kept", "yes");
    away->startSynchronous();
    EXPECT_EQ(away->responseString(), "other");
    ASSERT_TRUE(other.lastRequest());
    EXPECT_FALSE(other.lastRequest()->header("Authorization"));
    EXPECT_EQ(other.lastRequest()->header("X-Kept"), "yes");
}

TEST_F(HTTPRequestRedirectTest, CookiesFollowTheNewAddressNotTheOld) {
    support::TestHttpServer other;
    other.route("/landing", [](const TestHttpRequest&) { return TestHttpReply::text("other"); });
    server.route("/login", [](const TestHttpRequest&) {
        return TestHttpReply::text("in").withCookie("session=secret; Path=/");
    });
    // Cookies belong to a host whatever its port: the other server is reached by another name.
    std::string otherHost = "http://localhost:" + std::to_string(other.port()) + "/landing";
    server.route("/away", [&](const TestHttpRequest&) { return TestHttpReply::redirect(307, otherHost); });
    server.route("/stay", [](const TestHttpRequest&) {
        return TestHttpReply::redirect(307, "/landing").withCookie("step=2; Path=/");
    });
    server.route("/landing", [](const TestHttpRequest&) { return TestHttpReply::text("same"); });

    // The session cookie outlives this request object: the separate requests below send it without
    // being told to.
    request("/login")->startSynchronous();
    auto away = request("/away");
    away->startSynchronous();
    EXPECT_EQ(away->responseString(), "other");
    // The landing page of this redirect is on the other server, so the last request seen here is
    // "/away" itself, which still carries the cookie.
    EXPECT_EQ(server.requests().back().header("Cookie"), "session=secret");
    ASSERT_TRUE(other.lastRequest());
    EXPECT_FALSE(other.lastRequest()->header("Cookie"));

    // A cookie set by the redirect itself goes along to its target.
    auto stay = request("/stay");
    stay->startSynchronous();
    EXPECT_EQ(server.lastRequest()->path, "/landing");
    EXPECT_EQ(server.lastRequest()->header("Cookie"), "session=secret; step=2");
}

TEST_F(HTTPRequestRedirectTest, OnlyWebAddressesAreFollowed) {
    // The last entry has a web scheme but no host, so checking the scheme alone would not be
    // enough.
    for (std::string location :
         {"file:///etc/passwd", "ftp://127.0.0.1/x", "javascript:alert(1)", "http://"}) {
        SCOPED_TRACE(location);
        // Registered anew in each round, with the address captured by copy, so "/go" always points
        // to the current one.
        server.route("/go",
                     [location](const TestHttpRequest&) { return TestHttpReply::redirect(302, location); });
        auto req = request("/go");
        req->startSynchronous();
        // A redirect that is not followed is no error: the 302 itself becomes the final reply and
        // no hop is counted.
        ASSERT_FALSE(req->error());
        EXPECT_EQ(req->responseStatusCode(), 302);
        EXPECT_EQ(req->redirectCount(), 0);
    }
    // A redirect status without a Location is a reply like any other.
    server.route("/nowhere", [](const TestHttpRequest&) { return TestHttpReply::withStatus(302, "stay"); });
    auto req = request("/nowhere");
    req->startSynchronous();
    EXPECT_EQ(req->responseStatusCode(), 302);
    EXPECT_EQ(req->responseString(), "stay");
}

TEST_F(HTTPRequestRedirectTest, DelegateThatConfirmsRedirectsHoldsTheRequestUntilItAnswers) {
    routeChain(1);
    auto delegate = std::make_shared<ConfirmingDelegate>();
    auto req = request("/hop/0");
    req->setDelegate(delegate);
    req->startAsynchronous();
    ASSERT_TRUE(support::spinMainUntil([&] { return delegate->has("willRedirect"); }, 5));
    // Gives the engine time to go on by itself; without this pause the checks below could pass
    // merely because they ran too early.
    support::spinMainFor(0.1);
    EXPECT_EQ(delegate->outcomes(), 0);
    EXPECT_TRUE(req->inProgress());
    EXPECT_EQ(server.requests().size(), 1u);
    ASSERT_EQ(delegate->redirects.size(), 1u);
    // The server sent the relative "/hop/1"; the delegate is handed the full address, which is why
    // it can be parsed on its own below.
    EXPECT_EQ(delegate->redirects[0], server.url("/hop/1"));

    req->redirectToURL(*core::Url::parse(delegate->redirects[0]));
    ASSERT_TRUE(waitForOutcome(*delegate));
    EXPECT_EQ(delegate->events.back(), "finished");
    EXPECT_EQ(req->responseString(), "arrived after 1");

    // A request waiting for the answer can still be cancelled.
    auto waiting = std::make_shared<ConfirmingDelegate>();
    auto held = request("/hop/0");
    held->setDelegate(waiting);
    held->startAsynchronous();
    ASSERT_TRUE(support::spinMainUntil([&] { return waiting->has("willRedirect"); }, 5));
    held->cancel();
    ASSERT_TRUE(waitForOutcome(*waiting));
    EXPECT_EQ(waiting->errors.at(0).code, 4);
    // The delegate hearing of the failure is not taken to mean that the request is already
    // finished, so that state is waited for separately.
    EXPECT_TRUE(support::spinMainUntil([&] { return held->isFinished(); }, 5));
    // A late answer sends nothing more.
    held->redirectToURL(*core::Url::parse(server.url("/hop/1")));
    support::spinMainFor(0.1);
    EXPECT_EQ(waiting->outcomes(), 1);
}

// A body sent from disk is kept until the request has ended: a redirect that
// keeps method and body sends it again, whole, and only then is the engine's
// temporary file gone.
TEST_F(HTTPRequestRedirectTest, BodiesStreamedFromDiskFollowARedirectThatKeepsThem) {
    struct Case {
        int status;
        bool rfc2616;
        bool form; // a form with a file part; otherwise a raw body streamed from disk
    };
    const std::string photo(300000, 'p'); // more than one chunk of the body file
    std::string photoPath = core::FileSystem::documentsDirectory() + "/photo.jpg";
    // The source file lies outside the temporary directory, so it does not disturb the check at
    // the end that this directory is empty.
    ASSERT_TRUE(core::FileSystem::writeAtomically(photoPath, core::bytesFromString(photo)));
    // Only combinations that keep the body are listed: 307 on its own, 301 and 302 with the flag
    // set.
    for (const Case& c :
         std::vector<Case>{{307, false, true}, {307, false, false}, {301, true, true}, {302, true, false}}) {
        SCOPED_TRACE(std::to_string(c.status) + (c.form ? " form" : " raw"));
        support::TestHttpServer local;
        local.route("/upload",
                    [&](const TestHttpRequest&) { return TestHttpReply::redirect(c.status, "/landed"); });
        local.route("/landed", [](const TestHttpRequest&) { return TestHttpReply::text("stored"); });

        std::shared_ptr<HTTPRequest> req;
        if (c.form) {
            // The derived type is needed to add fields and files; the shared steps below use the
            // base pointer.
            auto form = FormDataRequest::requestWithURL(local.url("/upload"));
            form->setPostValue(core::Value("7"), std::string("hotelid"));
            form->addFile(photoPath, "photo.jpg", "image/jpeg", "upfile");
            req = form;
        } else {
            req = HTTPRequest::requestWithURL(local.url("/upload"));
            req->setShouldStreamPostDataFromDisk(true);
            req->appendPostDataFromFile(photoPath);
        }
        req->setShouldUseRFC2616RedirectBehaviour(c.rfc2616);
        auto delegate = std::make_shared<RecordingDelegate>();
        req->setDelegate(delegate);
        req->startAsynchronous();
        ASSERT_TRUE(waitForOutcome(*delegate));
        // The message is evaluated only if the assertion fails, so the empty error list of a
        // successful run is never indexed.
        ASSERT_EQ(delegate->events.back(), "finished") << delegate->errors.at(0).message;
        EXPECT_EQ(req->responseString(), "stored");

        auto requests = local.requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[1].method, "POST");
        // For a form this covers the multipart framing too, so the second body must match the
        // first byte for byte.
        EXPECT_EQ(requests[1].body, requests[0].body);
        EXPECT_EQ(requests[1].body.size(), req->postLength());
        // A search rather than a comparison, because in a form the photo is surrounded by other
        // parts; in the raw case it is the whole body.
        EXPECT_NE(requests[1].body.find(photo), std::string::npos);
        // The engine's temporary body file is gone once the request is over.
        EXPECT_TRUE(req->postBodyFilePath().empty());
        // Demands an entirely empty directory, so a file left there by an earlier case or by
        // anything else also fails this check.
        EXPECT_EQ(*core::FileSystem::contentsOfDirectory(core::FileSystem::tmpDirectory()),
                  std::vector<std::string>{});
    }
}

} // namespace
} // namespace lirvo::testing
