/*
 * Checks the list of hotels a member has sent photos of: its sign-in condition, paging, count
 * badge and release. Tests script a reply, call open() and then compare the rows and paging state
 * with the page numbers the server recorded. The badge is also measured by itself, outside a cell.
 * As with any scripted reply here, it must be set before the scroll or push that fetches it.
 */
#include "ReviewTestSupport.h"

#include "review/MyBadgeView.h"
#include "review/MyPhotoHotelListViewController.h"
#include "review/PhotoListCell.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "uitest/Tables.h"
#include "uitest/Touches.h"

namespace lirvo::testing {
namespace {

constexpr const char* kPhotoListPath = "/v20/userUpedHotelList.php";

// A reply of `count` hotels with `nums` photos each, page `page` of `pages`.
std::string hotelsPage(int page, int pages, int count, int nums = 3) {
    std::string hotels;
    for (int i = 0; i < count; ++i)
        hotels += std::string(i ? "," : "") + R"({"hid":")" + std::to_string(1000 + page * 100 + i) +
                  R"(","hotelname":"酒店)" + std::to_string(page) + "-" + std::to_string(i) +
                  R"(","nums":")" + std::to_string(nums) +
                  R"(","picture":"","uptime":"2013-03-20 21:00:00"})";
    return R"({"isok":1,"result":{"curpage":)" + std::to_string(page) + R"(,"pages":)" +
           std::to_string(pages) + R"(,"hotels":[)" + hotels + "]}}";
}

class MyPhotoHotelListViewControllerTest : public ReviewScreenTest {
protected:
    void SetUp() override {
        ReviewScreenTest::SetUp();
        MyPhotoHotelListViewController::registerScreen();
    }
    // Without signedIn the sign-in step is skipped, for the case of a visitor. With settle false
    // the first request may still be open on return.
    void open(bool signedIn = true, bool settle = true) {
        if (signedIn)
            signIn();
        server.clearRequests();
        list = MyPhotoHotelListViewController::create();
        push(list, settle);
    }
    // Needs the row on the screen. A cell of another class makes the reference cast throw
    // std::bad_cast.
    PhotoListCell& row(int index) {
        auto cell = list->listTableView()->cellForRowAtIndexPath({0, index});
        EXPECT_TRUE(cell) << "row " << index << " is not on the screen";
        return dynamic_cast<PhotoListCell&>(*cell);
    }
    // `remaining` is the distance left below the visible part, the figure that the 160-point
    // paging limit is measured against.
    void scrollToEnd(double remaining = 10) {
        ui::TableView& table = *list->listTableView();
        EXPECT_TRUE(
            ui::test::dragTo(table, {0, table.contentSize().height - table.frame().height() - remaining}));
        settleApp();
    }

    std::shared_ptr<MyPhotoHotelListViewController> list;
};

TEST_F(MyPhotoHotelListViewControllerTest, TheMembersHotelsWithPhotos) {
    open();
    // Stops the test if no request was sent, since the next line takes the first one by index.
    ASSERT_EQ(sentPages(kPhotoListPath), std::vector<std::string>{"1"});
    const auto sent = server.requests(kPhotoListPath)[0];
    EXPECT_EQ(sent.param("pagesize"), "20");
    ASSERT_FALSE(list->myPhotoHotelArray().empty());
    EXPECT_FALSE(list->listTableView()->isHidden());
    EXPECT_TRUE(list->backgroundNullView().isHidden());
    PhotoListCell& first = row(0);
    EXPECT_FALSE(first.titleLabel().text().empty());
    // 67 is the resting place of the badge for short counts; long counts shift it left from there.
    EXPECT_EQ(first.badgeView().frame().origin.x, 67);
    EXPECT_TRUE(ui::test::tapRow(*list->listTableView(), {0, 0}));
    settleApp();
    auto wall = stack->topViewController();
    ASSERT_NE(wall, list);
    EXPECT_EQ(wall->className(), "MyPhotoWallViewController");
}

// With no member there is nothing to ask for: the screen goes straight to the empty picture
// without a request.
TEST_F(MyPhotoHotelListViewControllerTest, NotSignedInSendsNothing) {
    open(false);
    EXPECT_EQ(server.requestCount(kPhotoListPath), 0u);
    EXPECT_FALSE(list->backgroundNullView().isHidden());
    EXPECT_EQ(list->backgroundNullView().image()->name(), "photo_list_null.png");
}

TEST_F(MyPhotoHotelListViewControllerTest, TheBadgeWidensAndMovesLeftForLongCounts) {
    server.replaceReply(kPhotoListPath, hotelsPage(1, 1, 1, 120), 1);
    open();
    PhotoListCell& cell = row(0);
    const double w = MyBadgeView::textWidth(120);
    // Makes sure the count is wide enough to test the shift; at exactly 11 the formula below would
    // give the resting 67.
    ASSERT_GT(w, 11);
    // Half of the width beyond 11 goes to the left, so the badge grows evenly to both sides. A
    // text 21 wide would give x = 67 - 5 = 62 and a background of 29.
    EXPECT_DOUBLE_EQ(cell.badgeView().frame().origin.x, 67 - (w - 11) / 2);
    EXPECT_DOUBLE_EQ(cell.badgeView().bgView().frame().size.width, w + 8);
    EXPECT_DOUBLE_EQ(cell.badgeView().textLabel().frame().size.width, w + 8);
    EXPECT_EQ(cell.badgeView().textLabel().text(), "120");

    auto nine = MyBadgeView::initWithFrame({67, 4, 22, 22});
    nine->setValue(9);
    EXPECT_DOUBLE_EQ(nine->bgView().frame().size.width, 20);
}

// Walks through three pages with one failure in between: 200 points from the end asks for nothing,
// 150 asks for page 2, and after the failure page 2 is asked for again before page 3.
TEST_F(MyPhotoHotelListViewControllerTest, PagesFollowWithin160PointsAndAFailedPageIsAskedAgain) {
    server.replaceReply(kPhotoListPath, hotelsPage(1, 3, 20), 1);
    open();
    ASSERT_EQ(list->myPhotoHotelArray().size(), 20u);
    scrollToEnd(200); // not yet within 160 points
    EXPECT_EQ(sentPages(kPhotoListPath), std::vector<std::string>{"1"});

    server.failWithStatus(kPhotoListPath, 500, 1);
    scrollToEnd(150);
    // Settles after each press and looks again, so an alert that appears once the first is gone is
    // dismissed too.
    while (!ui::test::alerts().empty())
        ui::test::pressAlertButtonAtIndex(0), settleApp();
    EXPECT_EQ(list->myPhotoHotelArray().size(), 20u);
    // Still false after the failure, which leaves page 2 open to be asked for again.
    EXPECT_FALSE(list->getMoreBool());

    server.replaceReply(kPhotoListPath, hotelsPage(2, 3, 20), 1);
    scrollToEnd(20);
    EXPECT_EQ(list->myPhotoHotelArray().size(), 40u);
    server.replaceReply(kPhotoListPath, hotelsPage(3, 3, 5), 1);
    // The end is measured anew from the 40 rows now in the table, so 20 points from it is a new
    // position further down.
    scrollToEnd(20);
    EXPECT_EQ(list->myPhotoHotelArray().size(), 45u);
    // True means the last page has arrived; the scroll to the very end after it sends nothing.
    EXPECT_TRUE(list->getMoreBool());
    scrollToEnd(0);
    EXPECT_EQ(sentPages(kPhotoListPath), (std::vector<std::string>{"1", "2", "2", "3"}));
}

// Leaves while the reply is held. Waiting for the request first proves that it was under way; the
// screen must be gone before the reply is released, and the reply must then raise no alert.
TEST_F(MyPhotoHotelListViewControllerTest, LeavingWhileTheListIsHeldHearsNothing) {
    hold(kPhotoListPath);
    open(true, false);
    ASSERT_TRUE(server.waitForRequests(kPhotoListPath, 1, 5));
    std::weak_ptr<MyPhotoHotelListViewController> gone = list;
    // Drops the fixture's reference, leaving the pop to release the one held by the stack.
    list.reset();
    stack->popViewControllerAnimated(false);
    ui::test::settle();
    ui::test::advance(1);
    EXPECT_TRUE(gone.expired());
    server.releaseReplies(kPhotoListPath);
    settleApp();
    EXPECT_TRUE(ui::test::alerts().empty());
}

} // namespace
} // namespace lirvo::testing
