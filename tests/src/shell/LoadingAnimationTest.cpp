/*
 * Checks the loading overlays that cover a view while a request runs, and the connection flag kept
 * beside them. The large overlay is one shared object that moves from view to view, and its size
 * is settled when it is built, so tests for other screens must drop it first. A drag on its dim
 * layer doesn't hide it directly: the drag posts a cancel notification, the service reports the
 * failure, and the screen's callback stops the overlay. Two tests hold the server's reply to
 * create that waiting state and release it later to show that nothing arrives. The small overlay
 * is a separate shared object with its own start and stop.
 */
#include "ShellTestSupport.h"

#include "net/NetworkReachability.h"
#include "service/OtherService.h"
#include "shell/AppNavigationController.h"
#include "shell/LoadingAnimation.h"
#include "shell/SingletonState.h"
#include "shell/SmailActivity.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/Screen.h"
#include "ui/Window.h"
#include "uitest/NotificationRecorder.h"
#include "uitest/Touches.h"

namespace lirvo::testing {
namespace {

const std::string kAnimationAppListPath = "/v20/AppList.php";

// A screen that waits for the service under the large overlay, as screens
// do: started in serviceStarted, stopped in serviceFinished and serviceFailed.
class WaitingScreen final : public ui::ViewController, public ServiceFailedWithErrorDelegate {
public:
    // Call this on a screen that a shared_ptr already owns, because the delegate is made from
    // sharedController(). The screen owns the service, so the service must not own its delegate in
    // return, or the two would keep each other alive after a pop.
    void load() {
        m_service = std::make_shared<OtherService>();
        m_service->setDelegate(std::dynamic_pointer_cast<ServiceDelegate>(sharedController()));
        m_service->AppList(core::Value());
    }
    void serviceStarted(int) override { loadingAnimation::startLoadingAnimation(*view()); }
    void serviceFinished(int) override {
        ++finished;
        loadingAnimation::stopLoadingAnimation(*view());
    }
    void serviceFailed(int, const std::optional<core::Error>&) override {
        ++failed;
        loadingAnimation::stopLoadingAnimation(*view());
    }

    // The two counters tell a cancelled request from an answered one, as both callbacks take the
    // overlay away.
    int finished{0};
    int failed{0};

private:
    std::shared_ptr<OtherService> m_service; // released with the screen
};

class LoadingAnimationTest : public ShellTest {
protected:
    // The base set-up comes first, since the window takes its size from the screen as it is at
    // that moment.
    void SetUp() override {
        ShellTest::SetUp();
        window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
        window->makeKeyAndVisible();
    }

    // Asks for the shared instance on every call, so it stays right after resetSharedForTesting()
    // has dropped the old one.
    static std::shared_ptr<SingletonState> overlay() { return SingletonState::sharedStateInstance(); }

    std::shared_ptr<ui::View> viewInWindow() {
        auto view = std::make_shared<ui::View>(window->bounds());
        window->addSubview(view);
        return view;
    }

    std::shared_ptr<ui::Window> window;
};

TEST_F(LoadingAnimationTest, TwoViewsShareTheOneOverlay) {
    auto first = viewInWindow();
    auto second = viewInWindow();
    // A stop without a start shows nothing and breaks nothing.
    loadingAnimation::stopLoadingAnimation(*first);
    EXPECT_FALSE(overlay()->activityView()->superview());

    loadingAnimation::startLoadingAnimation3(*first, "正在提交");
    EXPECT_EQ(overlay()->activityView()->superview(), first.get());
    EXPECT_EQ(overlay()->activityLabel()->text(), "正在提交");
    loadingAnimation::startLoadingAnimation(*second);
    // There is a single activityView, and a view has one superview, so starting on the second view
    // takes it out of the first without any stop.
    EXPECT_EQ(overlay()->activityView()->superview(), second.get());
    EXPECT_TRUE(first->subviews().empty());
    // A start without a text puts the default back; the text of the earlier start doesn't linger.
    EXPECT_EQ(overlay()->activityLabel()->text(), "加载中");
    EXPECT_TRUE(overlay()->activityImageView()->isAnimating());
    EXPECT_TRUE(loadingAnimation::isLoadingAnimationShown());

    // The first screen's stop takes it from the second.
    loadingAnimation::stopLoadingAnimation(*first);
    EXPECT_FALSE(overlay()->activityView()->superview());
    EXPECT_FALSE(overlay()->activityImageView()->isAnimating());
    EXPECT_FALSE(loadingAnimation::isLoadingAnimationShown());
    // The overlay has already gone, so this stop finds nothing to do. A stop too many is harmless,
    // but a stop by the wrong screen, as above, is not.
    loadingAnimation::stopLoadingAnimation3(*second);
    EXPECT_FALSE(overlay()->activityView()->superview());
}

TEST_F(LoadingAnimationTest, TheOverlayIsBuiltForTheScreenAndSystem) {
    struct Row {
        const char* name;
        void (*screen)();
        const char* system;
        // The screen's height less 20 points: 568 - 20 = 548 and 480 - 20 = 460, on both systems.
        double height;
        // On system 7.0 the dim layer is 20 points higher than the overlay and covers the full 568
        // or 480; on 6.1 it matches the overlay.
        double dimHeight;
        // Top of the 64-point box, centred in the dim layer: (568 - 64) / 2 = 252, and (460 - 64)
        // / 2 = 198.
        double y0;
    };
    // The last row has tall bounds but no current mode and is measured as a 3.5-inch screen, so
    // the mode decides and not the bounds.
    const Row rows[] = {
        {"3.5-inch, system 6.1", ui::test::useShortScreen, "6.1", 460, 460, 198},
        {"4-inch, system 7.0", ui::test::useTallScreen, "7.0", 548, 568, 252},
        {"4-inch, system 6.1", ui::test::useTallScreen, "6.1", 548, 548, 242},
        {"3.5-inch, system 7.0", ui::test::useShortScreen, "7.0", 460, 480, 208},
        {"a screen without a current mode",
         [] {
             ui::test::useScreenWithoutCurrentMode({320, 568});
         },
         "7.0", 460, 480, 208},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The old overlay must go, and the screen and system must be set, before overlay() builds
        // the next one; otherwise it would keep the measures of the row before.
        SingletonState::resetSharedForTesting();
        row.screen();
        ui::test::useSystemVersion(row.system);
        auto state = overlay();
        EXPECT_EQ(state->activityView()->frame(), (ui::Rect{0, 0, 320, row.height}));
        EXPECT_EQ(state->activityView()->backgroundColor(), ui::Color::clearColor());
        const auto& parts = state->activityView()->subviews();
        ASSERT_EQ(parts.size(), 4u);
        EXPECT_EQ(parts[0], state->dimView()) << "the dim layer lies lowest";
        EXPECT_EQ(state->dimView()->frame(), (ui::Rect{0, 0, 320, row.dimHeight}));
        EXPECT_EQ(state->dimView()->alpha(), 0.5);
        // Centred across 320 points with the half dropped: (320 - 87) / 2 = 116.5 gives 116. The
        // animated image's 141 comes from (320 - 37) / 2 = 141.5 in the same way.
        EXPECT_EQ(parts[1]->frame(), (ui::Rect{116, row.y0, 87, 64}));
        EXPECT_EQ(std::dynamic_pointer_cast<ui::ImageView>(parts[1])->image()->name(), "act_Bg2.png");
        EXPECT_EQ(parts[2], state->activityImageView());
        EXPECT_EQ(parts[2]->frame(), (ui::Rect{141, row.y0 + 10, 37, 24}));
        EXPECT_EQ(parts[3], state->activityLabel());
        EXPECT_EQ(parts[3]->frame(), (ui::Rect{120, row.y0 + 34, 80, 25}));
    }
    const auto& frames = overlay()->activityImageView()->animationImages();
    std::vector<std::string> names;
    for (const auto& frame : frames)
        names.push_back(frame ? frame->name() : "missing");
    // Eleven frames are made from ten images, because 3.png is listed twice and so stays on for
    // two frames. An image that can't be found would appear as "missing" instead of ending the
    // test.
    EXPECT_EQ(names, (std::vector<std::string>{"1.png", "2.png", "3.png", "3.png", "4.png", "5.png", "6.png",
                                               "7.png", "8.png", "9.png", "10.png"}));
    EXPECT_EQ(overlay()->activityImageView()->animationDuration(), 0.6);
    EXPECT_EQ(overlay()->activityImageView()->animationRepeatCount(), 0);
    EXPECT_EQ(overlay()->activityLabel()->font().fontName(), "Helvetica");
    EXPECT_EQ(overlay()->activityLabel()->numberOfLines(), 0);
}

// A drag across the dimmed layer cancels every request at each of its steps;
// the waiting screen's failure callback takes the overlay away.
TEST_F(LoadingAnimationTest, ADragOnTheDimLayerCancelsTheRequestsAndTheScreenStopsTheOverlay) {
    // With the reply held, the request is certain to be still open when the drag begins.
    server.holdReplies(kAnimationAppListPath);
    auto screen = std::make_shared<WaitingScreen>();
    window->addSubview(screen->view());
    screen->load();
    ASSERT_TRUE(server.waitForRequests(kAnimationAppListPath, 1, 5));
    // The overlay is shown by the screen's own serviceStarted callback, so the main loop has to
    // run until that has happened.
    ASSERT_TRUE(support::spinMainUntil([] { return loadingAnimation::isLoadingAnimationShown(); }, 5));
    EXPECT_EQ(overlay()->activityView()->superview(), screen->view().get());

    ui::test::NotificationRecorder cancels({SingletonState::kCancelRequestAllNotification});
    ASSERT_TRUE(ui::test::pan(*overlay()->dimPan(), {120, 0}, 2));
    EXPECT_EQ(cancels.count(SingletonState::kCancelRequestAllNotification), 4u)
        << "began, two changes, ended";
    // Four cancels lead to one failure: the first ends the request, and the later ones find
    // nothing left to cancel.
    EXPECT_EQ(screen->failed, 1);
    EXPECT_FALSE(loadingAnimation::isLoadingAnimationShown());
    // The held reply goes out after the cancel and must not turn the failed request into a
    // finished one.
    server.releaseReplies(kAnimationAppListPath);
    settleApp();
    EXPECT_EQ(screen->finished, 0);

    overlay()->stopButtonSel();
    // The stop button posts the same notification once: 4 from the drag and 1 from here make 5,
    // although no request is open any more.
    EXPECT_EQ(cancels.count(SingletonState::kCancelRequestAllNotification), 5u);
}

// A screen popped while the service still holds its request is gone when the
// reply comes, and nothing reaches it.
TEST_F(LoadingAnimationTest, AScreenThatLeavesWhileItsRequestIsHeldHearsNothing) {
    server.holdReplies(kAnimationAppListPath);
    auto nav =
        std::make_shared<AppNavigationController>(ScreenFactory::shared().create("RootViewController"));
    nav->setAppNavType(AppNavigationController::kTypeOwnPan);
    window->addSubview(nav->view());
    std::weak_ptr<WaitingScreen> gone;
    {
        // The inner scope gives up the test's own reference, so that the navigation stack alone
        // decides how long the screen lives.
        auto screen = std::make_shared<WaitingScreen>();
        gone = screen;
        nav->pushViewController(screen);
        ui::test::advance(AppNavigationController::kSlideSeconds);
        screen->load();
    }
    ASSERT_TRUE(server.waitForRequests(kAnimationAppListPath, 1, 5));
    ASSERT_TRUE(support::spinMainUntil([] { return loadingAnimation::isLoadingAnimationShown(); }, 5));
    nav->popViewController();
    // The screen is held until the slide of the pop is over, so its end can't be checked before
    // this step.
    ui::test::advance(AppNavigationController::kSlideSeconds);
    EXPECT_TRUE(gone.expired());
    EXPECT_FALSE(loadingAnimation::isLoadingAnimationShown()) << "the overlay went with the screen's view";
    // Sent only after the screen has gone, so a callback that still pointed to it would be met
    // here.
    server.releaseReplies(kAnimationAppListPath);
    settleApp();
    support::spinMainFor(0.1);
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(LoadingAnimationTest, TheSmallOverlayBlocksTouchesOnTheViewBeneath) {
    auto view = std::make_shared<ui::View>(ui::Rect{0, 100, 320, 200});
    window->addSubview(view);
    auto button = ui::Button::buttonWithType(ui::ButtonType::RoundedRect);
    button->setFrame({10, 10, 100, 44});
    int taps = 0;
    button->addAction(
        "tapped:", [&](ui::Control&, const ui::Event*) { ++taps; }, ui::controlEvent::kTouchUpInside);
    view->addSubview(button);

    loadingAnimation::startLoadingAnimation2(*view);
    auto small = SmailActivity::sharedSmailActivity();
    EXPECT_EQ(small->activity_bgView()->superview(), view.get());
    EXPECT_EQ(view->subviews().back(), small->activity_bgView());
    // Centred in the 320 x 200 view, in that view's own coordinates: (320 - 50) / 2 = 135 and (200
    // - 50) / 2 = 75. The indicator is inset by 10 on each side, which leaves 30 x 30.
    EXPECT_EQ(small->activity_bgView()->frame(), (ui::Rect{135, 75, 50, 50}));
    EXPECT_EQ(small->activity_bgView()->layer().cornerRadius(), 4);
    EXPECT_TRUE(small->activity_bgView()->clipsToBounds());
    EXPECT_EQ(small->activityView()->frame(), (ui::Rect{10, 10, 30, 30}));
    EXPECT_TRUE(small->activityView()->isAnimating());
    // The button reaches only to x = 110 and y = 54, so the box at 135, 75 doesn't cover it. The
    // tap fails all the same: touches are blocked for the whole view, not just under the box.
    EXPECT_FALSE(ui::test::tap(*button));
    EXPECT_EQ(taps, 0);

    loadingAnimation::stopLoadingAnimation2(*view);
    EXPECT_FALSE(small->activity_bgView()->superview());
    EXPECT_FALSE(small->activityView()->isAnimating());
    // Stopping must give the view its touches back, or the screen would stay dead after the
    // overlay has gone.
    EXPECT_TRUE(ui::test::tap(*button));
    EXPECT_EQ(taps, 1);
}

TEST_F(LoadingAnimationTest, ConnectionInternetRecordsTheLastAnswer) {
    struct Row {
        // No value stands for a provider that has no answer, which differs from an answer of 0 but
        // also counts as unreachable.
        std::optional<std::uint32_t> flags;
        bool reachable;
    };
    const Row rows[] = {
        {net::ReachabilityFlag::kReachable, true},
        {net::ReachabilityFlag::kReachable | net::ReachabilityFlag::kIsWWAN, true},
        {0u, false},
        {std::nullopt, false},
    };
    auto state = overlay();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.flags ? *row.flags : 999u);
        // Starts from the opposite of what is expected, so a call that recorded nothing would
        // fail.
        state->setInternet_bool(!row.reachable);
        // The row is captured by value, because the provider stays installed after this pass of
        // the loop ends.
        net::NetworkReachability::setFlagProvider(
            [row](const net::NetworkReachability::Target&) { return row.flags; });
        state->connectionInternet();
        EXPECT_EQ(state->Internet_bool(), row.reachable);
    }
    // Takes the provider out again, so that later tests don't get the last row's missing answer.
    net::NetworkReachability::setFlagProvider({});
}

} // namespace
} // namespace lirvo::testing
