// The web authorisation an authorise request falls back to when the Robin
// app is missing: the page and its parameters, the redirects read for the
// result, the answer through the app's URL entry, layout and cookies.
#include "RobinTestSupport.h"

#include "core/Bundle.h"
#include "core/DateFormat.h"
#include "net/CookieStorage.h"
#include "robin/RobinApiServer.h"
#include "social/RBAuthorizeRequest.h"
#include "social/RBAuthorizeResponse.h"
#include "social/RBAuthorizeWebView.h"
#include "social/ShareView.h"
#include "support/MainLoop.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Button.h"
#include "ui/Device.h"
#include "ui/Screen.h"
#include "ui/ViewAnimation.h"
#include "ui/Window.h"
#include "uitest/Alerts.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"
#include "web/WebView.h"

#include <cmath>
#include <numbers>

using core::Value;
using namespace lirvo;
using namespace lirvo::testing;

namespace {

// The request's redirectURI. The first test also redirects to it and repeats it literally in the
// expected log line, so both places must change together.
constexpr const char* kRedirect = "http://www.lirvo.example/robin";

// Hands every answer to the share panel and keeps it for the test.
class PanelTee final : public RobinSDKDelegate {
public:
    void didReceiveRobinRequest(const std::shared_ptr<RBBaseRequest>& request) override {
        panel->didReceiveRobinRequest(request);
    }
    // Records the answer before forwarding it, so responses keeps the order of arrival. The panel
    // is dereferenced without a check, so SetUp has to set it before an answer can come.
    void didReceiveRobinResponse(const std::shared_ptr<RBBaseResponse>& response) override {
        responses.push_back(response);
        panel->didReceiveRobinResponse(response);
    }
    std::shared_ptr<ShareView> panel;
    std::vector<std::shared_ptr<RBBaseResponse>> responses;
};

// The value is fixed because the tests compare only the name and the domain.
net::Cookie cookie(const std::string& name, const std::string& domain) {
    net::Cookie c;
    c.name = name;
    c.value = "1";
    c.domain = domain;
    return c;
}

std::vector<std::string> cookieNames() {
    std::vector<std::string> names;
    for (const net::Cookie& c : net::CookieStorage::shared().cookies())
        names.push_back(c.name + "@" + c.domain);
    return names;
}

class RobinWebAuthorizeTest : public RobinTest {
protected:
    // The base set-up runs first. The server must be started before its origin goes into the host
    // setting, and the tee needs its panel before it becomes the receiver.
    void SetUp() override {
        RobinTest::SetUp();
        core::dates::setTimeZone("Asia/Shanghai");
        // The short screen matches the 480-point window below, and the layout test's frames are
        // calculated from it.
        ui::test::useShortScreen();
        ui::test::useSystemVersion("7.0");
        robinIs(false, false);
        ASSERT_TRUE(server.start());
        core::Settings::setOverride(RobinSDK::kOpenPlatformHostSetting, Value(server.origin()));
        window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 480});
        window->makeKeyAndVisible();
        // The panel starts at y = 480, just below the window, and is not added to it. It is here
        // to receive answers, not to be tapped.
        tee->panel = ShareView::create({0, 480, 320, ShareView::kPanelHeight});
        entry->receiver = tee;
        net::CookieStorage::shared().removeAll();
    }
    // Undoes the set-up with the base class last. The cookie store is shared by the process, so it
    // is emptied here as well as in SetUp.
    void TearDown() override {
        net::CookieStorage::shared().removeAll();
        server.stop();
        ui::test::resetKit();
        RobinTest::TearDown();
    }

    // Sends a request with the values every test here uses. The send is checked with EXPECT
    // because a gtest ASSERT cannot be used in a function that returns a value.
    std::shared_ptr<RBAuthorizeRequest> authorize() {
        auto request = std::make_shared<RBAuthorizeRequest>();
        request->redirectURI = kRedirect;
        request->scope = "all";
        EXPECT_TRUE(RobinSDK::sendRequest(request));
        return request;
    }
    // Finds the web view by searching the window's tree, so null means that it has left the
    // window. A test that still needs a closed view must keep its own pointer.
    std::shared_ptr<RBAuthorizeWebView> shown() const {
        auto views = ui::test::findViews<RBAuthorizeWebView>(*window);
        return views.empty() ? nullptr : views.front();
    }
    // The pop-in ends and the page is asked for; the loop runs until the
    // load settles or an answer comes through the URL entry.
    void popInAndLoad() {
        // Counted before the animations run, so an answer that arrives during them is still seen
        // as new.
        const std::size_t arrived = entry->arrived.size();
        ui::test::finishAnimations(); // the clock stops where the pop-in ends
        // Waits for one of three ends: a new URL at the entry, the view gone from the window, or
        // the page no longer loading. The null check must come before webView() is used, because
        // an answer can remove the view between two rounds.
        support::spinMainUntil(
            [&] {
                auto view = shown();
                return entry->arrived.size() > arrived || !view || !view->webView()->isLoading();
            },
            10);
        ui::test::settle();
    }

    robin::RobinApiServer server;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<PanelTee> tee = std::make_shared<PanelTee>();
};

} // namespace

TEST_F(RobinWebAuthorizeTest, AFragmentTokenAnswers0ThroughTheUrlEntryToThePanel) {
    // The query's error is not looked at once the fragment holds a token.
    server.redirectNextAuthorize(std::string(kRedirect) +
                                 "?error=late&error_code=1#access_token=2.00abc%2Bdef&remind_in=7200&"
                                 "expires_in=7200&uid=1904178193");
    auto request = authorize();
    // Holding the view here keeps it alive after it leaves the window, so that the last checks can
    // still read its state.
    auto view = shown();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->webView()->loadLog().empty()); // loaded only once the pop-in ends
    popInAndLoad();

    // One request carries all parameters in a fixed order, with the bundle's identifier as the
    // package name. The log line shows redirect_uri in decoded form.
    ASSERT_EQ(server.log().size(), 1u);
    EXPECT_EQ(server.log()[0], "/oauth2/authorize response_type=code display=mobile client_id=381920457 "
                               "redirect_uri=http://www.lirvo.example/robin scope=all "
                               "packagename=" +
                                   core::Bundle::identifier() + " key_hash=7b3e90c1d45f28a6e0c9b71d24f8a3e5");
    ASSERT_EQ(tee->responses.size(), 1u);
    auto response = std::dynamic_pointer_cast<RBAuthorizeResponse>(tee->responses[0]);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->statusCode, 0);
    EXPECT_EQ(response->userID, std::optional<std::string>("1904178193"));
    // The token is percent-decoded on the way: "%2B" in the fragment becomes "+" in the response.
    EXPECT_EQ(response->accessToken, std::optional<std::string>("2.00abc+def"));
    ASSERT_TRUE(response->expirationDate);
    // The lifetime of 7200 seconds becomes an absolute date, the test clock's now plus 7200. The
    // tolerance of a millisecond absorbs rounding.
    EXPECT_NEAR(response->expirationDate->timeIntervalSince1970(), clock.now().timeIntervalSince1970() + 7200,
                1e-3);
    // The request's id comes back in the answer, which ties the two together.
    EXPECT_EQ(response->requestID, std::optional<std::string>(request->requestID()));
    EXPECT_EQ(response->userInfo()["remind_in"].asString(), "7200");
    ASSERT_EQ(entry->arrived.size(), 1u);
    // The web answer takes the same entry as one from the app, so it names Robin's bundle as its
    // source although a web page produced it.
    EXPECT_NE(entry->arrived[0].find(" from com.robin.microblog"), std::string::npos);
    // The panel shows the outcome, never the token.
    ASSERT_EQ(ui::test::alerts().size(), 1u);
    EXPECT_NE(ui::test::alerts()[0].message.find("响应状态: 0\nresponse.userId: 1904178193\n"),
              std::string::npos);
    // "abc" is part of the token, so finding it anywhere in the message would mean that the token
    // was shown.
    EXPECT_EQ(ui::test::alerts()[0].message.find("abc"), std::string::npos) << ui::test::alerts()[0].message;
    // The view went; the refused hop was not loaded.
    EXPECT_FALSE(shown());
    EXPECT_FALSE(view->superview());
    EXPECT_FALSE(view->modalBackgroundView()->superview());
    EXPECT_FALSE(view->webView()->isLoading());
}

TEST_F(RobinWebAuthorizeTest, EachRedirectIsReadForTheResult) {
    // The landing address lies on the test server itself. A redirect that is not taken as a result
    // can therefore be loaded, and it ends in a 404.
    const std::string landing = server.origin() + "/landing";
    struct Case {
        std::string location;
        std::optional<std::int64_t> code; // none: the page loads and the view stays
        std::string errorCode;            // of the user info
    } cases[] = {
        {landing + "?error=access_denied&error_code=21330&error_description=no", -3, "21330"},
        {landing + "#error=invalid_client&error_code=21324", -3, "21324"},
        {landing + "?error=access_denied", std::nullopt, ""},
        {landing + "#access_token=x", std::nullopt, ""},
        {landing + "?expires_in=60&access_token=t&uid=7", 0, ""},
    };
    // The rows show what counts as a result. An error with an error_code gives -3 from the query
    // or the fragment, and an error alone loads on. A token alone also loads on, while one with
    // expires_in and uid gives 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        // All rows share one fixture, so the records of the row before are dropped to let the
        // counts below start from zero.
        tee->responses.clear();
        entry->arrived.clear();
        server.redirectNextAuthorize(c.location);
        authorize();
        auto view = shown();
        ASSERT_TRUE(view);
        popInAndLoad();
        // No result was found in the address: nothing is answered, the same view stays and its
        // last load is the landing page. A 404 still counts as a finished load and stops the
        // indicator.
        if (!c.code) {
            EXPECT_TRUE(tee->responses.empty());
            EXPECT_EQ(shown(), view);
            ASSERT_FALSE(view->webView()->loadLog().empty());
            EXPECT_EQ(view->webView()->loadLog().back().description(),
                      c.location + " other allowed finished 404");
            EXPECT_FALSE(view->indicatorView()->isAnimating());
            // Closing ends the row with -1 and takes the view away, so that the next row's shown()
            // cannot find this one.
            view->closeButtonPressed();
            ui::test::settle();
            EXPECT_FALSE(shown());
            ASSERT_EQ(tee->responses.size(), 1u);
            EXPECT_EQ(tee->responses[0]->statusCode, -1);
            ASSERT_TRUE(ui::test::pressAlertButton("确定"));
            continue;
        }
        ASSERT_EQ(tee->responses.size(), 1u);
        EXPECT_EQ(tee->responses[0]->statusCode, *c.code);
        // In the row that succeeds there is no error_code in the user info, and the lookup gives
        // an empty string.
        EXPECT_EQ(tee->responses[0]->userInfo()["error_code"].asString(), c.errorCode);
        EXPECT_FALSE(shown());
        ASSERT_EQ(ui::test::alerts().size(), 1u);
        // The alert has to be closed here because the next row expects exactly one.
        ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    }
}

TEST_F(RobinWebAuthorizeTest, TheCloseButtonAnswersMinus1AndStopsTheLoad) {
    authorize();
    auto view = shown();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->indicatorView()->isAnimating());
    // The pop-in takes 0.2 + 0.15 + 0.2 = 0.55 seconds, so after 0.6 the page has been asked for,
    // but nothing has waited for it to arrive.
    ui::test::advance(0.6);
    ASSERT_EQ(view->webView()->loadLog().size(), 1u);
    // Closed while the page loads (or just after): the load ends, the view goes.
    ASSERT_TRUE(ui::test::tap(*view->closeButton()));
    EXPECT_FALSE(shown());
    EXPECT_FALSE(view->webView()->isLoading());
    // The outcome may be a finished or a stopped load, depending on how far the page came before
    // the tap. It only must not stay at Loading.
    EXPECT_NE(view->webView()->loadLog().back().outcome, web::WebView::Outcome::Loading);
    ui::test::settle();
    ASSERT_EQ(tee->responses.size(), 1u);
    EXPECT_EQ(tee->responses[0]->statusCode, -1);
    // A cancel carries no user info: a null value and an empty dictionary both pass, and only a
    // dictionary with entries fails.
    EXPECT_EQ(tee->responses[0]->userInfo().isDictionary() &&
                  !tee->responses[0]->userInfo().entries().empty(),
              false);

    // Closed during the pop-in: the page is never asked for.
    authorize();
    auto early = shown();
    ASSERT_TRUE(early);
    early->closeButtonPressed();
    // One second is well past the 0.55 of the pop-in, so a load that was still scheduled would
    // show in the log by now.
    ui::test::advance(1);
    EXPECT_TRUE(early->webView()->loadLog().empty());
}

TEST_F(RobinWebAuthorizeTest, TheGrantAndDenyLinksOfThePage) {
    authorize();
    popInAndLoad();
    auto view = shown();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->webView()->page().title, robin::RobinApiServer::kPageTitle);
    ASSERT_TRUE(view->webView()->tapLinkWithText("授权"));
    // No pop-in is left at this point. The helper is used again for its second half, waiting until
    // the tapped link has led to an answer.
    popInAndLoad();
    ASSERT_EQ(tee->responses.size(), 1u);
    auto response = std::dynamic_pointer_cast<RBAuthorizeResponse>(tee->responses[0]);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->statusCode, 0);
    EXPECT_EQ(response->accessToken, std::optional<std::string>(robin::RobinApiServer::kGrantedToken));
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));

    authorize();
    popInAndLoad();
    ASSERT_TRUE(shown());
    // The view is looked up again because the second request made a new one; the pointer above
    // belongs to the first.
    ASSERT_TRUE(shown()->webView()->tapLinkWithText("取消"));
    popInAndLoad();
    ASSERT_EQ(tee->responses.size(), 2u);
    // Refusing on the page gives -3 with the server's error code, unlike the close button, which
    // gives -1. The list was not cleared, so this is the second entry.
    EXPECT_EQ(tee->responses[1]->statusCode, -3);
    EXPECT_EQ(tee->responses[1]->userInfo()["error_code"].asString(), "21330");
}

TEST_F(RobinWebAuthorizeTest, TheViewTakesTheApplicationFrameOr60PercentOnAPad) {
    struct Case {
        ui::UserInterfaceIdiom idiom;
        ui::DeviceOrientation orientation;
        ui::Size size;
        ui::Point center;
    } cases[] = {
        {ui::UserInterfaceIdiom::Phone, ui::DeviceOrientation::Portrait, {320, 460}, {160, 250}},
        {ui::UserInterfaceIdiom::Pad, ui::DeviceOrientation::Portrait, {192, 276}, {160, 250}},
        {ui::UserInterfaceIdiom::Pad, ui::DeviceOrientation::LandscapeLeft, {276, 192}, {160, 250}},
    };
    // On the 320 by 480 screen a 20-point status bar leaves 320 by 460, centred at y = 20 + 230 =
    // 250. A pad takes 0.6 of each side, 192 by 276, and landscape swaps the two while the centre
    // stays.
    for (const Case& c : cases) {
        ui::Device::currentDevice().setUserInterfaceIdiom(c.idiom);
        ui::Application::shared().setStatusBarOrientation(c.orientation);
        authorize();
        auto view = shown();
        ASSERT_TRUE(view);
        ui::test::advance(0.6);
        EXPECT_EQ(view->bounds().size, c.size);
        EXPECT_EQ(view->center(), c.center);
        // The pop-in ends turned as the status bar is.
        const double turn = c.orientation == ui::DeviceOrientation::LandscapeLeft ? std::numbers::pi / 2 : 0;
        // For a pure rotation a is the cosine and b the sine. LandscapeLeft turns by a quarter, so
        // a is about 0 and b is 1.
        EXPECT_NEAR(view->transform().a, std::cos(turn), 1e-9);
        EXPECT_NEAR(view->transform().b, std::sin(turn), 1e-9);
        // The page is inset by 11 points at the left and top. At 320 by 460 it measures 298 by
        // 439.
        EXPECT_EQ(view->webView()->frame(), (ui::Rect{11, 11, c.size.width - 22, c.size.height - 21}));
        EXPECT_EQ(view->closeButton()->frame(), (ui::Rect{2, 2, 29, 29}));
        EXPECT_EQ(view->modalBackgroundView()->frame(), window->frame());
        EXPECT_EQ(view->previousOrientation(), c.orientation);
        view->closeButtonPressed();
        ui::test::settle();
        // Closes alerts until none has this button, so that the next row starts without one.
        while (ui::test::pressAlertButton("确定")) {
        }
    }
}

TEST_F(RobinWebAuthorizeTest, AnOrientationChangeLaysOutAgainOnlyWhenTheStatusBarTurned) {
    // As in UIKit, the device announces its turns only once this has been called, so it comes
    // before the first setOrientation.
    ui::Device::currentDevice().beginGeneratingDeviceOrientationNotifications();
    authorize();
    auto view = shown();
    ASSERT_TRUE(view);
    ui::test::advance(0.6);
    // Drops the records of the pop-in, so that the later counts cover turns only.
    ui::ViewAnimation::clearLog();
    // This view's animations only: a view an earlier test left may hear the turn as well.
    const auto turns = [&view] {
        std::vector<ui::AnimationRecord> records;
        for (const ui::AnimationRecord& record : ui::ViewAnimation::log())
            if (record.changed(view.get()))
                records.push_back(record);
        return records;
    };

    // The phone turns but the status bar stays: nothing.
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::FaceUp);
    EXPECT_TRUE(turns().empty());

    // The status bar must turn before the device does: the device's change is what the view hears,
    // and it then compares the status bar with the orientation it last laid out for.
    ui::Application::shared().setStatusBarOrientation(ui::DeviceOrientation::LandscapeRight);
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::LandscapeRight);
    ASSERT_EQ(turns().size(), 1u);
    EXPECT_EQ(turns()[0].duration, 0.3);
    // The bounds swap from 320 by 460 to 460 by 320. LandscapeRight is three quarters of a turn,
    // where LandscapeLeft was one.
    EXPECT_EQ(view->bounds().size, (ui::Size{460, 320}));
    EXPECT_EQ(view->transform(), ui::AffineTransform::makeRotation(3 * std::numbers::pi / 2));
    EXPECT_EQ(view->previousOrientation(), ui::DeviceOrientation::LandscapeRight);

    // After hiding, nobody listens.
    view->hide();
    ui::Application::shared().setStatusBarOrientation(ui::DeviceOrientation::Portrait);
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::Portrait);
    // The log was not cleared after the first turn, so a count still at 1 means that the second
    // turn added nothing.
    EXPECT_EQ(turns().size(), 1u);
}

TEST_F(RobinWebAuthorizeTest, TheHostsCookiesGoAtShowAndAtHide) {
    net::CookieStorage::shared().setCookie(cookie("SUB", "127.0.0.1"));
    net::CookieStorage::shared().setCookie(cookie("keep", "www.lirvo.example"));
    authorize();
    EXPECT_EQ(cookieNames(), std::vector<std::string>{"keep@www.lirvo.example"});
    popInAndLoad();
    ASSERT_TRUE(shown());
    // The user signs in on the page.
    net::CookieStorage::shared().setCookie(cookie("SUE", "127.0.0.1"));
    shown()->closeButtonPressed();
    // Checked before settle(), so the cookies have to go as part of the close itself and not when
    // its animation ends.
    EXPECT_EQ(cookieNames(), std::vector<std::string>{"keep@www.lirvo.example"});
    ui::test::settle();
    ASSERT_TRUE(ui::test::pressAlertButton("确定")); // the cancel's alert, closed as a user would

    // A cookie of the vendor's domain goes too, not one of a look-alike host.
    core::Settings::setOverride(RobinSDK::kOpenPlatformHostSetting, Value("https://open.robin.example"));
    net::CookieStorage::shared().setCookie(cookie("SUB", ".robin.example"));
    net::CookieStorage::shared().setCookie(cookie("other", "notrobin.example"));
    // Works without a view, from the host setting alone. For open.robin.example the domain
    // ".robin.example" matches, while "notrobin.example" only ends in the same letters.
    RBAuthorizeWebView::clearAuthorizeHostCookies();
    EXPECT_EQ(cookieNames(), (std::vector<std::string>{"keep@www.lirvo.example", "other@notrobin.example"}));
}

TEST_F(RobinWebAuthorizeTest, ThePopInAndTheFixedUrl) {
    authorize();
    auto view = shown();
    ASSERT_TRUE(view);
    // The scale runs from 1.1 to 0.9 in 0.2 seconds and to 1 at 0.35. The page is asked for only
    // after the last stage, which the step to 0.55 covers.
    EXPECT_DOUBLE_EQ(view->transform().a, 1.1);
    ui::test::advance(0.2);
    EXPECT_DOUBLE_EQ(view->transform().a, 0.9);
    EXPECT_TRUE(view->webView()->loadLog().empty());
    ui::test::advance(0.15);
    EXPECT_DOUBLE_EQ(view->transform().a, 1);
    EXPECT_TRUE(view->webView()->loadLog().empty());
    ui::test::advance(0.2);
    EXPECT_EQ(view->webView()->loadLog().size(), 1u);

    // The text after the last separator becomes the query of a placeholder address, so "y=2" is
    // dropped and "z=3" kept. Without the separator there is no result.
    EXPECT_EQ(RBAuthorizeWebView::fixedUrlStringFromURL("http://a/b?x=1#y=2#z=3", "#"),
              std::optional<std::string>("http://robinsdk.placeholder/?z=3"));
    EXPECT_EQ(RBAuthorizeWebView::fixedUrlStringFromURL("http://a/b?x=1", "?"),
              std::optional<std::string>("http://robinsdk.placeholder/?x=1"));
    EXPECT_EQ(RBAuthorizeWebView::fixedUrlStringFromURL("http://a/b", "#"), std::nullopt);
}
