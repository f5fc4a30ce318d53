/*
 * Drives the hotel review list against a scripted booking server and checks what a guest would
 * see. A case scripts or holds replies for the comment path, pushes the screen with open(), then
 * reads the rows, the header's bars and gauge, and the page numbers the server logged. Scripts for
 * page 1 must be in place before open(), because opening already asks for that page. The helpers
 * work on the screen kept in `list`, and cases that open several screens pop the old one and
 * settle before the next.
 */
#include "ReviewTestSupport.h"
#include "src/shell/ReadFaults.h"

#include "hotel/CommentImgView.h"
#include "hotel/MyPercentView.h"
#include "review/CommentListViewController.h"
#include "review/CommentRowView.h"
#include "review/MyRatingView.h"
#include "service/HotelDetailService.h"
#include "shell/ScoreText.h"
#include "shell/UrlImageButton.h"
#include "uitest/Tables.h"
#include "uitest/Touches.h"

#include <any>

namespace lirvo::testing {
namespace {

constexpr const char* kCommentPath = "/v20/getCommentByHotelId.php";

// One page of one review, with the hotel's scores.
std::string onePage(const std::string& zongfen, const std::string& content, int photos, int totalPage = 1) {
    // Photo 0 gets the id p0, photo 1 the id p1 and so on, with a small (s=160) and a big (s=500)
    // address, so a check can tell which photo and size were passed on. 0 photos leave an empty
    // JSON array.
    std::string pics;
    for (int i = 0; i < photos; ++i)
        pics += std::string(i ? "," : "") + R"({"title":"客房","small":"/interface/hotelpic.php?id=p)" +
                std::to_string(i) + R"(&s=160","big":"/interface/hotelpic.php?id=p)" + std::to_string(i) +
                R"(&s=500"})";
    return R"({"isok":1,"result":{"totalPage":)" + std::to_string(totalPage) + R"(,"zongfen":")" + zongfen +
           R"(","fuwu":"8.5","sheshi":"10","weisheng":"0","huanjing":"9.95","list":[{"userid":"1","username":"旅人",)" +
           R"("zongfen":"8.5","fuwu":"8","sheshi":"10","weisheng":"9","huanjing":"7","time":"2013-04-01 10:00:00",)" +
           R"("content":")" + content + R"(","pic":[)" + pics + "]}]}}";
}

class CommentListViewControllerTest : public ReviewScreenTest {
protected:
    // Id and score are set before the push, so the screen has both when it loads. The default 4.5
    // is the opener's score, which the gauge may fall back to.
    std::shared_ptr<CommentListViewController> open(const std::string& hotelId = "1001",
                                                    const std::string& zongfen = "4.5", bool settle = true) {
        list = CommentListViewController::create();
        list->setHotelId(hotelId);
        list->setZongfen(zongfen);
        push(list, settle);
        return list;
    }

    // Needs the row on the screen, where the table has a cell for it, so scroll there first for a
    // lower one. The reference cast throws std::bad_cast if the cell is of another type.
    CommentRowView& row(int index) {
        auto cell = list->commentTableView()->cellForRowAtIndexPath({0, index});
        EXPECT_TRUE(cell) << "row " << index << " is not on the screen";
        return dynamic_cast<CommentRowView&>(*cell);
    }

    double rowHeight(int index) {
        return list->commentTableView()->rectForRowAtIndexPath({0, index}).height();
    }

    // Scrolls the list so that `remaining` points of content stay below the visible rows.
    void scrollToRemaining(double remaining, bool settle = true) {
        ui::TableView& table = *list->commentTableView();
        // The offset at which the visible bottom edge sits `remaining` points above the content's
        // end. With 1040 points of content in a 400 point frame, 59 remaining gives 1040 - 400 -
        // 59 = 581.
        const double y = table.contentSize().height - table.frame().height() - remaining;
        EXPECT_TRUE(ui::test::dragTo(table, {0, y}));
        // Callers that pass false have put a reply on hold, so they settle the interface alone and
        // look at the screen while the request is still out.
        if (settle)
            settleApp();
        else
            ui::test::settle();
    }

    // The same by the program, as a finger cannot reach the list under the loading overlay.
    void offsetToRemaining(double remaining) {
        ui::TableView& table = *list->commentTableView();
        table.setContentOffset({0, table.contentSize().height - table.frame().height() - remaining});
        ui::test::settle();
    }

    std::shared_ptr<CommentListViewController> list;
};

TEST_F(CommentListViewControllerTest, TheScoreTextHasNoDecimalsOnlyForExactlyTen) {
    // Numbers and strings take the same rule: exactly 10 drops its decimal, the rest of the range
    // gets one. 9.95 has no exact binary form and lies slightly below, so it prints as 9.9 and not
    // 10.0. "8分" shows that a leading number is not enough.
    const struct {
        core::Value score;
        const char* shown;
    } cases[] = {
        {core::Value("10"), "10"},
        {core::Value("10.0"), "10"},
        {core::Value("0"), "0.0"},
        {core::Value("8.5"), "8.5"},
        {core::Value("9"), "9.0"},
        {core::Value(10), "10"},
        {core::Value("9.95"), "9.9"},
        // A score the reply cannot give, or one outside 0 to 10, is no score to show.
        {core::Value(), ""},
        {core::Value("-5"), ""},
        {core::Value(-5.0), ""},
        {core::Value("10.5"), ""},
        {core::Value(11), ""},
        {core::Value("abc"), ""},
        {core::Value("8分"), ""},
        {core::Value(true), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scoreText::text(c.score), c.shown) << c.score.description();
    EXPECT_EQ(scoreText::text("性价比:", core::Value("10")), "性价比:10");
    EXPECT_EQ(scoreText::text("卫生:", core::Value("7")), "卫生:7.0");
    EXPECT_EQ(scoreText::text("卫生:", core::Value("-7")), "") << "the label goes with its score";
}

// Scores a reply cannot give (negative, past ten, no number) are not shown:
// not on a row, with their labels, nor on the header's bars.
TEST_F(CommentListViewControllerTest, ScoresOutsideZeroToTenAreNotShown) {
    // Header and row both carry one valid score, weisheng, among bad ones, so the case also proves
    // that a bad score blanks itself and not its neighbours.
    server.replaceReply(
        kCommentPath,
        R"({"isok":1,"result":{"totalPage":1,"zongfen":"-3","fuwu":"12","sheshi":"abc",)"
        R"("weisheng":"8","huanjing":null,"list":[{"userid":"1","username":"旅人","zongfen":"-5",)"
        R"("fuwu":"11","sheshi":"abc","weisheng":"9","huanjing":null,"time":"2013-04-01 10:00:00",)"
        R"("content":"好","pic":[]}]}})",
        1);
    open("1001", "4.5");
    CommentRowView& shown = row(0);
    EXPECT_EQ(shown.iconButton().currentTitle(), "");
    EXPECT_EQ(shown.environmentLabel().text(), "");
    EXPECT_EQ(shown.facilityLabel().text(), "");
    EXPECT_EQ(shown.serviceLabel().text(), "");
    EXPECT_EQ(shown.sanitationLabel().text(), "卫生:9.0");
    // An unset value and an empty one are both accepted here, since either shows no number; the
    // bar must then have no width as well.
    EXPECT_EQ(list->serviceView().value().value_or(""), "");
    EXPECT_EQ(list->serviceView().ratingScoreView().frame().width(), 0);
    EXPECT_EQ(list->facilityView().value().value_or(""), "");
    EXPECT_EQ(list->environmentView().value().value_or(""), "");
    EXPECT_EQ(list->sanitationView().value().value_or(""), "8.0");
    EXPECT_NEAR(list->percentView().percent(), 4.5, 1e-5) << "the opener's score, not -3";
    EXPECT_FALSE(screenShows("-5")) << "no \"-5.0\"";
}

TEST_F(CommentListViewControllerTest, TheFirstPageFillsTheHeaderAndTheRows) {
    open();
    auto sent = server.requests(kCommentPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(paramsOf(sent[0])["hid"], "1001");
    EXPECT_EQ(paramsOf(sent[0])["page"], "1");
    ASSERT_EQ(list->hotelCommentArray().size(), 10u);
    // getMoreBool() is true while a further page is on its way and after the last one has arrived,
    // and no page is asked for then. False here means that page 2 may still be asked for.
    EXPECT_FALSE(list->getMoreBool());

    const HotelDetailService& service = *list->hotelDetailService();
    EXPECT_FLOAT_EQ(static_cast<float>(list->percentView().percent()), service.zongfen().floatValue());
    // The "-" replaces a missing value and matches no score text, so a bar that was never filled
    // fails instead of passing as blank.
    EXPECT_EQ(list->environmentView().value().value_or("-"), scoreText::text(service.huanjing()));
    EXPECT_EQ(list->facilityView().value().value_or("-"), scoreText::text(service.sheshi()));
    EXPECT_EQ(list->serviceView().value().value_or("-"), scoreText::text(service.fuwu()));
    EXPECT_EQ(list->sanitationView().value().value_or("-"), scoreText::text(service.weisheng()));
    EXPECT_EQ(list->environmentView().titleLabel().text(), "性价比");
    EXPECT_EQ(list->sanitationView().titleLabel().text(), "卫   生");
    // The filled bar: 5.15 points per point of score.
    EXPECT_NEAR(list->environmentView().ratingScoreView().frame().width(),
                service.huanjing().floatValue() * 5.15, 1e-3);

    // The first review as a guest reads it.
    const CommentItem& first = *list->hotelCommentArray()[0];
    CommentRowView& top = row(0);
    EXPECT_EQ(top.phoneLabel().text(), first.user.stringValue());
    EXPECT_EQ(top.dateLabel().text(), first.time.stringValue());
    EXPECT_EQ(top.commentView().text(), first.content.stringValue());
    EXPECT_EQ(top.iconButton().currentTitle(), scoreText::text(first.zongfen));
    // The captions do not follow the field names: huanjing is shown as 性价比 and fuwu as 交通.
    EXPECT_EQ(top.environmentLabel().text(), scoreText::text("性价比:", first.huanjing));
    EXPECT_EQ(top.serviceLabel().text(), scoreText::text("交通:", first.fuwu));

    // The data's review scored exactly 10 reads "10" everywhere.
    bool foundTen = false;
    for (int i = 0; i < 10; ++i) {
        if (list->hotelCommentArray()[static_cast<std::size_t>(i)]->zongfen.stringValue() != "10")
            continue;
        // row() needs a cell, so a review further down is scrolled into view first, without
        // animation so that the cell is there on the next line.
        list->commentTableView()->scrollToRowAtIndexPath({0, i}, ui::TableViewScrollPosition::Top, false);
        CommentRowView& ten = row(i);
        EXPECT_EQ(ten.iconButton().currentTitle(), "10");
        EXPECT_EQ(ten.environmentLabel().text(), "性价比:10");
        EXPECT_EQ(ten.facilityLabel().text(), "设施:10");
        EXPECT_EQ(ten.serviceLabel().text(), "交通:10");
        EXPECT_EQ(ten.sanitationLabel().text(), "卫生:10");
        foundTen = true;
    }
    // Without this the loop would pass having checked nothing if the data held no review scored
    // 10.
    EXPECT_TRUE(foundTen);
}

TEST_F(CommentListViewControllerTest, TheGaugeFallsBackToTheOpenersScore) {
    // Scores of 0 and 0.9 give way to the opener's 4.5 while 8.4 stands, so the switch lies
    // somewhere above 0.9.
    const struct {
        const char* serviceScore;
        double gauge;
    } cases[] = {{"0", 4.5}, {"0.9", 4.5}, {"8.4", 8.4}};
    for (const auto& c : cases) {
        server.replaceReply(kCommentPath, onePage(c.serviceScore, "好", 0), 1);
        open("1001", "4.5");
        EXPECT_NEAR(list->percentView().percent(), c.gauge, 1e-5) << c.serviceScore;
        // The header bars follow the score rule: 10, one decimal otherwise.
        EXPECT_EQ(list->facilityView().value().value_or("-"), "10");
        EXPECT_EQ(list->sanitationView().value().value_or("-"), "0.0");
        EXPECT_EQ(list->serviceView().value().value_or("-"), "8.5");
        stack->popViewControllerAnimated(false);
        settleApp();
    }
}

TEST_F(CommentListViewControllerTest, AHotelWithoutReviewsKeepsItsEmptyHeader) {
    open("1010");
    EXPECT_EQ(server.requestCount(kCommentPath), 1u);
    EXPECT_TRUE(list->hotelCommentArray().empty());
    EXPECT_EQ(list->commentTableView()->numberOfRowsInSection(0), 0);
    // open() still passed 4.5, but with no reviews the gauge stays at 0 rather than taking the
    // opener's score.
    EXPECT_EQ(list->percentView().percent(), 0);
    EXPECT_FALSE(list->environmentView().value());
    EXPECT_FALSE(list->getMoreBool());
}

TEST_F(CommentListViewControllerTest, RowsAreMeasuredFromTheirText) {
    // One line of text with and without photos, by the kit's own metrics.
    server.replaceReply(kCommentPath, onePage("8", "干净", 0), 1);
    open();
    // The row is 65 points taller than its text part: 39 + 65 = 104. Of that the container takes
    // 35, and the bottom view starts 13 below the text.
    EXPECT_EQ(rowHeight(0), 104);
    CommentRowView& plain = row(0);
    EXPECT_TRUE(plain.imageContainer().isHidden());
    EXPECT_EQ(plain.containerView().frame().height(), 39 + 35);
    EXPECT_EQ(plain.bottomView().frame().origin.y, 39 + 13);
    stack->popViewControllerAnimated(false);
    settleApp();

    server.replaceReply(kCommentPath, onePage("8", "干净", 1), 1);
    open();
    EXPECT_EQ(rowHeight(0), 174);
    stack->popViewControllerAnimated(false);
    settleApp();

    // A text that measures 100 points.
    measureEveryTextAs(100);
    // With the text height fixed at 100 the sums no longer depend on a font. The two cases above
    // need the kit's real metrics, so they come first.
    server.replaceReply(kCommentPath, onePage("8", "很长的点评", 0), 1);
    open();
    EXPECT_EQ(rowHeight(0), 165);
    stack->popViewControllerAnimated(false);
    settleApp();
    server.replaceReply(kCommentPath, onePage("8", "很长的点评", 2), 1);
    open();
    // 100 + 65 + 70 = 235: two photos take the same 70 points as one did above.
    EXPECT_EQ(rowHeight(0), 235);
    CommentRowView& tall = row(0);
    EXPECT_EQ(tall.containerView().frame().height(), 100 + 35 + 70);
    EXPECT_EQ(tall.commentView().frame().height(), 100);
    EXPECT_EQ(tall.bottomView().frame().origin.y, 100 + 13 + 70);
    EXPECT_EQ(tall.imageContainer().frame().origin.y, 140);
    EXPECT_FALSE(tall.imageContainer().isHidden());
}

TEST_F(CommentListViewControllerTest, PagesAreAskedOnceEachAsTheEndComesNear) {
    open();
    ASSERT_EQ(list->hotelCommentArray().size(), 10u);
    // The next page is asked for when fewer than about 60 points remain: 61 sends nothing, 59
    // below sends page 2.
    scrollToRemaining(61);
    EXPECT_EQ(sentPages(kCommentPath), (std::vector<std::string>{"1"}));

    hold(kCommentPath);
    scrollToRemaining(59, false);
    // The count includes page 1, so 2 means that page 2 has reached the server; its reply is still
    // held.
    ASSERT_TRUE(server.waitForRequests(kCommentPath, 2, 5));
    EXPECT_TRUE(list->getMoreBool());
    // While page 2 is on its way, scrolling asks nothing more.
    offsetToRemaining(0);
    EXPECT_EQ(sentPages(kCommentPath), (std::vector<std::string>{"1", "2"}));
    server.releaseReplies(kCommentPath);
    settleApp();
    EXPECT_EQ(list->hotelCommentArray().size(), 20u);
    EXPECT_FALSE(list->getMoreBool());

    scrollToRemaining(10);
    // The data's 23 reviews and the member's one.
    EXPECT_EQ(list->hotelCommentArray().size(), 24u);
    EXPECT_TRUE(list->getMoreBool()) << "the last page arrived";
    // Both scrolls end within the last 60 points, so it is the last page's flag and not the
    // distance that keeps the list quiet.
    scrollToRemaining(0);
    scrollToRemaining(30);
    EXPECT_EQ(sentPages(kCommentPath), (std::vector<std::string>{"1", "2", "3"}));
}

// A read of the reviews that fails is told, never an empty list: the first
// page's and a further page's alike. The reload asks for the same page; a
// further page let go with 取消 is asked again by the next scroll.
TEST_F(CommentListViewControllerTest, AFailedPageIsToldAndAskedAgain) {
    for (const ReadFault& fault : readFaults()) {
        SCOPED_TRACE(fault.what);
        scriptFault(server, kCommentPath, fault);
        open();
        // Cleared after the failed page 1 and before the reload, which then gets the server's own
        // data.
        server.clearScript(kCommentPath);
        EXPECT_TRUE(list->hotelCommentArray().empty());
        ASSERT_TRUE(expectToldOnce(fault, "数据加载失败，是否重新加载"));
        // A fault told by its reason, or with status 0, is closed with 确定; the others offer 重新加载,
        // which must fetch page 1 again and fill the list.
        if (fault.toldByReason || fault.reply.status == 0) {
            ASSERT_TRUE(ui::test::pressAlertButton("确定"));
        } else {
            ASSERT_TRUE(ui::test::pressAlertButton("重新加载"));
            settleApp();
            EXPECT_EQ(list->hotelCommentArray().size(), 10u) << "the reload brings page 1";
            EXPECT_EQ(sentPages(kCommentPath).back(), "1");
        }
        stack->popViewControllerAnimated(false);
        settleApp();
        server.clearRequests();
    }

    open();
    // Set after open(), so page 1 has arrived and the one 500 falls on page 2.
    server.failWithStatus(kCommentPath, 500, 1);
    scrollToRemaining(0);
    settleApp();
    EXPECT_EQ(ui::test::alerts().size(), 1u);
    ASSERT_TRUE(ui::test::pressAlertButton("取消"));
    settleApp();
    EXPECT_EQ(list->hotelCommentArray().size(), 10u);
    scrollToRemaining(20);
    // Page 2 appears twice because a failed request does not move the page number on, so no
    // reviews are skipped.
    EXPECT_EQ(sentPages(kCommentPath), (std::vector<std::string>{"1", "2", "2"}));
    EXPECT_EQ(list->hotelCommentArray().size(), 20u);
}

// A first page whose entries are mostly junk keeps too few rows to scroll:
// the next page is asked for at once, so its reviews are reached.
TEST_F(CommentListViewControllerTest, AJunkFirstPageStillReachesTheNextPage) {
    auto review = [](int id) {
        return R"({"userid":")" + std::to_string(id) + R"(","username":"旅人)" + std::to_string(id) +
               R"(","zongfen":"8","fuwu":"8","sheshi":"8","weisheng":"8","huanjing":"8","time":"2013-04-01",)"
               R"("content":"好","pic":[]})";
    };
    auto page = [&](const std::string& entries) {
        return R"({"isok":1,"result":{"totalPage":2,"zongfen":"8","fuwu":"8","sheshi":"8","weisheng":"8",)"
               R"("huanjing":"8","list":[)" +
               entries + "]}}";
    };
    // Seven entries of which two are reviews; the number, string, null, array and boolean between
    // them must be dropped without losing their neighbours.
    server.replaceReply(kCommentPath, page(review(1) + R"(,7,"x",null,[],true,)" + review(2)), 1);
    std::string second;
    for (int id = 11; id <= 20; ++id)
        second += (second.empty() ? "" : ",") + review(id);
    // Queued behind the first script, so it answers the second request, page 2.
    server.replaceReply(kCommentPath, page(second), 1);
    open();
    EXPECT_EQ(sentPages(kCommentPath), (std::vector<std::string>{"1", "2"})) << "page 2 without a scroll";
    EXPECT_EQ(list->hotelCommentArray().size(), 12u);
    EXPECT_TRUE(list->getMoreBool()) << "the last page arrived";
}

TEST_F(CommentListViewControllerTest, APhotoTileOpensTheViewerOnThatReviewsPhotos) {
    server.replaceReply(kCommentPath, onePage("8", "有图", 3), 1);
    open();
    CommentRowView& shown = row(0);
    ASSERT_FALSE(shown.imageContainer().isHidden());
    EXPECT_EQ(shown.imageContainer().titleLabel().text(), "3张客人实拍");
    EXPECT_EQ(shown.imageContainer().imageButton().tag(), 0);
    ASSERT_TRUE(ui::test::tap(shown.imageContainer().imageButton()));
    settleApp();
    // A placeholder takes the viewer's place on the stack and keeps the class name and the values
    // handed over, which the case then reads.
    auto viewer = topPlaceholder();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->className(), "ImageViewController");
    EXPECT_EQ(viewer->values().value("type").intValue(), 1);
    const ScreenValues::Entry* photos = viewer->values().find("imageArray");
    ASSERT_TRUE(photos);
    // The pointer form of any_cast gives null for a different type instead of throwing, and the
    // list pointer inside may be null too, hence the double check.
    const auto* list3 = std::any_cast<SharedItemList<HotelImageItem>>(&photos->object);
    ASSERT_TRUE(list3 && *list3);
    ASSERT_EQ((*list3)->size(), 3u);
    EXPECT_EQ((*list3)->at(2)->image_pic500.stringValue(), "/interface/hotelpic.php?id=p2&s=500");
}

TEST_F(CommentListViewControllerTest, LeavingWhilePageTwoIsHeldHearsNothing) {
    open();
    hold(kCommentPath);
    scrollToRemaining(0, false);
    ASSERT_TRUE(server.waitForRequests(kCommentPath, 2, 5));
    std::weak_ptr<CommentListViewController> gone = list;
    // The case's own reference has to go as well, or it would keep the controller alive after the
    // pop.
    list.reset();
    stack->popViewControllerAnimated(false);
    ui::test::settle();
    ui::test::advance(1);
    // A request still out must not keep the controller alive.
    EXPECT_TRUE(gone.expired());
    server.releaseReplies(kCommentPath);
    settleApp();
    EXPECT_EQ(stack->topViewController()->className(), "UserCenterViewController");
    EXPECT_TRUE(ui::test::alerts().empty());
}

} // namespace
} // namespace lirvo::testing
