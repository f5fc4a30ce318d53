/*
 * Checks the web view against a local HTTP server: the page reader by itself, then loads,
 * redirects, refusals, stops, failures and teardown. A load goes from loadRequest or a link
 * through the delegate's question to the server, and ends as a finish or a fail. Recorder keeps
 * the delegate's calls in order, while the view's loadLog() holds one entry per request or
 * redirect hop, so the tests can compare both. Loads complete only while the main loop is spun,
 * and held replies keep one in flight until the test has acted on it.
 */
#include "web/WebView.h"
#include "core/RunLoop.h"
#include "support/MainLoop.h"
#include "support/ManualClock.h"
#include "support/TestHttpServer.h"
#include "ui/Window.h"
#include "uitest/Environment.h"
#include "uitest/ViewTree.h"
#include "web/WebPage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using web::NavigationType;
using web::WebView;

// Each part tries one rule of the reader: entities in the title and text, a script holding markup,
// a line break, a link inside a comment, and hrefs in double quotes, single quotes and none. The
// last anchor has no href, so it counts as text but not as a link.
constexpr const char* kTopic =
    R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>专题 &amp; 活动</title>
<style>p { color: red }</style><script>var a = "<p>not text</p>";</script></head>
<body><h1>本周推荐</h1><p>第一行<br>第二行 &lt;2&gt;</p>
<!-- <a href="/hidden">hidden</a> -->
<p><a href="/topic/a.php?jump=1&amp;id=7">酒店 A</a> <a href='b.php'>B</a> <a href=//other.example/c>C</a></p>
<a name="anchor">no link</a></body></html>)";

// Records what the delegate hears; refuses addresses holding "refuse".
class Recorder final : public web::WebViewDelegate {
public:
    bool shouldStartLoadWithRequest(WebView&, const web::WebRequest& request, NavigationType type) override {
        // The call is noted before the answer is worked out, so refused requests appear in the
        // list too. The number at the end is the navigation type: the tests see 5 for loadRequest
        // and 0 for links.
        calls.push_back("should " + request.url + " " + std::to_string(static_cast<int>(type)));
        return request.url.find("refuse") == std::string::npos;
    }
    void webViewDidStartLoad(WebView&) override { calls.push_back("start"); }
    void webViewDidFinishLoad(WebView& view) override {
        calls.push_back("finish " + view.page().title);
        if (onFinish)
            onFinish();
    }
    void didFailLoadWithError(WebView&, const core::Error& error) override {
        calls.push_back("fail " + error.domain + " " + std::to_string(error.code));
    }
    std::vector<std::string> calls;
    std::function<void()> onFinish;
};

// Gives each test a visible window, a web view inside it, and a server with one page and one
// redirect to it. Paths without a route are answered with 404, which the link test relies on.
class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::resetKit();
        window = std::make_shared<ui::Window>();
        window->makeKeyAndVisible();
        // The route is matched on the path alone: a request for "/topic/index.php?os=1" gets this
        // page as well.
        server.route("/topic/index.php", [](const support::TestHttpRequest&) {
            return support::TestHttpReply::text(kTopic, "text/html; charset=utf-8");
        });
        server.route("/moved", [this](const support::TestHttpRequest&) {
            return support::TestHttpReply::redirect(302, "/topic/index.php");
        });
        view = std::make_shared<WebView>(ui::Rect{0, 64, 320, 504});
        view->setDelegate(recorder);
        window->addSubview(view);
    }

    // Spins the main loop until the view is idle, and returns false if the limit runs out first.
    // Idle covers failed and refused loads too, so a true result says nothing about success and
    // callers check the recorded calls.
    bool waitForLoad() {
        return support::spinMainUntil([this] { return !view->isLoading(); }, 10);
    }

    support::ManualClock clock;
    std::shared_ptr<ui::Window> window;
    support::TestHttpServer server;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<WebView> view;
};

TEST(WebPageTest, TheReaderKeepsTitleLinesAndAbsoluteLinks) {
    web::WebPage page = web::WebPage::read(kTopic, "http://127.0.0.1:8080/topic/index.php?os=1");
    EXPECT_EQ(page.title, "专题 & 活动");
    // The line break splits one paragraph into two texts, and link labels are listed as texts of
    // their own. Script, style and comment contents leave no trace.
    EXPECT_EQ(page.texts,
              (std::vector<std::string>{"本周推荐", "第一行", "第二行 <2>", "酒店 A", "B", "C", "no link"}));
    ASSERT_EQ(page.links.size(), 3u);
    EXPECT_EQ(page.links[0].text, "酒店 A");
    // The three links resolve against the page address in different ways. A leading slash keeps
    // scheme, host and port; "b.php" replaces the last path part and drops the query;
    // "//other.example/c" takes over only the scheme.
    EXPECT_EQ(page.links[0].href, "http://127.0.0.1:8080/topic/a.php?jump=1&id=7");
    EXPECT_EQ(page.links[1].href, "http://127.0.0.1:8080/topic/b.php");
    EXPECT_EQ(page.links[2].href, "http://other.example/c");
}

// Feeds input cut off inside an attribute, a script and a link, plus a character number beyond the
// Unicode range and an unknown entity. The reader must return each time; whether a half-written
// link is kept is left open.
TEST(WebPageTest, BrokenMarkupEndsQuietly) {
    for (const char* html :
         {"<p>one<a href=\"x", "<script>never closed", "&#xFFFFFFFF; &bogus; <", "<a href=y>z"}) {
        SCOPED_TRACE(html);
        web::WebPage page = web::WebPage::read(html, "http://h/");
        EXPECT_LE(page.links.size(), 1u);
    }
    // An anchor that is never closed still yields its link, resolved against the directory "/d/".
    EXPECT_EQ(web::WebPage::read("<a href=y>z", "http://h/d/").links.at(0).href, "http://h/d/y");
}

TEST_F(WebViewTest, APageLoadsAndItsHeightComesFromTheScript) {
    view->loadRequest({server.url("/topic/index.php?os=1")});
    // The load counts as running as soon as loadRequest returns, before the loop has turned.
    // loadsInFlight() is asked of the class, not of this view.
    EXPECT_TRUE(view->isLoading());
    EXPECT_EQ(WebView::loadsInFlight(), 1);
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(WebView::loadsInFlight(), 0);
    EXPECT_EQ(recorder->calls,
              (std::vector<std::string>{"should " + server.url("/topic/index.php?os=1") + " 5", "start",
                                        "finish 专题 & 活动"}));
    // The sum is 32 + 168 = 200. The factor 7 equals the number of texts the reader finds in this
    // page.
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString(WebView::kScrollHeightScript),
              std::to_string(16 * 2 + 24 * 7));
    // A script without a known answer gives an empty string. An answer set by the test, as below,
    // replaces even the built-in one for the scroll height.
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("alert(1)"), "");
    ASSERT_EQ(view->loadLog().size(), 1u);
    EXPECT_EQ(view->loadLog()[0].description(),
              server.url("/topic/index.php?os=1") + " other allowed finished 200");
    auto texts = ui::test::visibleTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "第二行 <2>"), texts.end());

    view->setScriptAnswer(WebView::kScrollHeightScript, "1234");
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString(WebView::kScrollHeightScript), "1234");
}

TEST_F(WebViewTest, LinksAreAskedForAndARefusalKeepsThePage) {
    view->loadRequest({server.url("/moved")});
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(view->page().title, "专题 & 活动") << "the redirect was followed";
    recorder->calls.clear();
    EXPECT_FALSE(view->tapLinkWithText("nothing like it"));
    // A refusal is settled inside the call, so no waiting is needed. The delegate hears only the
    // question, with neither a start nor a fail after it, and the shown page stays.
    view->navigateAsLink(server.url("/refuse/me"));
    EXPECT_FALSE(view->isLoading());
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"should " + server.url("/refuse/me") + " 0"});
    EXPECT_EQ(view->loadLog().back().description(), server.url("/refuse/me") + " link refused not loaded");
    EXPECT_EQ(view->page().title, "专题 & 活动");

    // The link "b.php" resolves against the address reached after the redirect, giving
    // "/topic/b.php"; against "/moved" it would be "/b.php". The 404 still ends as finished, since
    // the server did reply.
    ASSERT_TRUE(view->tapLinkWithText("B"));
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(view->loadLog().back().description(),
              server.url("/topic/b.php") + " link allowed finished 404");
    EXPECT_EQ(view->requestURL(), server.url("/topic/b.php"));
}

// Each redirect hop is asked for; a refused hop ends the load as an
// interrupted frame load, and an allowed hop to another scheme never goes out.
TEST_F(WebViewTest, RedirectHopsAreAskedForAndOtherSchemesNeverLoad) {
    server.route("/to-app", [](const support::TestHttpRequest&) {
        // This address holds "refuse", so Recorder turns the hop down. The ftp address below does
        // not, so it is allowed and has to fail for its scheme instead.
        return support::TestHttpReply::redirect(302, "auth://refuse.example#access_token=t&openid=o");
    });
    server.route("/to-ftp", [](const support::TestHttpRequest&) {
        return support::TestHttpReply::redirect(302, "ftp://127.0.0.1/file");
    });
    view->loadRequest({server.url("/moved")});
    ASSERT_TRUE(waitForLoad());
    // The delegate is asked twice but told of the start once, because both hops belong to one
    // load. The hop keeps the type of the request that led to it.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"should " + server.url("/moved") + " 5", "start",
                                                         "should " + server.url("/topic/index.php") + " 5",
                                                         "finish 专题 & 活动"}));
    ASSERT_EQ(view->loadLog().size(), 2u);
    EXPECT_EQ(view->loadLog()[0].description(), server.url("/moved") + " other allowed redirected 302");
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString(WebView::kTitleScript), "专题 & 活动");

    recorder->calls.clear();
    view->loadRequest({server.url("/to-app")});
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(recorder->calls,
              (std::vector<std::string>{"should " + server.url("/to-app") + " 5", "start",
                                        "should auth://refuse.example#access_token=t&openid=o 5",
                                        "fail WebKitErrorDomain 102"}));
    EXPECT_EQ(view->loadLog().back().description(),
              "auth://refuse.example#access_token=t&openid=o other refused not loaded");
    EXPECT_EQ(view->page().title, "专题 & 活动") << "the page shown stays";

    recorder->calls.clear();
    // The server has counted the earlier loads of this test too, so the check below compares
    // against this number.
    const std::size_t requests = server.requests().size();
    view->loadRequest({server.url("/to-ftp")});
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(recorder->calls.back(), "fail NSURLErrorDomain -1002");
    EXPECT_EQ(server.requests().size(), requests + 1) << "only the redirecting page went out";
}

// A stop, or a new load over a running one, reports the running one cancelled.
TEST_F(WebViewTest, StoppingReportsACancelledLoad) {
    server.holdReplies("/topic/index.php");
    view->loadRequest({server.url("/topic/index.php")});
    // Waiting until the server holds the request makes sure the load is really under way when it
    // is stopped, and not merely queued.
    ASSERT_TRUE(support::spinMainUntil([this] { return server.heldRequests() == 1; }, 10));
    view->stopLoading();
    EXPECT_FALSE(view->isLoading());
    EXPECT_EQ(recorder->calls.back(), "fail NSURLErrorDomain -999");
    EXPECT_EQ(view->loadLog().back().description(),
              server.url("/topic/index.php") + " other allowed stopped");
    recorder->calls.clear();
    view->stopLoading();
    EXPECT_TRUE(recorder->calls.empty()) << "nothing to stop";
    server.releaseReplies("/topic/index.php");
    support::spinMainFor(0.1);
}

TEST_F(WebViewTest, FailuresReachTheDelegate) {
    server.holdReplies("/topic/index.php");
    view->loadRequest({server.url("/topic/index.php")});
    ASSERT_TRUE(support::spinMainUntil([this] { return server.heldRequests() == 1; }, 10));
    // Ends the running load with the given error and returns true. The same call on an idle view
    // returns false, as the repeat below shows.
    EXPECT_TRUE(view->failLoad({"NSURLErrorDomain", -1009, "offline", {}}));
    EXPECT_FALSE(view->isLoading());
    EXPECT_EQ(recorder->calls.back(), "fail NSURLErrorDomain -1009");
    EXPECT_FALSE(view->failLoad({"NSURLErrorDomain", -1009, "offline", {}}));
    server.releaseReplies("/topic/index.php");

    // An unsupported scheme passed directly fails with the same code as one reached by a redirect.
    view->loadRequest({"ftp://127.0.0.1/file"});
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(recorder->calls.back(), "fail NSURLErrorDomain -1002");
}

TEST_F(WebViewTest, CertificatesAreValidated) {
    support::TestHttpServer::Options tls;
    tls.tls = true;
    support::TestHttpServer secure(tls);
    secure.route("/",
                 [](const support::TestHttpRequest&) { return support::TestHttpReply::text("<p>x</p>"); });
    view->loadRequest({secure.url("/")});
    ASSERT_TRUE(waitForLoad());
    ASSERT_FALSE(recorder->calls.empty());
    // Only the "fail " prefix is compared, so the domain and code may vary. The assertion before
    // it keeps back() from being called on an empty list.
    EXPECT_EQ(recorder->calls.back().rfind("fail ", 0), 0u) << recorder->calls.back();
    EXPECT_TRUE(view->page().texts.empty());
}

TEST_F(WebViewTest, AViewThatGoesAwayCallsNobody) {
    server.holdReplies("/topic/index.php");
    view->loadRequest({server.url("/topic/index.php")});
    ASSERT_TRUE(support::spinMainUntil([this] { return server.heldRequests() == 1; }, 10));
    // The window and the fixture each hold a reference, so both must let go before the view is
    // destroyed.
    view->removeFromSuperview();
    view.reset();
    EXPECT_EQ(WebView::loadsInFlight(), 0);
    // The reply is let out only after the view is gone, and the loop is spun to give it time to
    // arrive. The list must still end at "start": a destroyed view does not even report a
    // cancelled load, unlike one that is stopped.
    server.releaseReplies("/topic/index.php");
    support::spinMainFor(0.2);
    EXPECT_EQ(recorder->calls,
              (std::vector<std::string>{"should " + server.url("/topic/index.php") + " 5", "start"}));
}

} // namespace
