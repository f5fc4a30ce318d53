#include "src/review/PhotoUploadTestSupport.h"

#include "ui/TableView.h"
#include "uitest/NotificationRecorder.h"
#include "uitest/Tables.h"

#include <functional>

namespace lirvo::testing {
namespace {

// A page of `count` stays as the service answers it.
std::string pageOf(int count, int first = 0) {
    std::string hotels;
    for (int i = 0; i < count; ++i) {
        // Numbering runs on from `first`, so pageOf(10, 10) gives o10 to o19 and its rows can be
        // told from those of pageOf(10), o0 to o9.
        const std::string n = std::to_string(first + i);
        // The comma goes before every stay but the first, so a count of 0 still gives valid JSON
        // with an empty array.
        hotels += (i ? "," : "") + std::string(R"({"orderid":"o)") + n + R"(","hotelname":"酒店)" + n +
                  R"(","xinghao":"房)" + n + R"(","rztm":"2013-02-04","picnums":"9"})";
    }
    return R"({"isok":1,"msg":"","result":{"hotels":[)" + hotels + "]}}";
}

class CameraHotelListTest : public PhotoUploadTest {
protected:
    std::shared_ptr<CameraHotelListViewController> openList() {
        auto list = pushScreen<CameraHotelListViewController>(CameraHotelListViewController::kClassName);
        // Settling here means that page 1 has been answered and its rows are in place when a test
        // gets the list.
        settleApp();
        return list;
    }
    // A finger drags the list towards its end.
    static void scrollDown(CameraHotelListViewController& list) {
        ui::TableView& table = *list.tableView();
        // Going to the top first gives the second drag a distance to cover even when the table
        // already rests at its end. A failed ASSERT leaves only this helper; the calling test runs
        // on.
        ASSERT_TRUE(ui::test::dragTo(table, {0, 0}));
        // The furthest offset is the content height less the visible height. Content of 300 in a
        // frame of 400 gives -100, which the next drag turns into 0.
        const double end = table.contentSize().height - table.frame().size.height;
        ASSERT_TRUE(ui::test::dragTo(table, {0, end > 0 ? end : 0}));
        ui::test::settle();
    }
};

TEST_F(CameraHotelListTest, PagesAreAskedOnlyWhileEveryPageCameBackFull) {
    signIn();
    server.replaceReply(kStaysPath, pageOf(7), 1);
    auto list = openList();
    EXPECT_EQ(list->interArrayOn().size(), 7u);
    scrollDown(*list);
    // A full second outlasts the 0.2 s busy hold, so the second scroll stays silent because paging
    // has ended and not because of the hold.
    ui::test::advance(1);
    scrollDown(*list);
    settleApp();
    EXPECT_EQ(server.requestCount(kStaysPath), 1u) << "a first page of 7 is the last";
    const auto sent = server.requests(kStaysPath).at(0);
    EXPECT_EQ(sent.query.value("page"), "1");
    EXPECT_EQ(sent.query.value("pagesize"), "10");
    EXPECT_EQ(sent.query.value("userid"), userid());
    EXPECT_EQ(list->interArrayOn().at(0)["hotelname"].stringValue(), "酒店0");
}

TEST_F(CameraHotelListTest, AFullFirstPageAsksPageTwoOnceNotAgainWithinTheBusyHold) {
    signIn();
    // The first reply serves page 1 and the second page 2; both are full, so page 3 stays due.
    server.replaceReply(kStaysPath, pageOf(10), 1);
    server.replaceReply(kStaysPath, pageOf(10, 10), 1);
    auto list = openList();
    ui::test::advance(0.3);
    scrollDown(*list);
    settleApp();
    // An ASSERT, because the next line indexes the second request.
    ASSERT_EQ(server.requestCount(kStaysPath), 2u);
    EXPECT_EQ(server.requests(kStaysPath)[1].query.value("page"), "2");
    EXPECT_EQ(list->interArrayOn().size(), 20u);
    // Within 0.2 s of the answer nothing more is asked, though page 3 is due.
    ui::test::advance(0.1);
    scrollDown(*list);
    settleApp();
    EXPECT_EQ(server.requestCount(kStaysPath), 2u);
    // Together with the 0.1 s above, at least 0.3 s have now passed since the answer, which is
    // beyond the hold.
    ui::test::advance(0.2);
    scrollDown(*list);
    settleApp();
    ASSERT_EQ(server.requestCount(kStaysPath), 3u);
    EXPECT_EQ(server.requests(kStaysPath)[2].query.value("page"), "3");
}

// Page 2 that did not arrive (unreadable, a server error, a cut reply) is asked again
// by the next scroll past the end, and its rows then follow the first ten; one the service refused
// is the last page asked, as a refusal ends the paging.
TEST_F(CameraHotelListTest, AFailedSecondPageIsAskedAgainOnTheNextScroll) {
    const struct {
        const char* what;
        std::function<void(booking::BookingServer&)> fault;
        bool askedAgain;
    } cases[] = {
        {"a reply that is no JSON",
         [](booking::BookingServer& s) { s.replaceReply(kStaysPath, "<html>busy</html>", 1); }, true},
        {"500 {}",
         [](booking::BookingServer& s) { s.failWith(kStaysPath, 500, booking::FailBody::Json, false, 1); },
         true},
        {"502 html",
         [](booking::BookingServer& s) { s.failWith(kStaysPath, 502, booking::FailBody::Html, false, 1); },
         true},
        {"the reply cut", [](booking::BookingServer& s) { s.cutReply(kStaysPath, false, 1); }, true},
        {"refused",
         [](booking::BookingServer& s) { s.replaceReply(kStaysPath, R"({"isok":0,"msg":"请稍后"})", 1); },
         false},
    };
    signIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Request counts start from zero for each case, so the 2 and 3 expected below hold
        // whatever ran before.
        server.clearRequests();
        server.replaceReply(kStaysPath, pageOf(10), 1);
        // The fault has to be armed between the two pages: page 1 takes the reply before it, page
        // 2 meets the fault, and the reply after it is left for the repeated request.
        c.fault(server);
        server.replaceReply(kStaysPath, pageOf(10, 10), 1);
        auto list = openList();
        ui::test::advance(0.3);
        scrollDown(*list);
        settleApp();
        ASSERT_EQ(server.requestCount(kStaysPath), 2u);
        // How many alerts a fault raises is left open here; they are all closed so that none
        // covers the list when it is dragged again.
        while (!ui::test::alerts().empty())
            ASSERT_TRUE(ui::test::pressAlertButtonAtIndex(0));
        EXPECT_EQ(list->interArrayOn().size(), 10u) << "the first page stays";
        ui::test::advance(0.3);
        scrollDown(*list);
        settleApp();
        ASSERT_EQ(server.requestCount(kStaysPath), c.askedAgain ? 3u : 2u);
        if (c.askedAgain) {
            EXPECT_EQ(server.requests(kStaysPath)[2].query.value("page"), "2");
            EXPECT_EQ(list->interArrayOn().size(), 20u);
            // Index 10 is the first row after the ten of page 1, so this name shows that the
            // repeated page was appended and did not replace them.
            EXPECT_EQ(list->interArrayOn().at(10)["hotelname"].stringValue(), "酒店10");
        }
        // A refused page 2 leaves the last armed reply unused; it would otherwise answer the first
        // request of a following case.
        server.clearScripts();
        ui::Popup::resetForTesting();
        stack->popToRootViewControllerAnimated(false);
        finishSlides();
    }
}

TEST_F(CameraHotelListTest, NoStaysShowTheEmptyPictureAndBackShowsTheTabBar) {
    signIn();
    server.replaceReply(kStaysPath, pageOf(0), 1);
    auto list = openList();
    EXPECT_FALSE(list->backgroundNull().isHidden());
    // Recording starts once the list is open, so the one notification counted comes from back().
    ui::test::NotificationRecorder notes({"showTabBar"});
    list->back();
    EXPECT_EQ(notes.notifications().size(), 1u);
}

TEST_F(CameraHotelListTest, TheStandInSendsHowManyPhotosEachStayMayStillTake) {
    signIn();
    auto list = openList();
    ASSERT_EQ(list->interArrayOn().size(), 9u) << "the member's finished stays";
    // Keyed by order id, so the checks do not depend on row order. An id that is absent reads as
    // an empty string and fails its comparison.
    std::map<std::string, std::string> picnums;
    for (std::size_t i = 0; i < list->interArrayOn().size(); ++i)
        picnums[list->interArrayOn().at(i)["orderid"].stringValue()] =
            list->interArrayOn().at(i)["picnums"].stringValue();
    EXPECT_EQ(picnums["13030100001"], "7") << "two uploaded already";
    EXPECT_EQ(picnums["13030100002"], "9");
    // A tap opens the upload screen for that stay.
    ASSERT_TRUE(ui::test::tapRow(*list->tableView(), {0, 1}));
    finishSlides();
    auto upload = std::dynamic_pointer_cast<PUFirstViewController>(top());
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->beforeDic()["orderid"], list->interArrayOn().at(1)["orderid"]);
}

// Leaving while an upload is held: the upload goes on and reaches nobody; back on
// the list its page-1 request waits 3 s for the network and is dropped.
TEST_F(CameraHotelListTest, LeavingWhileUploadingKeepsTheUploadAndTheListWaitsForTheNetwork) {
    signIn();
    auto list = openList();
    ASSERT_TRUE(ui::test::tapRow(*list->tableView(), {0, 1}));
    finishSlides();
    // The screen, record and tile are held weakly, since a strong pointer in the test would keep
    // them alive and defeat the checks at the end.
    std::weak_ptr<PUFirstViewController> upload = std::dynamic_pointer_cast<PUFirstViewController>(top());
    ASSERT_TRUE(upload.lock());
    takePhoto(*upload.lock(), picture(800, 800, 200));
    chooseCategory(*upload.lock(), 0, "酒店其他");
    std::weak_ptr<PhotoRecord> record = upload.lock()->allArray()->at(0);
    std::weak_ptr<CustomUploadView> tile = upload.lock()->tileAt(0);
    // Held before the submit, so the upload cannot be answered before the user leaves.
    server.holdReplies(kUploadPath);
    upload.lock()->submit();
    ASSERT_TRUE(server.waitForRequests(kUploadPath, 1, 10));
    // The request reaching the service does not show that the app has updated the record, so the
    // test also waits for its status.
    ASSERT_TRUE(support::spinMainUntil([&] { return record.lock() && record.lock()->status == 1; }, 10));
    upload.lock()->back();
    EXPECT_EQ(alertMessages(), (std::vector<std::string>{"正在上传确定退出？"}));
    ASSERT_TRUE(ui::test::pressAlertButton("离开"));
    ui::test::advance(1);
    ui::test::settle();
    EXPECT_EQ(top(), list);
    // Counted before the 3 s wait runs out, so a page-1 request sent late would show as a higher
    // number.
    const std::size_t listCalls = server.requestCount(kStaysPath);
    ui::test::advance(3);
    ui::test::settle();
    EXPECT_EQ(alertMessages(), (std::vector<std::string>{"网络不可用"}));
    EXPECT_EQ(server.requestCount(kStaysPath), listCalls) << "the page-1 request was dropped";
    // Released only after the list has given up waiting; once the upload ends, nothing may keep
    // the screen, tile or record alive.
    server.releaseReplies(kUploadPath);
    acknowledgeAlerts();
    ASSERT_TRUE(settleApp());
    EXPECT_FALSE(upload.lock()) << "the screen is gone";
    EXPECT_FALSE(tile.lock()) << "the tile is gone";
    EXPECT_FALSE(record.lock()) << "the record went with the screen";
}

} // namespace
} // namespace lirvo::testing

namespace lirvo::testing {
namespace {

// The list leaves while its page is held: the late answer reaches no screen.
TEST_F(CameraHotelListTest, AListThatLeftHearsNothingOfItsHeldPage) {
    signIn();
    server.holdReplies(kStaysPath);
    std::weak_ptr<CameraHotelListViewController> weak;
    {
        auto list = CameraHotelListViewController::create();
        weak = list;
        stack->pushViewController(list);
        ui::test::advance(1);
        ui::test::settle();
        // Without this wait the list could be popped before its request went out, and there would
        // be no late answer to test.
        ASSERT_TRUE(server.waitForRequests(kStaysPath, 1, 10));
        stack->popViewController();
    }
    ui::test::advance(1);
    ui::test::settle();
    server.releaseReplies(kStaysPath);
    ASSERT_TRUE(settleApp());
    // Neither the answered request nor its callback may keep the popped list alive.
    EXPECT_FALSE(weak.lock());
    EXPECT_TRUE(alertMessages().empty());
}

} // namespace
} // namespace lirvo::testing
