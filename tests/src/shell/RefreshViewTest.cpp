/*
 * Drives the pull-to-refresh header with simulated drags on a real scroll view and checks its
 * texts, arrow, indicator and the list's inset. TestListScreen stands between the two: it passes
 * the list's drag messages to the header, and the header reports a pull back through
 * refreshViewDidCallBack. With `reloads` set, that callback opens the header and sends a search,
 * and serviceFinished closes it again. The RefreshViewTest cases leave `reloads` off and call
 * startLoading and stopLoading themselves, while the last test runs the whole round against the
 * booking server to check lifetimes.
 */
#include "ShellTestSupport.h"
#include "support/WidgetTest.h"

#include "service/HomeService.h"
#include "service/ServiceDelegate.h"
#include "shell/RefreshView.h"
#include "ui/NavigationController.h"
#include "ui/ViewAnimation.h"
#include "ui/ViewController.h"
#include "uitest/Alerts.h"
#include "uitest/Tables.h"

namespace lirvo::testing {
namespace {

// A list screen with a pull-to-refresh header, as the list screens wire one:
// the scroll view's messages go on to the header, a pull reloads through a
// service, and the answer closes the header.
class TestListScreen final : public ui::ViewController,
                             public ui::ScrollViewDelegate,
                             public RefreshViewDelegate,
                             public ServiceDelegate {
public:
    // The wiring sits here and not in a constructor because shared_from_this works only once a
    // shared_ptr owns the screen.
    void viewDidLoad() override {
        list = std::make_shared<ui::ScrollView>(ui::Rect{0, 64, 320, 400});
        // 1000 points of content in a 400 point frame leave room to scroll down too, which the
        // drag to y = 20 relies on.
        list->setContentSize({320, 1000});
        list->setDelegate(std::static_pointer_cast<TestListScreen>(shared_from_this()));
        view()->addSubview(list);
        // The empty frame is only a start: once setupWithOwner has run, the tests find the header
        // at (0, -60) and 320 x 60.
        refresh = std::make_shared<RefreshView>(ui::Rect{});
        refresh->setRefreshArrowImageView(std::make_shared<ui::ImageView>(ui::Rect{25, 10, 20, 40}));
        refresh->setRefreshIndicator(std::make_shared<ui::ActivityIndicatorView>(ui::Rect{25, 20, 20, 20}));
        refresh->setRefreshStatusLabel(std::make_shared<ui::Label>(ui::Rect{60, 10, 200, 20}));
        refresh->setRefreshLastUpdatedTimeLabel(std::make_shared<ui::Label>(ui::Rect{60, 32, 200, 20}));
        // The casts bring four different part types to one pointer type, without which the braced
        // list would not compile as a loop range.
        for (ui::View* part : {static_cast<ui::View*>(refresh->refreshArrowImageView().get()),
                               static_cast<ui::View*>(refresh->refreshIndicator().get()),
                               static_cast<ui::View*>(refresh->refreshStatusLabel().get()),
                               static_cast<ui::View*>(refresh->refreshLastUpdatedTimeLabel().get())}) {
            refresh->addSubview(part->sharedView());
        }
        refresh->setupWithOwner(list, std::static_pointer_cast<TestListScreen>(shared_from_this()));
    }

    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override {
        refresh->scrollViewWillBeginDragging(scrollView);
    }
    void scrollViewDidScroll(ui::ScrollView& scrollView) override {
        refresh->scrollViewDidScroll(scrollView);
    }
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override {
        refresh->scrollViewDidEndDragging(scrollView, decelerate);
    }

    void refreshViewDidCallBack() override {
        // Counted before the `reloads` check, so tests that want no service call can still tell
        // that a pull was reported.
        ++pulls;
        if (!reloads) {
            return;
        }
        refresh->startLoading();
        // Kept in a member so that the service outlives this call while its answer is pending; a
        // further pull replaces it.
        service = std::make_shared<HomeService>();
        service->setDelegate(std::static_pointer_cast<TestListScreen>(shared_from_this()));
        service->searchHotelList(core::Value::dictionary({{"cityId", "0101"}, {"page", "1"}}));
    }
    // The argument is not looked at: whichever request finished, the header closes.
    void serviceFinished(int) override {
        ++answers;
        refresh->stopLoading();
    }

    bool reloads{false};
    int pulls{0};
    int answers{0};
    std::shared_ptr<ui::ScrollView> list;
    std::shared_ptr<RefreshView> refresh;
    std::shared_ptr<HomeService> service;
};

class RefreshViewTest : public support::WidgetTest {
protected:
    void SetUp() override {
        support::WidgetTest::SetUp();
        screen = std::make_shared<TestListScreen>();
        window->addSubview(screen->view());
        ui::test::settle();
    }

    std::string status() const { return screen->refresh->refreshStatusLabel()->text(); }

    std::shared_ptr<TestListScreen> screen;
};

TEST_F(RefreshViewTest, TheHeaderLiesAboveTheContentBehindEverything) {
    // The front of the subview list is the rearmost view, so the content is drawn over the header.
    EXPECT_EQ(screen->list->subviews().front(), screen->refresh);
    EXPECT_EQ(screen->refresh->frame(), (ui::Rect{0, -60, 320, 60}));
    EXPECT_FALSE(screen->refresh->refreshIndicator()->isAnimating());
    EXPECT_EQ(screen->refresh->owner(), screen->list);
}

TEST_F(RefreshViewTest, APullShortOfSixtyPointsDoesNotRefresh) {
    // dragTo includes letting go, which is why isDragging is already false below and why a long
    // enough pull is reported by the time it returns.
    ASSERT_TRUE(ui::test::dragTo(*screen->list, {0, -59}));
    EXPECT_EQ(status(), "下拉可以刷新...");
    EXPECT_TRUE(screen->refresh->refreshArrowImageView()->transform().isIdentity());
    EXPECT_EQ(screen->pulls, 0);
    EXPECT_FALSE(screen->refresh->isDragging());
}

// Two limits differ by a hair: letting go at -60 already refreshes, but the text and arrow change
// only beyond it. So -60 counts a pull under the old text, and -61 counts one with both changed.
TEST_F(RefreshViewTest, APullOfSixtyPointsRefreshesAndPastItTheArrowTurns) {
    ASSERT_TRUE(ui::test::dragTo(*screen->list, {0, -60}));
    EXPECT_EQ(status(), "下拉可以刷新...") << "exactly 60 is not past the line";
    EXPECT_EQ(screen->pulls, 1);

    ui::test::endDecelerating(*screen->list); // the pulled content comes back
    ASSERT_TRUE(ui::test::dragTo(*screen->list, {0, -61}));
    EXPECT_EQ(status(), "松开即刷新...");
    // The comparison is exact, so the angle must stay 3.14 and not a more precise pi.
    EXPECT_EQ(screen->refresh->refreshArrowImageView()->transform(), ui::AffineTransform::makeRotation(3.14));
    EXPECT_EQ(screen->pulls, 2);
}

TEST_F(RefreshViewTest, LoadingHoldsTheHeaderOpenAndStoppingWritesTheTime) {
    auto& refresh = *screen->refresh;
    refresh.startLoading();
    EXPECT_TRUE(refresh.isLoading());
    EXPECT_EQ(status(), "加载中...");
    EXPECT_TRUE(refresh.refreshArrowImageView()->isHidden());
    EXPECT_TRUE(refresh.refreshIndicator()->isAnimating());
    // Offset -60 and a top inset of 60 belong together: the inset makes the pulled-down position a
    // resting place for the list.
    EXPECT_EQ(screen->list->contentOffset(), (ui::Point{0, -60}));
    EXPECT_EQ(screen->list->contentInset().top, 60);
    EXPECT_EQ(ui::ViewAnimation::log().back().duration, 0.3);

    // A drag while loading neither refreshes again nor turns the arrow; the
    // inset follows the content.
    ASSERT_TRUE(ui::test::dragTo(*screen->list, {0, -30}));
    // While loading, the top inset is the negated offset but not below zero: offset -30 gives 30,
    // and offset 20 would give -20 and so gives 0.
    EXPECT_EQ(screen->list->contentInset().top, 30);
    EXPECT_EQ(screen->pulls, 0);
    EXPECT_EQ(status(), "加载中...");
    ASSERT_TRUE(ui::test::dragTo(*screen->list, {0, 20}));
    EXPECT_EQ(screen->list->contentInset().top, 0);

    // Moved between start and stop so that the label must show the moment of stopping: 10:21:35 is
    // 65 seconds after 10:20:30, which changes minutes and seconds alike.
    clock.advance(65);
    refresh.stopLoading();
    EXPECT_FALSE(refresh.isLoading());
    EXPECT_EQ(refresh.refreshLastUpdatedTimeLabel()->text(), "最后更新: 03-09 10:21:35");
    EXPECT_EQ(status(), "下拉可以刷新...");
    EXPECT_FALSE(refresh.refreshArrowImageView()->isHidden());
    EXPECT_FALSE(refresh.refreshIndicator()->isAnimating());
    EXPECT_EQ(screen->list->contentInset(), ui::EdgeInsets{});
}

TEST_F(RefreshViewTest, TheHeaderKeepsNeitherItsScrollViewNorItsDelegate) {
    std::weak_ptr<TestListScreen> gone = screen;
    std::weak_ptr<ui::ScrollView> list = screen->list;
    // This copy keeps the header alive on its own, so the test can look at it after its list and
    // screen are gone.
    auto refresh = screen->refresh;
    // The window holds the screen's view and with it the list, so resetting `screen` alone would
    // not let the list go.
    screen->view()->removeFromSuperview();
    screen.reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(list.expired()) << "only the screen held the list";
    EXPECT_EQ(refresh->owner(), nullptr);
    EXPECT_EQ(refresh->delegate(), nullptr);
    refresh->startLoading(); // nothing to open, nothing fails
    refresh->stopLoading();
}

// The screen leaves while the service holds its reload; the late answer
// reaches neither the screen nor its header.
TEST_F(ShellTest, AListPoppedWhileItsRefreshIsHeldHearsNothingLater) {
    const std::string path = "/v20/search.php";
    auto window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
    auto root = std::make_shared<ui::ViewController>();
    auto stack = std::make_shared<ui::NavigationController>(root);
    window->addSubview(stack->view());
    auto list = std::make_shared<TestListScreen>();
    list->reloads = true;
    ASSERT_TRUE(stack->pushViewController(list, false));
    ui::test::settle();

    // Held before the drag, or the answer could close the header before the checks below.
    server.holdReplies(path);
    ASSERT_TRUE(ui::test::dragTo(*list->list, {0, -80}));
    EXPECT_EQ(list->pulls, 1);
    EXPECT_TRUE(list->refresh->isLoading());
    // Makes sure the request is really at the server, so the screen leaves in the middle of a
    // reload and not before it.
    ASSERT_TRUE(server.waitForRequests(path, 1, 5));

    std::weak_ptr<TestListScreen> gone = list;
    std::weak_ptr<RefreshView> header = list->refresh;
    std::weak_ptr<HomeService> service = list->service;
    list.reset();
    // The popped controller comes back as a temporary that dies with this statement; storing it
    // would keep the screen alive and fail the expiry check.
    ASSERT_NE(stack->popViewControllerAnimated(false), nullptr);
    ui::test::settle();
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(header.expired());

    server.releaseReplies(path);
    settleApp();
    // Gives a late answer time to arrive, since an alert or a change of screen could only show
    // after the main loop has run.
    support::spinMainFor(0.1);
    EXPECT_TRUE(ui::test::alerts().empty());
    EXPECT_EQ(stack->topViewController(), root);
}

} // namespace
} // namespace lirvo::testing
