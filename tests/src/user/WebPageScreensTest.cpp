/*
 * Checks the screens built around a web view: the guide, the activity page and the help page, with
 * the link rules they share. A followed link is either a command, refused by the web view and
 * carried out by the application, or a page that loads normally; InPageLink decides from the query
 * and from the address it comes from. The tests follow links or hold replies on the test server,
 * wait for the load to end, and then read the load log, the pushed screen and the notifications.
 * Replies are held before a screen is pushed whenever the state during the load matters.
 */
#include "src/user/ExtrasTestSupport.h"

#include "core/NotificationCenter.h"
#include "core/Text.h"
#include "service/HotelItem.h"
#include "shell/AppTabBarController.h"
#include "shell/LoadingAnimation.h"
#include "social/ShareView.h"
#include "ui/ActivityIndicatorView.h"
#include "uitest/NotificationRecorder.h"

namespace lirvo::testing {
namespace {

class WebPageScreensTest : public ExtrasScreenTest {
protected:
    // Waits for the first load to end, so that its log entry is already present when a test starts
    // counting.
    std::shared_ptr<GuideViewController> pushGuide() {
        auto guide = pushScreen<GuideViewController>(GuideViewController::kClassName);
        EXPECT_TRUE(settlePages());
        return guide;
    }
    // Expects the load to finish, so tests that hold the reply push the screen themselves.
    std::shared_ptr<AppListActivityViewController> pushActivity(const std::string& url) {
        auto page = pushScreen<AppListActivityViewController>(
            AppListActivityViewController::kClassName,
            ScreenValues().set("title", "春季住店返现活动").set("url", url));
        EXPECT_TRUE(settlePages());
        return page;
    }
    // Builds a link on the server's own address, which the command cases need: the same query
    // under another host name is treated as a page.
    std::string topic(const std::string& query) const {
        return server.baseAddress() + "/topic/index_bak.php?" + query;
    }
};

// What following one link did on a page.
struct LinkOutcome {
    std::string pushed;   // the class pushed, "" for none
    std::string hotel;    // "id name start end" of a pushed hotel
    std::string decision; // the load log's decision and outcome
    std::vector<std::string> notifications;
};

TEST_F(WebPageScreensTest, LinkRulesOfTheGuideAndTheActivityPage) {
    const std::string name = "曦湾度假(北京松涛店) & 2号楼";
    // The name contains a space, brackets and "&". Left as it is, the "&" would split the query
    // and cut the name short, so it must be encoded; the round trip below checks the helpers
    // before the cases rely on them.
    const std::string encoded = pythonQuote(name);
    ASSERT_EQ(pythonUnquote(encoded), name);
    const std::string other = [&] {
        std::string base = server.baseAddress();
        return base.replace(base.find("127.0.0.1"), 9, "localhost");
    }();
    struct Case {
        const char* what;
        std::string url;
        LinkOutcome guide;
        LinkOutcome activity;
    };
    const std::string hotelLink = topic("jump=1&id=7&hotelname=" + encoded);
    // In the row with two equals signs "hotelname=a=b" is dropped, so the later "hotelname=x%2By"
    // supplies the name and decodes to "x+y". Its "address=" yields an empty text, which the
    // outcome shows as " address=" with nothing behind it; the first row has no address and no
    // such ending.
    const std::vector<Case> cases = {
        {"a hotel command opens the hotel without loading",
         hotelLink,
         {"HotelDetailViewController", "7 " + name + " 2013-05-01 2013-05-02", "refused not loaded", {}},
         {"HotelDetailViewController", "7 " + name + " 2013-05-01 2013-05-02", "refused not loaded", {}}},
        {"a command second in the query is a page",
         topic("id=7&jump=1"),
         {"", "", "allowed finished 200", {}},
         {"", "", "allowed finished 200", {}}},
        {"jump=0 hides the tab bar in the guide and loads; a page in an activity",
         server.baseAddress() + "/topic/spring.php?jump=0",
         {"", "", "allowed finished 200", {"hiddenTabBar"}},
         {"", "", "allowed finished 200", {}}},
        {"jump=2 shows the tab bar in the guide",
         server.baseAddress() + "/topic/weekend.php?jump=2",
         {"", "", "allowed finished 200", {"showTabBar"}},
         {"", "", "allowed finished 200", {}}},
        {"a piece with two equals signs is skipped, a= is empty",
         topic("jump=1&id=8&hotelname=a=b&address=&hotelname=x%2By"),
         {"HotelDetailViewController", "8 x+y 2013-05-01 2013-05-02 address=", "refused not loaded", {}},
         {"HotelDetailViewController", "8 x+y 2013-05-01 2013-05-02 address=", "refused not loaded", {}}},
        {"the same hotel link from another host name is a page",
         other + "/topic/index_bak.php?jump=1&id=7",
         {"", "", "allowed finished 200", {}},
         {"", "", "allowed finished 200", {}}},
        {"a link without query",
         server.baseAddress() + "/topic/comment.php",
         {"", "", "allowed finished 200", {}},
         {"", "", "allowed finished 200", {}}},
    };
    // Follows one link and gathers its effects. The recorder lives inside the call, so the
    // notifications of one link never reach the next.
    auto outcomeOf = [&](WebPageViewController& page, const std::string& url) {
        ui::test::NotificationRecorder recorder(
            {AppTabBarController::kHiddenTabBarNotification, AppTabBarController::kShowTabBarNotification});
        const std::size_t before = page.webView()->loadLog().size();
        page.webView()->navigateAsLink(url);
        EXPECT_TRUE(settlePages());
        finishSlides();
        LinkOutcome outcome;
        outcome.notifications = recorder.names();
        const auto& log = page.webView()->loadLog();
        // The decision is filled in only if the link added exactly one log entry. With none or
        // several it stays empty, and as every case expects a decision, that fails the comparison.
        if (log.size() == before + 1) {
            const std::string text = log.back().description();
            EXPECT_EQ(text.rfind(url + " link ", 0), 0u) << text;
            // Cuts off the address and the six characters of " link ", which leaves for example
            // "allowed finished 200".
            outcome.decision = text.substr(url.size() + 6);
        }
        if (auto placeholder = topPlaceholder()) {
            outcome.pushed = placeholder->className();
            const ScreenValues& values = placeholder->values();
            if (const auto* entry = values.find("hotelItem")) {
                // The cast throws if the screen was handed anything but a shared pointer to a
                // HotelItem.
                auto item = std::any_cast<std::shared_ptr<HotelItem>>(entry->object);
                outcome.hotel = item->hotelId.stringValue() + " " + item->hotelName.stringValue() + " " +
                                values.value("startTime").stringValue() + " " +
                                values.value("endTime").stringValue();
                // Tells an address that is present but empty from one that the link did not give.
                if (item->hotelAddress.isString())
                    outcome.hotel += " address=" + item->hotelAddress.asString();
            }
            // The pushed screen is removed so that the page is on top again for the next link,
            // which the callers check.
            stack->popViewControllerAnimated(false);
            finishSlides();
        }
        return outcome;
    };
    auto guide = pushGuide();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("guide: ") + c.what);
        LinkOutcome got = outcomeOf(*guide, c.url);
        EXPECT_EQ(got.pushed, c.guide.pushed);
        EXPECT_EQ(got.hotel, c.guide.hotel);
        EXPECT_EQ(got.decision, c.guide.decision);
        EXPECT_EQ(got.notifications, c.guide.notifications);
        EXPECT_EQ(top(), guide);
    }
    // The guide is popped first, so the activity page runs the same links from a fresh stack.
    stack->popToRootViewControllerAnimated(false);
    finishSlides();
    auto activity = pushActivity(server.baseAddress() + "/topic/spring.php");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("activity: ") + c.what);
        LinkOutcome got = outcomeOf(*activity, c.url);
        EXPECT_EQ(got.pushed, c.activity.pushed);
        EXPECT_EQ(got.hotel, c.activity.hotel);
        EXPECT_EQ(got.decision, c.activity.decision);
        EXPECT_EQ(got.notifications, c.activity.notifications);
        EXPECT_EQ(top(), activity);
    }
}

TEST_F(WebPageScreensTest, CommandsCountOnlyFromTheMobileWebHostsSchemeHostAndPort) {
    core::Settings::setOverride(InPageLink::kMobileWebHostKey, core::Value("http://m.lirvo.example"));
    // "command" is what the text of the address says, while "trusted" is the same text or nothing,
    // depending on where the address comes from.
    struct Case {
        const char* url;
        const char* command;
        const char* trusted;
    };
    // Port 80 is the default of http, so naming it changes nothing, and the host is compared
    // without regard to case. A different scheme or port, a longer host that begins with the right
    // name, or the name standing in the path all leave the command untrusted. "jump=10" is
    // returned whole and is not shortened to "jump=1".
    const std::vector<Case> cases = {
        {"http://m.lirvo.example/t.php?jump=1&id=7", "jump=1", "jump=1"},
        {"http://m.lirvo.example:80/t.php?jump=3", "jump=3", "jump=3"},
        {"http://M.Lirvo.Example/t.php?jump=0", "jump=0", "jump=0"},
        {"https://m.lirvo.example/t.php?jump=1", "jump=1", ""},
        {"http://m.lirvo.example:8080/t.php?jump=1", "jump=1", ""},
        {"http://m.lirvo.example.evil.example/t.php?jump=1", "jump=1", ""},
        {"http://evil.example/m.lirvo.example?jump=1", "jump=1", ""},
        {"http://m.lirvo.example/t.php", "", ""},
        {"http://m.lirvo.example/t.php?", "", ""},
        {"http://m.lirvo.example/t.php?jump=10", "jump=10", "jump=10"},
        {"http://m.lirvo.example/a?b?jump=1", "b", "b"}, // the text between the first two "?"
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InPageLink::command(c.url), c.command) << c.url;
        EXPECT_EQ(InPageLink::trustedCommand(c.url), c.trusted) << c.url;
    }
}

TEST_F(WebPageScreensTest, TheHotelOfALinkTakesItsTwentyThreeKeys) {
    // Chinese values are percent-encoded UTF-8: "%E6%9B%A6" is the three bytes of one character.
    // The last key stops after two of those bytes, which makes it malformed on purpose.
    const std::string url = topic(
        "jump=1&id=1001&hotelname=%E6%9B%A6&picture=/p/1.jpg&pic153=/p/"
        "s.jpg&esdname=%E6%9D%BE&eareaname=%E9%9D%92"
        "&xingji=%E8%B1%AA&min_jiage=788&lng=121.4&lat=31.2&baidu_lat=31.22&baidu_lng=121.50"
        "&comment_scores=4.5&ecityid=0101&cityname=%E5%8C%97%E4%BA%AC&juli=1.2&wifi=1&carpark=0&fanxian=10"
        "&shortname=%E6%9B%A6%E6%B9%BE&address=%E6%9C%9B%E8%88%92%E8%B7%AF&comment_count=12"
        "&zhuangxiu=2013%E5%B9%B4&broken=%E6%9B");
    std::shared_ptr<HotelItem> item = InPageLink::hotelFromQuery(InPageLink::queryValues(url));
    // Each value is paired with its expected text, and a failure names the position counted from
    // 0. Numbers are compared as text, so "0101" must keep its leading zero.
    const std::vector<std::pair<core::Value, std::string>> fields = {
        {item->hotelId, "1001"},          {item->hotelName, "曦"},
        {item->hotelPicture, "/p/1.jpg"}, {item->hotelMinPicture, "/p/s.jpg"},
        {item->hotelEsdName, "松"},       {item->hotelEareaName, "青"},
        {item->hotelXingji, "豪"},        {item->hotelPrice, "788"},
        {item->hotelLng, "121.4"},        {item->hotelLat, "31.2"},
        {item->hotelBdLng, "31.22"},      {item->hotelBdLat, "121.50"},
        {item->hotelScores, "4.5"},       {item->hotelEcityId, "0101"},
        {item->hotelCityName, "北京"},    {item->hotelJuLi, "1.2"},
        {item->hotelWifi, "1"},           {item->hotelCarpark, "0"},
        {item->hotelFanXian, "10"},       {item->hotelShortName, "曦湾"},
        {item->hotelAddress, "望舒路"},   {item->hotelcommentTotle, "12"},
        {item->hotelZx, "2013年"},
    };
    for (std::size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(fields[i].first.stringValue(), fields[i].second) << "field " << i;
    // No key of the link supplies this field, so it stays null and does not become an empty text.
    EXPECT_TRUE(item->hotelType.isNull());
    EXPECT_TRUE(InPageLink::decoded(InPageLink::queryValues(url), "broken").isNull()) << "a malformed escape";
}

TEST_F(WebPageScreensTest, ThePageHeightIsTheScriptsAnswer) {
    // Held so that the loading overlay can be seen before the page arrives.
    server.holdReplies("/helper/index.php");
    auto help = pushScreen<HelpCenterViewController>(HelpCenterViewController::kClassName);
    EXPECT_TRUE(screenShowsText("帮助中心"));
    EXPECT_TRUE(loadingAnimation::isLoadingAnimationShown());
    server.releaseReplies("/helper/index.php");
    ASSERT_TRUE(settlePages());
    EXPECT_FALSE(loadingAnimation::isLoadingAnimationShown());
    web::WebView& page = *help->webView();
    EXPECT_EQ(page.requestURL(), server.baseAddress() + "/helper/index.php");
    // The page starts at 64 and is 504 high, so it ends at 568.
    EXPECT_EQ(page.frame(), (ui::Rect{0, 64, 320, 504}));
    EXPECT_EQ(
        page.scrollView().contentSize().height,
        core::text::intValue(page.stringByEvaluatingJavaScriptFromString("document.body.scrollHeight;")));
    // Guards the comparison above, which would also hold if both sides were 0.
    EXPECT_GT(page.scrollView().contentSize().height, 0);
    // The height is asked for after a load, so the new answer shows only once the page is
    // reloaded.
    page.setScriptAnswer("document.body.scrollHeight;", "2345");
    page.reload();
    ASSERT_TRUE(settlePages());
    EXPECT_EQ(page.scrollView().contentSize(), (ui::Size{320, 2345}));
    EXPECT_TRUE(screenShowsText("如何预订、如何取消订单、如何获得奖金。"));
}

TEST_F(WebPageScreensTest, TheGuideLoadsTheTopicsAndSharesFromItsLink) {
    auto app = launch(); // the share panel belongs to the application
    auto guide = pushGuide();
    web::WebView& page = *guide->webView();
    EXPECT_EQ(page.requestURL(), server.baseAddress() + "/topic/index_bak.php?os=1");
    EXPECT_EQ(page.frame(), (ui::Rect{0, -20, 320, 548}));
    EXPECT_EQ(page.page().title, "专题活动");
    ui::test::NotificationRecorder recorder(
        {AppTabBarController::kHiddenTabBarNotification, AppTabBarController::kShowTabBarNotification});
    // Taken before the tap: a refused link still adds one entry to the log, though it loads
    // nothing.
    const std::size_t loads = page.loadLog().size();
    ASSERT_TRUE(page.tapLinkWithText("分享给好友"));
    // Moves time on by the length of the panel's animation, so that the mask and the frame are
    // read at their final values.
    ui::test::advance(GuideViewController::kShareSeconds);
    EXPECT_EQ(page.loadLog().size(), loads + 1);
    EXPECT_EQ(page.loadLog().back().decision, web::WebView::Decision::Refused);
    ASSERT_TRUE(guide->maskView());
    EXPECT_EQ(guide->maskView()->alpha(), 1);
    auto panel = guide->shareView();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel, app->shareView());
    // The panel's title equals the page title checked above, and its content ends with the same
    // address that it offers as its link.
    EXPECT_EQ(panel->title(), "专题活动");
    EXPECT_EQ(panel->content(), "本周推荐的酒店与特惠活动 http://m.lirvo.example/topic/spring.php");
    EXPECT_EQ(panel->link(), "http://m.lirvo.example/topic/spring.php");
    ASSERT_NE(panel->image(), nullptr);
    EXPECT_EQ(panel->image()->name(), "share_default_114.png");
    // Open, the panel stands at 342; closed, it stands at 568, level with the bottom of the
    // screen.
    EXPECT_EQ(panel->frame().origin.y, 568 - 226);

    // Back on the guide with the panel open: the tab bar stays hidden.
    guide->viewWillAppear(false);
    EXPECT_EQ(recorder.names(), std::vector<std::string>{"hiddenTabBar"});
    panel->cancelButtonClicked();
    ui::test::advance(GuideViewController::kShareSeconds);
    EXPECT_EQ(guide->maskView()->alpha(), 0);
    EXPECT_EQ(panel->frame().origin.y, 568);
    guide->viewWillAppear(false);
    // The recorder kept its first entry, so the list now shows both steps: hidden while sharing,
    // and shown once the guide appears with the panel closed.
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"hiddenTabBar", "showTabBar"}));
}

TEST_F(WebPageScreensTest, TheActivityPageSpinsDuringItsFirstLoadAndReloads) {
    // Without the hold the load could end before the spinner is looked at.
    server.holdReplies("/topic/spring.php");
    auto page = pushScreen<AppListActivityViewController>(
        AppListActivityViewController::kClassName,
        ScreenValues()
            .set("title", "春季住店返现活动")
            .set("url", server.baseAddress() + "/topic/spring.php"));
    EXPECT_TRUE(screenShowsText("春季住店返现活动"));
    // The test keeps its own reference, so the spinner can still be asked about its superview
    // after the page has removed it.
    auto spinner = page->indicatorView();
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(spinner->center(), (ui::Point{160, 240}));
    server.releaseReplies("/topic/spring.php");
    ASSERT_TRUE(settlePages());
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_EQ(spinner->superview(), nullptr);
    ASSERT_TRUE(tapAction(*page, "reloadWeiView"));
    ASSERT_TRUE(settlePages());
    EXPECT_EQ(page->webView()->loadLog().back().type, web::NavigationType::Reload);
    // One request for the first load and one for the reload, so the reload really goes back to the
    // server.
    EXPECT_EQ(server.requestCount("/topic/spring.php"), 2u);
}

// The help page never answers: its overlay covers the back button until the
// web view gives the load up after 30 seconds, as a failed load.
TEST_F(WebPageScreensTest, AHelpPageThatNeverAnswersIsGivenUpAfterThirtySeconds) {
    server.holdReplies(HelpCenterViewController::kHelpPath);
    auto help = pushScreen<HelpCenterViewController>(HelpCenterViewController::kClassName);
    // The request must be under way before time is moved on, so that the limit applies to a load
    // that has started.
    ASSERT_TRUE(support::spinMainUntil(
        [&] { return server.requestCount(HelpCenterViewController::kHelpPath) == 1; }, 10));
    EXPECT_TRUE(loadingAnimation::isLoadingAnimationShown());
    EXPECT_FALSE(tapAction(*help, "back")) << "the overlay is over the back button";
    EXPECT_EQ(top(), help);
    // Half a second past the limit of 30.
    ui::test::advance(30.5);
    ui::test::settle();
    EXPECT_FALSE(loadingAnimation::isLoadingAnimationShown());
    EXPECT_EQ(web::WebView::loadsInFlight(), 0);
    ASSERT_FALSE(help->webView()->loadLog().empty());
    // -1001 in NSURLErrorDomain is the timeout code of the Apple platforms, so this entry tells a
    // timeout from other failures.
    EXPECT_EQ(help->webView()->loadLog().back().description(),
              server.baseAddress() + HelpCenterViewController::kHelpPath +
                  " other allowed failed (NSURLErrorDomain -1001)");
    ASSERT_TRUE(tapAction(*help, "back")) << ui::test::lastRefusal();
    finishSlides();
    EXPECT_EQ(top(), root);
    // The answer now comes after the screen has gone. The short spin gives it time to arrive, and
    // the root must stay on top.
    server.releaseReplies(HelpCenterViewController::kHelpPath);
    support::spinMainFor(0.2);
    settleApp();
    EXPECT_EQ(top(), root);
}

TEST_F(WebPageScreensTest, APagePoppedWhileItsLoadIsHeldHearsNothing) {
    server.holdReplies("/topic/spring.php");
    // A weak reference watches the page without keeping it alive; the block below ends the life of
    // the test's strong one.
    std::weak_ptr<AppListActivityViewController> weak;
    {
        auto page = pushScreen<AppListActivityViewController>(
            AppListActivityViewController::kClassName,
            ScreenValues().set("url", server.baseAddress() + "/topic/spring.php?jump=0"));
        weak = page;
        ASSERT_TRUE(
            support::spinMainUntil([&] { return server.requestCount("/topic/spring.php") == 1; }, 10));
        // Back can be tapped during this load, unlike on the help page, whose overlay covers the
        // button.
        ASSERT_TRUE(tapAction(*page, "back"));
        finishSlides();
    }
    EXPECT_EQ(top(), root);
    // Expired means that neither the stack nor the unfinished load still holds the page, and the
    // zero below shows that the load ended with it.
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(web::WebView::loadsInFlight(), 0);
    server.releaseReplies("/topic/spring.php");
    support::spinMainFor(0.2);
    settleApp();
    EXPECT_EQ(top(), root);
}

} // namespace
} // namespace lirvo::testing
