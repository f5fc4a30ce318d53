/*
 * Drives the comment list screen through a recording test server, checking what it sends as well
 * as what it shows. A test scripts the replies it needs, calls open() to sign in and push the
 * screen, then taps, scrolls or pops and reads the rows, the paging state and the requests
 * recorded. Replies have to be scripted before the action that fetches them, because open() and
 * the scroll and tab helpers settle the app before returning. Where no reply is scripted, the
 * expected orders come from the server's own data.
 */
#include "ReviewTestSupport.h"

#include "review/MyCommentListCell.h"
#include "review/MyCommentListViewController.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "uitest/Tables.h"
#include "uitest/Touches.h"

namespace lirvo::testing {
namespace {

constexpr const char* kListPath = "/v20/userCommentList.php";

// A list reply of `count` waiting stays, page `page` of `pages`.
std::string waitingPage(int page, int pages, int count) {
    // Order ids are "9" followed by page * 100 + i, so page 2, i = 3 gives "9203" and the hotel
    // "酒店2-3". Ids stay distinct across pages while count is at most 100. The total stays at 40
    // whatever the count, so paging tests steer by curpage and pages.
    std::string lists;
    for (int i = 0; i < count; ++i)
        lists += std::string(i ? "," : "") + R"({"hotelname":"酒店)" + std::to_string(page) + "-" +
                 std::to_string(i) + R"(","orderid":"9)" + std::to_string(page * 100 + i) +
                 R"(","rztm1":"2013-04-01","jiangjin":"10"})";
    return R"({"isok":1,"result":{"curpage":)" + std::to_string(page) + R"(,"pages":)" +
           std::to_string(pages) + R"(,"total":40,"lists":[)" + lists + "]}}";
}

class MyCommentListViewControllerTest : public ReviewScreenTest {
protected:
    // Signing in comes before the push because the list request carries the member's id. Requests
    // are cleared in between, so those of the sign-in do not count in the tests. With settle false
    // the call returns while the first page may still be on its way.
    void open(bool settle = true) {
        signIn();
        server.clearRequests();
        list = MyCommentListViewController::create();
        push(list, settle);
    }

    // Works for rows the table currently has a cell for, so scroll there first. The reference cast
    // throws std::bad_cast if the table hands out another cell class.
    MyCommentListCell& row(int index) {
        auto cell = list->listTableView()->cellForRowAtIndexPath({0, index});
        EXPECT_TRUE(cell) << "row " << index << " is not on the screen";
        return dynamic_cast<MyCommentListCell&>(*cell);
    }
    double rowHeight(int index) { return list->listTableView()->rectForRowAtIndexPath({0, index}).height(); }
    // Position in the controller's array, which the tests use as the row number in section 0. An
    // unknown order gives -1, so callers assert on the result before building an index path from
    // it.
    int rowOfOrder(const std::string& orderId) {
        for (std::size_t i = 0; i < list->myCommentArray().size(); ++i)
            if (list->myCommentArray()[i].orderId == orderId)
                return static_cast<int>(i);
        return -1;
    }
    // A failed ASSERT here leaves just this helper, not the test that called it.
    void tapTab(ui::Button& tab) {
        ASSERT_TRUE(ui::test::tap(tab));
        settleApp();
    }
    // Drags until `remaining` points of content are left below the visible part: content 2000 high
    // in a table 400 high with 10 remaining means offset 1590. Settling afterwards lets a page
    // request started by the scroll finish before the test reads the rows.
    void scrollToEnd(double remaining = 10) {
        ui::TableView& table = *list->listTableView();
        EXPECT_TRUE(
            ui::test::dragTo(table, {0, table.contentSize().height - table.frame().height() - remaining}));
        settleApp();
    }

    // A strong reference beside the navigation stack's own. A test about the screen's release has
    // to reset it first.
    std::shared_ptr<MyCommentListViewController> list;
};

TEST_F(MyCommentListViewControllerTest, TheWaitingStaysShowTheirBonus) {
    open();
    auto sent = server.requests(kListPath);
    ASSERT_EQ(sent.size(), 1u);
    // Compared as an ordered list, so an extra parameter or a changed order fails as well as an
    // absent one.
    EXPECT_EQ(sent[0].paramNames(),
              (std::vector<std::string>{"userid", "page", "pagesize", "status", "key", "code", "os"}));
    auto params = paramsOf(sent[0]);
    EXPECT_EQ(params["userid"], "5001");
    EXPECT_EQ(params["page"], "1");
    EXPECT_EQ(params["pagesize"], "20");
    EXPECT_EQ(params["status"], "on");
    EXPECT_TRUE(list->tabBtn0().isSelected());
    EXPECT_FALSE(list->listTableView()->isHidden());
    EXPECT_TRUE(list->backgroundNullView().isHidden());

    // Looked up by order id, so the test does not depend on where the server's data puts this
    // stay.
    const int waiting = rowOfOrder("13030100002");
    ASSERT_GE(waiting, 0);
    MyCommentListCell& cell = row(waiting);
    EXPECT_EQ(cell.titleLabel().text(), list->myCommentArray()[static_cast<std::size_t>(waiting)].hotelName);
    EXPECT_EQ(cell.timeLabel().text(), "入住：2013-02-04");
    EXPECT_EQ(cell.checkLabel().text(), "点评酒店可以获得奖金:");
    EXPECT_EQ(cell.priceLabel().text(), "￥10");
    EXPECT_FALSE(cell.priceLabel().isHidden());
    EXPECT_EQ(cell.priceLabel().frame().origin, (ui::Point{145, 69}));
    EXPECT_FALSE(cell.editButton().isHidden());
    EXPECT_TRUE(cell.statusLabel().isHidden());
    EXPECT_TRUE(cell.textView().isHidden());
    // The bare row height, with no note below it. Reviewed rows add the height of their note and
    // 10 points to this.
    EXPECT_EQ(rowHeight(waiting), 118.5);

    // A waiting stay opens the form to write its review.
    ASSERT_TRUE(ui::test::tapRow(*list->listTableView(), {0, waiting}));
    settleApp();
    auto form = topPlaceholder();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->className(), "MyCommentFormViewController");
    // The whole set of values is compared: hotel, order and the bare date without the "入住：" prefix
    // of the row. No "type" is passed here, whereas a reviewed stay opens with type 1.
    EXPECT_EQ(form->values().description(), "hotelName = \"" + cell.titleLabel().text() +
                                                "\", orderId = \"13030100002\", tm1 = \"2013-02-04\"");
}

// Covers the three review states in one reply. The note text sets the row height, and the bonus
// label is shown for the passed state alone.
TEST_F(MyCommentListViewControllerTest, ReviewedStaysShowTheirStateAndOpenInReadMode) {
    open();
    tapTab(list->tabBtn1());
    EXPECT_TRUE(list->tabBtn1().isSelected());
    EXPECT_FALSE(list->tabBtn0().isSelected());
    EXPECT_EQ(paramsOf(server.requests(kListPath).back())["status"], "off");

    const struct {
        const char* orderId;
        const char* check;
        bool priceShown;
        const char* note;
        // Written as note height + 118.5 + 10, so one line of 16 gives 144.5 and two lines give
        // 160.5.
        double height;
    } cases[] = {
        // passed: the bonus paid; one line of note.
        {"13030100001", "已审核", true, "已获得奖金：", 16 + 118.5 + 10},
        // pending: the wait.
        {"13030100005", "待审核", false, "点评将在您离店后审核，请耐心等待！", 16 + 118.5 + 10},
        // rejected: the reason, on two lines.
        {"13030100011", "未通过审核", false, "原因：点评内容与酒店无关，请描述您入住的真实感受后重新提交",
         32 + 118.5 + 10},
    };
    for (const auto& c : cases) {
        const int index = rowOfOrder(c.orderId);
        ASSERT_GE(index, 0) << c.orderId;
        // Scrolls without animation and lays out at once, so that row() finds a cell for this
        // index straight away.
        list->listTableView()->scrollToRowAtIndexPath({0, index}, ui::TableViewScrollPosition::Top, false);
        list->listTableView()->layoutIfNeeded();
        MyCommentListCell& cell = row(index);
        EXPECT_EQ(cell.checkLabel().text(), c.check) << c.orderId;
        EXPECT_EQ(!cell.priceLabel().isHidden(), c.priceShown) << c.orderId;
        EXPECT_EQ(cell.textView().text(), c.note) << c.orderId;
        EXPECT_EQ(rowHeight(index), c.height) << c.orderId;
        // Swaps the row's fixed 118.5 for the background's 112 and keeps the note height and its
        // 10 points: 144.5 becomes 138, and 160.5 becomes 154.
        EXPECT_EQ(cell.bgImageView().frame().height(), c.height - 118.5 - 10 + 112 + 10) << c.orderId;
        EXPECT_FALSE(cell.statusLabel().isHidden());
        EXPECT_TRUE(cell.editButton().isHidden());
    }
    // The loop ended on the rejected stay, so the passed one is brought back before its cell is
    // read.
    list->listTableView()->scrollToRowAtIndexPath({0, rowOfOrder("13030100001")},
                                                  ui::TableViewScrollPosition::Top, false);
    MyCommentListCell& passed = row(rowOfOrder("13030100001"));
    EXPECT_EQ(passed.priceLabel().text(), "￥10");
    // The same label sits at (145, 69) in a waiting row; a passed review moves it down and to the
    // left.
    EXPECT_EQ(passed.priceLabel().frame().origin, (ui::Point{80, 93}));
    EXPECT_EQ(passed.statusLabel().text(), "好评");
    EXPECT_EQ(passed.iconView().image()->name(), "comment_btn_1.png");

    const int reviewed = rowOfOrder("13030100005");
    ASSERT_TRUE(ui::test::tapRow(*list->listTableView(), {0, reviewed}));
    settleApp();
    auto form = topPlaceholder();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->values().value("orderId").stringValue(), "13030100005");
    // Type 1 is what tells the form to open for reading; the waiting stay's values carry no type.
    EXPECT_EQ(form->values().value("type").intValue(), 1);
}

// A waiting stay whose reply left its hotel, dates and bonus as nulls: the row leaves those texts
// empty, and no text on the screen reads "(null)".
TEST_F(MyCommentListViewControllerTest, NullsInTheReplyLeaveTextsEmptyNeverNull) {
    // Written out by hand because waitingPage() fills in all of these fields. The reply has to be
    // in place before open(), which fetches the first page.
    server.replaceReply(kListPath,
                        R"({"isok":1,"result":{"curpage":1,"pages":1,"total":1,"lists":[)"
                        R"({"hotelname":null,"orderid":"9001","rztm1":null,"jiangjin":null}]}})",
                        1);
    open();
    ASSERT_EQ(list->myCommentArray().size(), 1u);
    MyCommentListCell& cell = row(0);
    EXPECT_EQ(cell.titleLabel().text(), "");
    // The fixed prefix stays when the date is null, while the price below loses its "￥" along with
    // the amount.
    EXPECT_EQ(cell.timeLabel().text(), "入住：");
    EXPECT_EQ(cell.priceLabel().text(), "");
    for (const std::string& text : ui::test::visibleTexts())
        EXPECT_EQ(text.find("(null)"), std::string::npos) << text;
}

// A tap on either tab flips the selection, whichever of the two was hit: tapping the selected
// first tab moves to the second, and tapping that one moves back.
TEST_F(MyCommentListViewControllerTest, TappingTheSelectedTabSwitchesToo) {
    open();
    tapTab(list->tabBtn0());
    EXPECT_TRUE(list->tabBtn1().isSelected());
    EXPECT_FALSE(list->tabBtn0().isSelected());
    tapTab(list->tabBtn1());
    EXPECT_TRUE(list->tabBtn0().isSelected());
    std::vector<std::string> statuses;
    for (const auto& request : server.requests(kListPath))
        statuses.push_back(request.param("status") + request.param("page"));
    // Status and page joined, so "off1" is page 1 of the reviewed list. Both switches start again
    // at page 1.
    EXPECT_EQ(statuses, (std::vector<std::string>{"on1", "off1", "on1"}));
}

// A failed page must leave no trace in the paging state: rows, page number and getMoreBool() stay
// as they were, so the next scroll asks for page 2 again instead of skipping to 3.
TEST_F(MyCommentListViewControllerTest, AFailedPageIsAskedAgain) {
    server.replaceReply(kListPath, waitingPage(1, 3, 20), 1);
    open();
    ASSERT_EQ(list->myCommentArray().size(), 20u);
    // Reads the other way round from its name: false while further pages can be asked for, true
    // once the last one has arrived.
    EXPECT_FALSE(list->getMoreBool());

    server.failWithStatus(kListPath, 500, 1);
    scrollToEnd();
    // Dismisses what the failure put up, so that no alert is left in front of the table for the
    // next drag. The cast to void keeps the unused loop variable from raising a warning.
    for (const auto& alert : ui::test::alerts())
        ui::test::pressAlertButtonAtIndex(0), (void)alert;
    settleApp();
    EXPECT_EQ(list->myCommentArray().size(), 20u) << "the rows shown stay";
    EXPECT_EQ(list->page(), 1);
    EXPECT_FALSE(list->getMoreBool());

    // This reply says 2 pages where the first said 3. The newest count decides, so page 2 of 2
    // ends the paging.
    server.replaceReply(kListPath, waitingPage(2, 2, 20), 1);
    // Stops at another distance than the 10 points of the failed attempt, so the table really
    // moves and the scroll is noticed again.
    scrollToEnd(20);
    EXPECT_EQ(list->myCommentArray().size(), 40u);
    EXPECT_TRUE(list->getMoreBool()) << "the last page arrived";
    scrollToEnd(0);
    // The failed and the repeated request for page 2, then nothing for the last scroll to the very
    // bottom.
    EXPECT_EQ(sentPages(kListPath), (std::vector<std::string>{"1", "2", "2"}));
}

// A tab asks for its first page again while another request is on the network: the page waits out
// the busy hold with the table emptied and no overlay, and a pull then asks for no further page (it
// took the first one's place, and the tab showed only what came after it).
TEST_F(MyCommentListViewControllerTest, APullWhileTheFirstPageWaitsAsksForNoOtherPage) {
    open();
    // Scripted after open() has taken its own first page, so these 20 rows belong to the tab's
    // request.
    server.replaceReply(kListPath, waitingPage(1, 3, 20), 1);
    const std::string busyPath = "/v20/AppList.php";
    server.holdReplies(busyPath);
    auto busy = HTTPRequest::requestWithURL(server.baseAddress() + busyPath);
    busy->startAsynchronous();
    // The tap must come while the network counts as in use; on an idle network the tab's page
    // would not have to wait.
    ASSERT_TRUE(support::spinMainUntil([] { return HTTPRequest::isNetworkInUse(); }, 5));
    // Tapped directly with a plain settle(), not through tapTab(), because the emptied table has
    // to be seen while the page is still waiting.
    ASSERT_TRUE(ui::test::tap(list->tabBtn1()));
    ui::test::settle();
    ASSERT_EQ(list->myCommentArray().size(), 0u);
    // A pull on the emptied table, as a finger pulls it down and lets go.
    ui::TableView& table = *list->listTableView();
    // The resting position at the top; 60 points above it is a pull beyond the edge.
    const ui::Point top = table.minimumContentOffset();
    EXPECT_TRUE(ui::test::dragTo(table, {top.x, top.y - 60}, true));
    ui::test::endDecelerating(table);
    ui::test::settle();
    server.releaseReplies(busyPath);
    ASSERT_TRUE(support::spinMainUntil([] { return !HTTPRequest::isNetworkInUse(); }, 5));
    // Passes the hold by half a second, so the waiting page has been sent before the requests are
    // compared.
    ui::test::advance(ServiceBase::kBusyHoldSeconds + 0.5);
    settleApp();
    // One request from open() and one from the tab. A page sent by the pull would show up as a
    // further entry or a "2".
    EXPECT_EQ(sentPages(kListPath), (std::vector<std::string>{"1", "1"}));
    EXPECT_EQ(list->myCommentArray().size(), 20u);
    EXPECT_EQ(list->page(), 1);
}

TEST_F(MyCommentListViewControllerTest, TheWaitingListReloadsOnEveryAppearance) {
    open();
    ASSERT_TRUE(ui::test::tapRow(*list->listTableView(), {0, 0}));
    settleApp();
    // Makes sure the tap put a screen on top; otherwise the pop would take away the list itself.
    ASSERT_NE(stack->topViewController(), list);
    stack->popViewControllerAnimated(false);
    settleApp();
    EXPECT_EQ(sentPages(kListPath), (std::vector<std::string>{"1", "1"}));
    EXPECT_EQ(list->myCommentArray().size(), 3u) << "the rows are not doubled";

    // On the reviewed tab nothing reloads.
    tapTab(list->tabBtn1());
    ASSERT_TRUE(ui::test::tapRow(*list->listTableView(), {0, 0}));
    settleApp();
    stack->popViewControllerAnimated(false);
    settleApp();
    // The opening, the return to the waiting tab and the switch to the reviewed tab. Coming back
    // to the reviewed tab adds none.
    EXPECT_EQ(server.requestCount(kListPath), 3u);
}

TEST_F(MyCommentListViewControllerTest, AnEmptyListShowsThePicture) {
    // A successful reply with no stays, so the picture stands for an empty list and not for an
    // error.
    server.replaceReply(kListPath, R"({"isok":1,"result":{"curpage":1,"pages":0,"total":0,"lists":[]}})", 1);
    open();
    EXPECT_TRUE(list->listTableView()->isHidden());
    EXPECT_FALSE(list->backgroundNullView().isHidden());
    EXPECT_EQ(list->backgroundNullView().image()->name(), "comment_list_null.png");
}

// The screen must be freed while its request is still open, and the late reply must then reach
// nobody. The order matters: the request arrives, the references go, expiry is checked, and the
// reply is released last.
TEST_F(MyCommentListViewControllerTest, LeavingWhileTheListIsHeldHearsNothing) {
    hold(kListPath);
    open(false);
    ASSERT_TRUE(server.waitForRequests(kListPath, 1, 5));
    std::weak_ptr<MyCommentListViewController> gone = list;
    // Without this the fixture's own reference would keep the screen alive and the weak pointer
    // could not expire.
    list.reset();
    stack->popViewControllerAnimated(false);
    ui::test::settle();
    ui::test::advance(1);
    EXPECT_TRUE(gone.expired());
    server.releaseReplies(kListPath);
    settleApp();
    EXPECT_TRUE(ui::test::alerts().empty());
}

} // namespace
} // namespace lirvo::testing
