/*
 * Checks the first-run guide with its page dots, and the hints laid over single screens, on
 * simulated phones of different height and system version. On a first run launch() puts the guide
 * on the window; its container holds a background, a paging scroll view and the dots, and both
 * swipes and touches on the dots change the current page. A hint is a button that removes itself
 * when tapped and, if MengZhao.sav exists, is marked as seen there and in the shared flags.
 */
#include "ShellTestSupport.h"

#include "shell/FisrtMengZhao.h"
#include "shell/GuideView.h"
#include "shell/MyPageControl.h"
#include "shell/MyWindow.h"
#include "storage/LocalFileTool.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/ScrollView.h"
#include "uitest/Screens.h"
#include "uitest/Tables.h"
#include "uitest/Touches.h"

namespace lirvo::testing {
namespace {

using core::Value;

// Gives "(none)" both for a view that is no image view and for an image view without a picture, so
// callers need not tell them apart.
std::string imageName(const ui::View& view) {
    const auto* image = dynamic_cast<const ui::ImageView*>(&view);
    return image && image->image() ? image->image()->name() : "(none)";
}

// Relies on the dots being subviews in page order, so that entry n belongs to page n.
std::vector<std::string> dotImages(const MyPageControl& dots) {
    std::vector<std::string> names;
    for (const auto& dot : dots.subviews())
        names.push_back(imageName(*dot));
    return names;
}

class GuideTest : public ShellTest {
protected:
    // A new process on a fresh phone of that screen.
    void freshPhone(bool tall, const char* system = "7.0") {
        // The order matters: the running app is settled while its kit is still in place, and the
        // screen and version are chosen after the reset so that it cannot undo them.
        settleApp();
        ui::test::resetKit();
        if (tall)
            ui::test::useTallScreen();
        else
            ui::test::useShortScreen();
        ui::test::useSystemVersion(system);
        // Drops the object in memory but not the saved values, which is why a test that wants a
        // first run removes the keys itself.
        core::UserDefaults::resetStandardForTesting();
        forgetSharedState();
    }
};

// The guide fills the screen it is shown on: pictures, dots, the start
// button over the last page.
TEST_F(GuideTest, TheGuideFitsTheScreen) {
    struct Row {
        const char* name;
        bool tall;
        double height;
        const char* background;
        const char* firstPage;
    };
    const Row rows[] = {
        {"tall", true, 568, "guideBg4.0.png", "1guideImage_320_568_0.png"},
        {"short", false, 480, "guideBg.png", "1guideImage_320_480_0.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        freshPhone(row.tall);
        // A first run each time.
        defaults().removeObject(AppDelegate::kAppFirstGOKey);
        // The row before left its version here, so it is cleared to make the check at the end
        // prove that this guide wrote it.
        defaults().removeObject(GuideView::kAppVersionKey);
        auto app = launch();
        auto guide = app->guide();
        ASSERT_TRUE(guide);
        EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
        EXPECT_EQ(guide->superview(), static_cast<ui::View*>(app->window().get()));

        auto container = guide->viewWithTag(GuideView::kContainerTag);
        ASSERT_TRUE(container);
        EXPECT_EQ(container->frame(), (ui::Rect{0, 0, 320, row.height}));
        // From back to front: the background, the pages and then the dots, which have to come last
        // to lie over the pages.
        ASSERT_EQ(container->subviews().size(), 3u);
        EXPECT_EQ(imageName(*container->subviews()[0]), row.background);

        ui::ScrollView& pages = *guide->guideScrollView();
        EXPECT_EQ(container->subviews()[1].get(), &pages);
        EXPECT_EQ(pages.frame(), (ui::Rect{0, 0, 320, row.height}));
        // Three pages, each as wide as the screen: 3 * 320 = 960.
        EXPECT_EQ(pages.contentSize(), (ui::Size{960, row.height}));
        EXPECT_TRUE(pages.isPagingEnabled());
        EXPECT_FALSE(pages.bounces());
        EXPECT_FALSE(pages.scrollsToTop());
        // Three pictures and the start button, which is added last so that it lies over the third
        // picture.
        ASSERT_EQ(pages.subviews().size(), 4u);
        EXPECT_EQ(imageName(*pages.subviews()[0]), row.firstPage);
        EXPECT_EQ(pages.subviews()[2]->frame(), (ui::Rect{640, 0, 320, row.height}));
        auto start = std::dynamic_pointer_cast<ui::Button>(pages.subviews()[3]);
        ASSERT_TRUE(start);
        // The same frame as the third picture, so a tap anywhere on the last page starts the app.
        EXPECT_EQ(start->frame(), (ui::Rect{640, 0, 320, row.height}));
        EXPECT_EQ(start->actionsForControlEvent(ui::controlEvent::kTouchUpInside),
                  std::vector<std::string>{"onStartButton:"});

        const auto& dots = guide->pageControl();
        ASSERT_TRUE(dots);
        EXPECT_EQ(container->subviews()[2], dots);
        // Placed from the bottom edge: 568 - 45 = 523 on the tall screen and 480 - 45 = 435 on the
        // short one.
        EXPECT_EQ(dots->frame(), (ui::Rect{157, row.height - 45, 7, 7}));
        EXPECT_EQ(dots->numberOfPages(), 3);
        EXPECT_EQ(dotImages(*dots),
                  (std::vector<std::string>{"bluePoint.png", "whitePoint.png", "whitePoint.png"}));
        // The bundle's short version, as the guide showed it.
        EXPECT_EQ(defaults().object(GuideView::kAppVersionKey), Value("2.1.1"));
    }
}

// The page is where the swipe came to rest, half a page deciding.
TEST_F(GuideTest, TheDotsFollowTheSwipe) {
    auto app = launch();
    auto guide = app->guide();
    ASSERT_TRUE(guide);
    ui::ScrollView& pages = *guide->guideScrollView();
    struct Row {
        double offset;
        int page;
    };
    // Half a page is 160 points, so a rest at 170 already counts as page 1. The rows share one
    // guide and run in order, which makes {0, 0} a swipe back over two pages.
    const Row rows[] = {{320, 1}, {640, 2}, {0, 0}, {170, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.offset);
        // The drag leaves the view gliding, and the page is read after endDecelerating has brought
        // it to rest.
        ASSERT_TRUE(ui::test::dragTo(pages, {row.offset, 0}, true));
        ASSERT_TRUE(ui::test::endDecelerating(pages));
        EXPECT_EQ(guide->currentPage(), row.page);
        std::vector<std::string> expected(3, "whitePoint.png");
        expected[static_cast<std::size_t>(row.page)] = "bluePoint.png";
        EXPECT_EQ(dotImages(*guide->pageControl()), expected);
    }
    // A touch on the dots moves them and draws them again.
    ASSERT_TRUE(ui::test::tap(*guide->pageControl()));
    EXPECT_EQ(guide->currentPage(), 2);
    EXPECT_EQ(dotImages(*guide->pageControl()),
              (std::vector<std::string>{"whitePoint.png", "whitePoint.png", "bluePoint.png"}));
}

TEST_F(GuideTest, DotsWithoutPicturesAreLeftAsTheyAre) {
    auto dots = MyPageControl::initWithFrame({0, 0, 100, 36});
    dots->setNumberOfPages(3);
    dots->setCurrentPage(1);
    dots->updateDots();
    EXPECT_EQ(dotImages(*dots), (std::vector<std::string>{"(none)", "(none)", "(none)"}));
    // The setter draws the dots again without a call to updateDots. The current dot, number 1,
    // takes the other picture and stays without one until that is set.
    dots->setImagePageStateNormal(ui::Image::imageNamed("whitePoint.png"));
    EXPECT_EQ(dotImages(*dots), (std::vector<std::string>{"whitePoint.png", "(none)", "whitePoint.png"}));
    dots->setImagePageStateHighlighted(ui::Image::imageNamed("bluePoint.png"));
    EXPECT_EQ(dotImages(*dots),
              (std::vector<std::string>{"whitePoint.png", "bluePoint.png", "whitePoint.png"}));
}

// A hint covers the screen below the status bar from system 7, with the
// picture of its screen.
TEST_F(GuideTest, AHintFitsThePhone) {
    struct Row {
        const char* name;
        bool tall;
        const char* system;
        int hint;
        ui::Rect frame;
        const char* image;
    };
    // The hint number ends the picture's name, and the tall screen puts a 5 in front of it. The
    // version moves just the top edge, to 20 on 7.0 and 0 on 6.1; the height is that of the whole
    // screen in each row.
    const Row rows[] = {
        {"tall, 7.0", true, "7.0", 4, {0, 20, 320, 568}, "5MengZhaoPhoto4.png"},
        {"short, 7.0", false, "7.0", 5, {0, 20, 320, 480}, "MengZhaoPhoto5.png"},
        {"short, 6.1", false, "6.1", 4, {0, 0, 320, 480}, "MengZhaoPhoto4.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        freshPhone(row.tall, row.system);
        auto hint = FisrtMengZhao::initWith(row.hint);
        EXPECT_EQ(hint->frame(), row.frame);
        EXPECT_EQ(hint->tag(), 1000 + row.hint);
        auto picture = hint->backgroundImageForState(ui::controlState::kNormal);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->name(), row.image);
        EXPECT_EQ(hint->actionsForControlEvent(ui::controlEvent::kTouchUpInside),
                  std::vector<std::string>{"MengZhaoAction:"});
    }
}

// A tap records the hint as seen in the file and in the shared flags; the
// hint goes away whatever becomes of the file.
TEST_F(GuideTest, ATappedHintIsSeen) {
    // Keeps the guide away, so that the launch leads to a screen the hint can be laid over.
    defaults().setString(AppDelegate::kAppFirstGOKey, AppDelegate::kGuideSeenValue);
    launch();
    auto home = ui::test::visibleScreen();
    ASSERT_TRUE(home);
    // This pointer and later calls of sharedMengZhaoObject() reach the same flags, which the
    // second half of the test depends on.
    auto flags = MengZhaoObject::sharedMengZhaoObject();

    auto hint = FisrtMengZhao::initWith(4);
    home->view()->addSubview(hint);
    ASSERT_TRUE(ui::test::tap(*hint));
    EXPECT_FALSE(hint->superview());
    // Hint 4 is recorded under its own number in the file but as MengZhao0 in the flags; the entry
    // for 5 must stay as it was.
    EXPECT_EQ(plistAsJson("MengZhao.sav"), R"({"4": true, "5": false})");
    EXPECT_TRUE(flags->MengZhao0());
    EXPECT_FALSE(flags->MengZhao1());

    // Without the file the hint only goes away.
    ASSERT_TRUE(core::FileSystem::removeItem(core::FileSystem::documentsDirectory() + "/MengZhao.sav"));
    // Undoes the first tap by hand, so that a flag found set at the end could come from nothing
    // but the second tap.
    MengZhaoObject::sharedMengZhaoObject()->setMengZhao0(false);
    hint = FisrtMengZhao::initWith(5);
    home->view()->addSubview(hint);
    ASSERT_TRUE(ui::test::tap(*hint));
    EXPECT_FALSE(hint->superview());
    // A tap must not create the file, and with no file to update it leaves the shared flags alone
    // as well.
    EXPECT_FALSE(core::FileSystem::exists(core::FileSystem::documentsDirectory() + "/MengZhao.sav"));
    EXPECT_FALSE(flags->MengZhao0());
    EXPECT_FALSE(flags->MengZhao1());
}

} // namespace
} // namespace lirvo::testing
