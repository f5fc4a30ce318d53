/*
 * Checks the hidden web view with which HRWebViewLoadJs loads a page from the test server and runs
 * one script carrying the given values. The view is added to the root view of the key window,
 * loads the static root page, evaluates the script and is then taken off its superview. Since
 * loadJS is static, the tests find the view through the window's subviews, and clear() detaches
 * whatever is still loading.
 */
#include "KitePolicyTestSupport.h"

#include "connect/HRWebViewLoadJs.h"
#include "ui/Screen.h"
#include "ui/Window.h"
#include "web/WebView.h"

namespace lirvo::testing {
namespace {

using kiteweb::ConnectEndpoints;

// A key window whose first subview stands for the root view controller's view.
class HRWebViewLoadJsTest : public KitePolicyTestBase {
protected:
    void SetUp() override {
        KitePolicyTestBase::SetUp();
        window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
        window->makeKeyAndVisible();
        root = std::make_shared<ui::View>(ui::Screen::mainScreen().bounds());
        window->addSubview(root);
    }
    // State kept by the static functions outlives a test, so it is cleared before the base class
    // takes its own parts down.
    void TearDown() override {
        HRWebViewLoadJs::clear();
        KitePolicyTestBase::TearDown();
    }
    // The newest subview is last. The result is null when there is no subview or when the last one
    // is not a web view.
    std::shared_ptr<web::WebView> hiddenView() const {
        return root->subviews().empty() ? nullptr
                                        : std::dynamic_pointer_cast<web::WebView>(root->subviews().back());
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::View> root;
};

TEST_F(HRWebViewLoadJsTest, NothingWithoutAllThreeValues) {
    HRWebViewLoadJs::loadJS(std::string("100392817"), std::nullopt, std::string("key"));
    HRWebViewLoadJs::loadJS(std::nullopt, std::string("open"), std::string("key"));
    HRWebViewLoadJs::loadJS(std::string("100392817"), std::string("open"), std::nullopt);
    EXPECT_TRUE(root->subviews().empty());
}

// Values from another application's record enter the script only as
// literals: cut out and read by python's json they are the values again,
// and no raw line or paragraph separator is left in the script.
TEST_F(HRWebViewLoadJsTest, TheScriptCarriesHostileValuesAsLiterals) {
    // Both kinds of quote, a backslash, a closing script tag and a newline could each end or break
    // a literal. U+2028 and U+2029 may stand raw in JSON, but older JavaScript engines take them
    // as line ends inside a string.
    const std::string nasty = "a'b\"c\\d</script><script>alert(1)</script>\u2028e\u2029f\n";
    // Different prefixes keep the two values apart, so swapping them in the script would be
    // noticed.
    const std::string openId = "open'" + nasty;
    const std::string key = "key\"" + nasty;
    HRWebViewLoadJs::loadJS(std::string("100392817"), openId, key);
    std::shared_ptr<web::WebView> view = hiddenView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->frame().size.width, 0);
    EXPECT_EQ(view->frame().size.height, 0);
    // Removal from the superview marks the end of the work, so the request count and the scripts
    // are read after it.
    ASSERT_TRUE(support::spinMainUntil([&] { return view->superview() == nullptr; }, 10));
    EXPECT_EQ(server.requestCount(ConnectEndpoints::kStaticRootPath), 1u);
    ASSERT_EQ(view->evaluatedScripts().size(), 1u);
    const std::string script = view->evaluatedScripts()[0];
    EXPECT_EQ(script.find("\u2028"), std::string::npos);
    EXPECT_EQ(script.find("\u2029"), std::string::npos);
    EXPECT_EQ(script.find("</script>"), std::string::npos);

    writeFile("script.js", script);
    writeFile("expected.json", "[" + HRWebViewLoadJs::scriptLiteral("127.0.0.1") + "," +
                                   HRWebViewLoadJs::scriptLiteral(openId + "_100392817") + "," +
                                   HRWebViewLoadJs::scriptLiteral(key) + "]");
    // raw_decode reads one JSON value at the given index and ignores the script text after it. The
    // markers are searched in the same order as the entries of expected.json: domain, storage
    // value, key.
    EXPECT_EQ(python("import json,sys,os\n"
                     "d=os.path.dirname(sys.argv[1])\n"
                     "s=open(sys.argv[1],encoding='utf-8').read()\n"
                     "dec=json.JSONDecoder()\n"
                     "vals=[]\n"
                     "for marker in ('document.domain=','setItem(','encodeURIComponent('):\n"
                     "    i=s.index(marker)+len(marker)\n"
                     "    v,end=dec.raw_decode(s,i)\n"
                     "    vals.append(v)\n"
                     "exp=json.load(open(os.path.join(d,'expected.json'),encoding='utf-8'))\n"
                     "print(vals==exp)\n",
                     dir.file("script.js")),
              "True");
    // The expected values themselves, checked apart from the escaper.
    EXPECT_EQ(
        python(
            "import json,sys\n"
            "v=json.load(open(sys.argv[1],encoding='utf-8'))\n"
            "print(v[2]=='key\"'+\"a'b\\\"c\\\\d</script><script>alert(1)</script>\\u2028e\\u2029f\\n\")\n",
            dir.file("expected.json")),
        "True");
}

// Each call adds a view; a late finish after clear() reaches nobody, so the
// view stays where it was.
TEST_F(HRWebViewLoadJsTest, ALateFinishAfterClearReachesNobody) {
    // Holding the reply keeps the load in flight, so that clear() falls between the request and
    // its finish.
    server.holdReplies(ConnectEndpoints::kStaticRootPath);
    HRWebViewLoadJs::loadJS(std::string("100392817"), std::string("open"), std::string("key"));
    std::shared_ptr<web::WebView> view = hiddenView();
    ASSERT_TRUE(view);
    ASSERT_TRUE(support::spinMainUntil(
        [&] { return server.requestCount(ConnectEndpoints::kStaticRootPath) == 1; }, 10));
    HRWebViewLoadJs::clear();
    server.releaseReplies(ConnectEndpoints::kStaticRootPath);
    // Waiting for the logged finish shows that the load did end; otherwise the view could still be
    // in place merely because nothing had happened yet.
    ASSERT_TRUE(support::spinMainUntil(
        [&] {
            return !view->loadLog().empty() &&
                   view->loadLog().back().outcome == web::WebView::Outcome::Finished;
        },
        10));
    EXPECT_EQ(view->superview(), root.get());
    EXPECT_EQ(view->delegate(), nullptr);
}

} // namespace
} // namespace lirvo::testing
