/*
 * Checks the photo gallery of a hotel, both when it fetches the list itself and when a caller
 * hands it a finished one. openFromDetail() takes the first way and openWithList() the second;
 * each leaves the controller in gallery, which the title, counter, page and scrolling helpers
 * read, so one of them has to run first. The tests then move the scroll offset and compare the
 * title, the counter and the set of pages made so far. The last test closes the gallery while its
 * list is held and lets the list arrive afterwards.
 */
#include "HotelDetailTestSupport.h"

#include "hotel/ImageViewController.h"
#include "service/HotelDetailService.h"
#include "shell/LoadingAnimation.h"
#include "shell/UrlImageView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

namespace lirvo::testing {
namespace {

constexpr const char* kPicturePath = "/v20/getHotelPic.php";

class ImageViewControllerTest : public HotelDetailTest {
protected:
    void SetUp() override {
        HotelDetailTest::SetUp();
        ImageViewController::registerScreen();
    }
    void TearDown() override {
        // A test may end early with the list still held; it is let go here before the gallery and
        // the base fixture are taken down.
        server.releaseReplies(kPicturePath);
        gallery.reset();
        HotelDetailTest::TearDown();
    }

    // The detail screen's photo opens the gallery of hotel 1001.
    void openFromDetail(bool settle = true) {
        waitForIdleNetwork();
        open();
        detail->detailImageButtonClicked();
        // A test that holds the list passes false and then waits itself for the request to reach
        // the server.
        if (settle)
            settleApp();
        else
            ui::test::settle();
        gallery = std::dynamic_pointer_cast<ImageViewController>(stack->topViewController());
        ASSERT_TRUE(gallery) << "the detail screen did not open the gallery";
    }

    // Photos are titled from 图1 while their picture ids start at g0. A count of 0 hands over an
    // empty list, not a missing one, and that too must cause no request.
    void openWithList(std::size_t count) {
        waitForIdleNetwork();
        open();
        auto photos = makeItemList<HotelImageItem>();
        for (std::size_t i = 0; i < count; ++i) {
            auto photo = std::make_shared<HotelImageItem>();
            photo->image_title = core::Value("图" + std::to_string(i + 1));
            photo->image_pic500 = core::Value("/interface/hotelpic.php?id=g" + std::to_string(i) + "&s=500");
            photos->push_back(photo);
        }
        gallery = std::dynamic_pointer_cast<ImageViewController>(ScreenFactory::shared().create(
            "ImageViewController",
            ScreenValues().set("type", core::Value(1)).setObject("imageArray", photos, "<photos>")));
        ASSERT_TRUE(gallery);
        stack->pushViewController(gallery);
        settleApp();
    }

    // A GET made while a picture is still loading waits for the clock: the pictures finish first.
    static void waitForIdleNetwork() {
        // The condition settles the main loop before it reads the flag, so that requests about to
        // end can do so first. The 10 limits the wait.
        support::spinMainUntil(
            [] {
                ui::test::settle();
                return !HTTPRequest::isNetworkInUse();
            },
            10);
    }

    std::string title() const { return gallery->titleLable()->text(); }
    std::string counter() const { return gallery->pageLable()->text(); }
    // One digit for each page slot, 1 when its page exists and 0 while the pointer is null: "110"
    // is three slots with the first two made, and an empty string means no slots.
    std::string madePages() const {
        std::string out;
        for (const auto& page : gallery->viewControllersarray())
            out += page ? "1" : "0";
        return out;
    }
    // Sets the offset directly, so a value outside the content plays the part of a pull past
    // either end.
    void scrollTo(double x) {
        gallery->scrollView()->setContentOffset({x, 0});
        ui::test::settle();
    }

    std::shared_ptr<ImageViewController> gallery;
};

TEST_F(ImageViewControllerTest, TheHotelsPhotosPageLazily) {
    openFromDetail();
    auto sent = server.requests(kPicturePath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(queryOf(sent[0])["hid"], "1001");
    EXPECT_EQ(title(), "卫生间");
    EXPECT_EQ(counter(), "1/3");
    // Opening makes the shown page and the one after it. Moving to the second page then makes the
    // third, and the earlier ones stay, hence "111" below.
    EXPECT_EQ(madePages(), "110");
    EXPECT_EQ(gallery->scrollView()->contentSize().width, 3 * 320);
    EXPECT_EQ(gallery->scrollView()->frame(), (ui::Rect{0, 97, 320, 320}));
    EXPECT_EQ(gallery->pageLable()->frame().origin.y, 430);
    EXPECT_EQ(gallery->viewControllersarray()[1]->frame().origin.x, 320);
    EXPECT_EQ(gallery->viewControllersarray()[1]->iconIndex(), 1);

    scrollTo(320);
    EXPECT_EQ(title(), "前台");
    EXPECT_EQ(counter(), "2/3");
    EXPECT_EQ(madePages(), "111");
    scrollTo(640);
    EXPECT_EQ(title(), "会议室");
    EXPECT_EQ(counter(), "3/3");

    // Pulled past the last page and past the first: nothing changes.
    scrollTo(640 + 150);
    // With pages 320 wide, 790 is about 2.47 pages and -150 about -0.47. Neither may lead to a
    // fourth page or to one before the first.
    EXPECT_EQ(counter(), "3/3");
    EXPECT_EQ(title(), "会议室");
    scrollTo(0);
    scrollTo(-150);
    EXPECT_EQ(counter(), "1/3");
    EXPECT_EQ(title(), "卫生间");

    gallery->closeButtonClicked();
    ui::test::advance(1);
    settleApp();
    EXPECT_EQ(stack->topViewController(), detail);
}

TEST_F(ImageViewControllerTest, OnePhotoGivesOneOfOneAndNoPaging) {
    server.replaceReply(
        kPicturePath,
        R"({"isok":1,"result":[{"title":"外观","pic500":"/interface/hotelpic.php?id=x&s=500",)"
        R"("pic160":"/interface/hotelpic.php?id=x&s=160"}]})",
        1);
    openFromDetail();
    EXPECT_EQ(title(), "外观");
    EXPECT_EQ(counter(), "1/1");
    EXPECT_EQ(madePages(), "1");
    // Content exactly as wide as the frame leaves nowhere to scroll. The offsets of 100 and -100
    // are forced all the same, and the counter must hold.
    EXPECT_EQ(gallery->scrollView()->contentSize().width, gallery->scrollView()->frame().width());
    scrollTo(100);
    scrollTo(-100);
    EXPECT_EQ(counter(), "1/1");
}

TEST_F(ImageViewControllerTest, AnEmptyOrFailedListShowsNothing) {
    server.replaceReply(kPicturePath, R"({"isok":1,"result":[]})", 1);
    openFromDetail();
    // Without photos the labels stay blank; a counter such as "0/0" would fail here.
    EXPECT_EQ(title(), "");
    EXPECT_EQ(counter(), "");
    EXPECT_EQ(madePages(), "");
    stack->popViewControllerAnimated(false);
    settleApp();

    server.failWithStatus(kPicturePath, 500, 1);
    openFromDetail();
    EXPECT_EQ(counter(), "");
    EXPECT_FALSE(loadingAnimation::isLoadingAnimationShown());
}

TEST_F(ImageViewControllerTest, TheCallersListNeedsNoRequest) {
    openWithList(0);
    EXPECT_EQ(title(), "");
    EXPECT_EQ(counter(), "");
    EXPECT_EQ(server.requestCount(kPicturePath), 0u);
    stack->popViewControllerAnimated(false);
    settleApp();

    openWithList(3);
    EXPECT_EQ(server.requestCount(kPicturePath), 0u);
    EXPECT_EQ(title(), "图1");
    EXPECT_EQ(counter(), "1/3");
    // Jumps over the second page. All three still exist afterwards, because opening had already
    // made the second one.
    scrollTo(640);
    EXPECT_EQ(title(), "图3");
    EXPECT_EQ(madePages(), "111");
}

TEST_F(ImageViewControllerTest, AClosedGalleryHearsNothingOfItsHeldList) {
    server.holdReplies(kPicturePath);
    openFromDetail(false);
    ASSERT_TRUE(server.waitForRequests(kPicturePath, 1, 5));
    // Closed while the list is held, the gallery lets go of its service (which
    // is not cancelled): the late list fills no page of it.
    gallery->closeButtonClicked();
    ui::test::settle();
    ui::test::advance(1);
    EXPECT_EQ(stack->topViewController(), detail);
    EXPECT_FALSE(gallery->hotelDetailService()->delegate());
    server.releaseReplies(kPicturePath);
    settleApp();
    EXPECT_EQ(counter(), "");
    EXPECT_EQ(madePages(), "");

    // Released altogether, the gallery is gone for good.
    std::weak_ptr<ImageViewController> gone = gallery;
    // This was the last owner the test knows of. If the stack, the service or a waiting callback
    // still held the gallery, it would not expire.
    gallery.reset();
    EXPECT_TRUE(gone.expired());
}

} // namespace
} // namespace lirvo::testing
