/*
 * Exercises the hotel detail screen from its room request to what it shows and which screens it
 * leads to. A typical test scripts the reply for kRoomPath, calls open(), which pushes the screen
 * and sends the request, then taps views and reads labels, alerts or the placeholder now on top of
 * the stack. The script has to be in place before open(), because the first request leaves from
 * there. Tests that open the screen more than once clear the script and drop detail, stack and
 * window in between, so that one case does not leak into the next. Timeouts and animations are
 * driven with ui::test::advance().
 */
#include "HotelDetailTestSupport.h"
#include "src/shell/ReadFaults.h"

#include "hotel/DetailBottomView.h"
#include "hotel/DetailViewCell.h"
#include "hotel/MyPercentView.h"
#include "hotel/RoomDetailViewController.h"
#include "hotel/RoomStatusView.h"
#include "service/MyLirvoObject.h"
#include "service/ServiceBase.h"
#include "shell/LoadingAnimation.h"
#include "shell/MyBackView.h"
#include "shell/MyHomeButton.h"
#include "shell/MyPriceView.h"
#include "shell/MyStatusView.h"
#include "shell/UrlImageView.h"
#include "social/SendMessageToFNResp.h"
#include "social/ShareView.h"
#include "social/ShareViewDelegate.h"
#include "storage/DataFactory.h"
#include "storage/HotelDetailModel.h"
#include "support/TempDir.h"
#include "ui/Application.h"
#include "ui/SwipeGestureRecognizer.h"
#include "uitest/Composers.h"
#include "uitest/Tables.h"
#include "uitest/Touches.h"

#include <functional>
#include <vector>

namespace lirvo::testing {
namespace {

using core::Value;

// The cell of a plan row, scrolled into view.
std::shared_ptr<DetailViewCell> planCell(HotelDetailViewController& screen, int row) {
    // Section 1 holds the plan rows; section 0 is the header. The scroll comes first because a row
    // outside the visible part may have no cell to hand back.
    screen.tableView()->scrollToRowAtIndexPath({1, row}, ui::TableViewScrollPosition::None, false);
    // The cast gives null when there is no cell or it is of another class, so callers check the
    // result before they read a row's labels.
    return std::dynamic_pointer_cast<DetailViewCell>(screen.tableView()->cellForRowAtIndexPath({1, row}));
}

// Runs on the server's own reply, with no script. The two dates are two nights apart, hence 住2晚,
// while the button's value keeps both dates for the calendar. Style 1 of the status view comes
// from sampleHotel(), which has wifi "1" and car park "0".
TEST_F(HotelDetailTest, TheRoomRequestCarriesTheHotelTheDatesTheAgentAndTheVersion) {
    open();
    const auto sent = server.requests(kRoomPath);
    ASSERT_EQ(sent.size(), 1u);
    const auto query = queryOf(sent[0]);
    EXPECT_EQ(query.at("hid"), "1001");
    EXPECT_EQ(query.at("tm1"), "2013-05-01");
    EXPECT_EQ(query.at("tm2"), "2013-05-03");
    EXPECT_EQ(query.at("orderfrom"), "182");
    EXPECT_EQ(query.at("ver"), "20");
    EXPECT_TRUE(screenShows(HotelDetailViewController::kTitle));
    EXPECT_EQ(detail->dateButton().title(), "住2晚");
    EXPECT_EQ(detail->dateButton().value(), "2013-05-01 2013-05-03");
    EXPECT_EQ(detail->nameLabel().text(), "曦湾度假(北京松涛店)");
    EXPECT_EQ(detail->commentLabel().text(), "12个点评");
    EXPECT_EQ(detail->statusView().style(), 1);
    EXPECT_FALSE(loadingAnimation::isLoadingAnimationShown());
}

// The list shows a price per night, rounded up: 301 for two nights is 150.5 and shows as 151,
// while 600 and 420 divide evenly into 300 and 210.
TEST_F(HotelDetailTest, PlanRowsShowPriceMarkBonusAndAvailability) {
    server.replaceReply(kRoomPath, twoRoomsThreePlans());
    open();
    ASSERT_EQ(detail->tableView()->numberOfRowsInSection(1), 5) << "three plans and two fillers";
    // One expected row: size is the area and plan name in one label, left is the number of rooms
    // left, and badge says whether the bonus view is visible at all.
    struct Row {
        int row;
        std::string name, size, left, price, mark;
        bool badge;
        std::string badgeText;
        bool bookable;
    };
    // A room's name and count repeat for its plans, so rows 0 and 1 both read 标准间 and 3. Row 2's
    // room sends an empty area, which leaves the plan name alone without "平米". A bonus of "0"
    // hides the badge, as in row 1.
    const std::vector<Row> rows = {
        {0, "标准间", "22平米 含早价", "3", "151", "￥", true, "¥15", true},
        {1, "标准间", "22平米 港币价", "3", "300", "HKD", false, "", true},
        {2, "大床房", "标准价", "0", "210", "￥", true, "¥10", false},
    };
    for (const Row& expected : rows) {
        SCOPED_TRACE(expected.row);
        auto cell = planCell(*detail, expected.row);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->nameLabel().text(), expected.name);
        EXPECT_EQ(cell->sizeLabel().text(), expected.size);
        EXPECT_EQ(cell->surplusLabel().text(), expected.left);
        EXPECT_EQ(cell->priceLabel().text(), expected.price);
        EXPECT_EQ(cell->priceLabel().mark(), expected.mark);
        EXPECT_EQ(!cell->backView().isHidden(), expected.badge);
        // The badge text is compared only when the badge is visible; a hidden badge may hold
        // anything.
        if (expected.badge) {
            EXPECT_EQ(cell->backView().text(), expected.badgeText);
        }
        EXPECT_EQ(cell->orderButton().isUserInteractionEnabled(), expected.bookable);
        // Alpha 1 even for the full plan: its button stays visible but takes no touches. Filler
        // rows differ, since their button is transparent.
        EXPECT_EQ(cell->orderButton().alpha(), 1);
    }
    // With three plans the short screen still has five rows, so rows 3 and 4 are fillers. Their
    // controls are faded out rather than removed, and the name is emptied so that a reused cell
    // shows no old text.
    for (int filler : {3, 4}) {
        auto cell = planCell(*detail, filler);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->orderButton().alpha(), 0);
        EXPECT_EQ(cell->priceLabel().alpha(), 0);
        EXPECT_EQ(cell->nameLabel().text(), "");
    }

    // The full plan's book button does not react.
    EXPECT_FALSE(ui::test::tap(planCell(*detail, 2)->orderButton()));
    EXPECT_EQ(stack->topViewController(), detail);
}

// The same 301 yuan plan gives 151 in the list and 150 here, because the overlay drops the
// fraction of 150.5 where the list rounds it up. Keep the two roundings apart when changing
// either.
TEST_F(HotelDetailTest, ThePlanOverlayRoundsDownAndShowsTheRoomFacts) {
    server.replaceReply(kRoomPath, twoRoomsThreePlans());
    open();
    ASSERT_TRUE(ui::test::tapRow(*detail->tableView(), {1, 0}));
    auto panel = detail->roomDetailViewController();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(detail->maskView()->alpha(), 1);
    // The open panel is 416 high and stands on the bottom edge of the 480 high screen, so its top
    // is at 64. Closed, it sits at 480, just below the edge.
    EXPECT_EQ(panel->frame().y(), 480 - 416);
    EXPECT_EQ(panel->nameLabel().text(), "标准间");
    EXPECT_EQ(panel->priceView().text(), "150") << "the list shows 151";
    EXPECT_EQ(panel->priceView().mark(), "￥");
    EXPECT_EQ(panel->floorView().valueLabel().text(), "--") << "&nbsp; is no floor";
    EXPECT_EQ(panel->areaView().valueLabel().text(), "22㎡");
    EXPECT_EQ(panel->breakfastView().valueLabel().text(), "含早价");
    EXPECT_EQ(panel->bedView().valueLabel().text(), "双床");
    EXPECT_EQ(panel->backLabel().text(), "返¥15");
    // The first room has an empty photo list, so the panel falls back to its default picture.
    ASSERT_NE(panel->imageView().image(), nullptr);
    EXPECT_EQ(panel->imageView().image()->name(), RoomDetailViewController::kDefaultPhoto);
    EXPECT_EQ(panel->rightBottomView().currentTitle(), "预订");

    // A swipe down closes it as the close button does; the next plan (no
    // bonus) clears the bonus text.
    ASSERT_TRUE(ui::test::swipeAt(panel->convertPointToView({160, 200}, nullptr), ui::swipeDirection::kDown));
    // The frame and the mask read their end values at once; the advance below lets the closing
    // animation pass before the next row is tapped.
    EXPECT_EQ(detail->maskView()->alpha(), 0);
    EXPECT_EQ(panel->frame().y(), 480);
    ui::test::advance(1);
    ASSERT_TRUE(ui::test::tapRow(*detail->tableView(), {1, 1}));
    // The panel is reused for later plans, so whatever one plan sets must be reset by the next.
    // The bonus text shows it: 返¥15 has to become empty for a plan whose bonus is "0".
    EXPECT_EQ(detail->roomDetailViewController(), panel) << "made once and kept";
    EXPECT_EQ(panel->backLabel().text(), "");
    EXPECT_EQ(panel->priceView().mark(), "HKD");
    detail->closeMaskView();
    ui::test::advance(1);

    // The full plan's overlay cannot book.
    ASSERT_TRUE(ui::test::tapRow(*detail->tableView(), {1, 2}));
    EXPECT_EQ(panel->rightBottomView().currentTitle(), "满房");
    EXPECT_FALSE(panel->rightBottomView().isUserInteractionEnabled());
    // The second room is the reverse of the first: a usable floor "8" becomes 8层, and an empty
    // area becomes "--".
    EXPECT_EQ(panel->floorView().valueLabel().text(), "8层");
    EXPECT_EQ(panel->areaView().valueLabel().text(), "--");
}

// The row count and heights depend on the screen size and not on the number of plans: three plans
// and none give the same list. One row near the end is shorter than the others, row 3 of five on
// the short screen and row 4 of six on the tall one.
TEST_F(HotelDetailTest, RowHeightsEndTheListAtTheBottomBar) {
    struct Case {
        const char* what;
        bool tall;
        const char* reply;
        std::map<int, double> heights; // row -> height; other rows 85
    };
    const std::vector<Case> cases = {
        {"320 x 480, three plans", false, twoRoomsThreePlans(), {{3, 64}}},
        {"320 x 480, no plans", false, roomsWithoutPlans(), {{3, 64}}},
        {"640 x 1136, three plans", true, twoRoomsThreePlans(), {{4, 67}}},
        {"640 x 1136, no plans", true, roomsWithoutPlans(), {{4, 67}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The screen size must be chosen before open(), which builds the window from the main
        // screen's bounds.
        if (c.tall)
            ui::test::useTallScreen();
        else
            ui::test::useShortScreen();
        server.replaceReply(kRoomPath, c.reply);
        open();
        const int rows = detail->tableView()->numberOfRowsInSection(1);
        EXPECT_EQ(rows, c.tall ? 6 : 5);
        EXPECT_EQ(detail->tableView()->rectForRowAtIndexPath({0, 0}).height(), 207);
        for (int row = 0; row < rows; ++row) {
            // The count() check comes first because at() throws for a row that has no special
            // height.
            const double expected = c.heights.count(row) ? c.heights.at(row) : 85.0;
            EXPECT_EQ(detail->tableView()->rectForRowAtIndexPath({1, row}).height(), expected) << row;
        }
        server.clearScripts();
        // The screen, its stack and the window go before the next case, so that the next open()
        // starts with nothing left of the other size.
        detail.reset();
        stack.reset();
        window.reset();
        settleApp();
    }
}

// Plans of a room that are not dictionaries are no plans: no row, nothing to
// book; a dictionary after them keeps its place in its room for the form.
TEST_F(HotelDetailTest, RatePlansThatAreNotDictionariesAreLeftOut) {
    // Signed in, the book button leads straight to the order form; signed out it would lead to the
    // login, and the values checked below would belong to another screen.
    MyLirvoObject::sharedMyLirvoObject()->setLoginBool(true);
    server.replaceReply(kRoomPath, R"({"isok":1,"msg":"","result":{"rooms":[
      {"rid":"9001","title":"标准间","area":"22","floor":"5","AvailableAmount":"3","img":[],
       "plans":[7,"str",null,[1],
                {"planid":"90011","planname":"含早价","totalprice":"301","priceCode":"RMB","iscard":"0",
                 "cardrule":{"romms":"0"},"carddesc":"","jiangjin":"15","date":[],"description":{},
                 "menshi":"500","status":"0","Garantee_Details":[]}]}]}})");
    open();
    ASSERT_EQ(detail->roomplansArray().size(), 1u);
    // The four entries 7, "str", null and [1] take places 0 to 3, so the real plan is at 4. The
    // index counts places in the room's plans as sent, while the list row counts the kept plans,
    // here 0.
    EXPECT_EQ(detail->roomplansArray()[0].plantindex, 4);
    auto cell = planCell(*detail, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->priceLabel().text(), "151");
    EXPECT_EQ(planCell(*detail, 1)->orderButton().alpha(), 0) << "the rest are filler rows";
    ASSERT_TRUE(ui::test::tap(planCell(*detail, 0)->orderButton()));
    settleApp();
    auto form = topPlaceholder();
    ASSERT_NE(form, nullptr);
    // The form receives the place in the room, 4, and not the row, 0. Passing the row would point
    // the form at the number 7. The price handed over is the total as sent, not the 151 of the
    // list.
    EXPECT_EQ(form->values().value("indexPlan"), Value(4));
    EXPECT_EQ(form->values().value("hotelPrice"), Value("301"));
}

// A plan that names no plan id (none, empty, blanks) is no plan a booking
// could name: no row, and the booking of the plan after it still names its own
// place in the room, so the form sends that plan's id and never "pid=".
TEST_F(HotelDetailTest, RatePlansWithoutTheirIdAreLeftOut) {
    MyLirvoObject::sharedMyLirvoObject()->setLoginBool(true);
    // Builds one plan as JSON. A null id leaves the whole "planid" key out, which is a different
    // case from sending it empty.
    auto plan = [](const char* id, const char* name) {
        std::string idPart = id == nullptr ? "" : std::string(R"("planid":")") + id + "\",";
        return "{" + idPart + R"("planname":")" + name +
               R"(","totalprice":"301","priceCode":"RMB","iscard":"0","cardrule":{"romms":"0"},"carddesc":"",)"
               R"("jiangjin":"15","date":[],"description":{},"menshi":"500","status":"0","Garantee_Details":[]})";
    };
    // The three plans without a usable id have names that contain 编号, and the good plan's name
    // does not, so one text search further down can show that none of them reached the screen.
    server.replaceReply(kRoomPath,
                        std::string(R"({"isok":1,"msg":"","result":{"rooms":[)") +
                            R"({"rid":"9001","title":"标准间","area":"22","AvailableAmount":"3","plans":[)" +
                            plan(nullptr, "无编号") + "," + plan("", "空编号") + "," +
                            plan("  ", "空白编号") + "," + plan("90011", "含早价") + "]}]}}");
    open();
    ASSERT_EQ(detail->roomplansArray().size(), 1u);
    EXPECT_EQ(detail->roomplansArray()[0].planid, Value("90011"));
    // Three dropped plans come before it, so the kept plan has index 3 in its room although it is
    // the first row.
    EXPECT_EQ(detail->roomplansArray()[0].plantindex, 3);
    EXPECT_FALSE(screenShows("编号"));
    ASSERT_TRUE(ui::test::tap(planCell(*detail, 0)->orderButton()));
    settleApp();
    auto form = topPlaceholder();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->values().value("indexPlan"), Value(3));
}

// A plan whose price is not a number cannot be booked: not from its row,
// not from the room overlay; one whose price reads as a number can.
TEST_F(HotelDetailTest, APlanWhosePriceIsNotANumberCannotBeBooked) {
    // The price is raw JSON, quotes included, so that strings, bare numbers, null and an array can
    // all be put in the same spot of the reply.
    struct Case {
        const char* price; // as it stands in the reply
        bool bookable;
    };
    // The limit is the largest signed 64-bit integer divided by 6 × 28 = 168. 54901024028897475 ×
    // 168 = 9223372036854775800, which is 7 below the maximum; one yuan more adds 168 and would
    // overflow. The two last cases stand on either side of that edge.
    const std::vector<Case> cases = {
        {R"("abc")", false},
        {R"("")", false},
        {"null", false},
        {R"("12abc")", false},
        {R"("-5")", false},
        {"[1]", false},
        {R"("301")", true},
        {"301", true},
        {"301.5", true},
        {R"("301.50")", true},
        // Past what six rooms for 28 nights could cost in the form's integer.
        {R"("99999999999999999999")", false},
        {"99999999999999999999", false},
        {R"("54901024028897476")", false},
        {R"("54901024028897475")", true},
    };
    MyLirvoObject::sharedMyLirvoObject()->setLoginBool(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        server.replaceReply(kRoomPath, std::string(R"({"isok":1,"msg":"","result":{"rooms":[
          {"rid":"9001","title":"标准间","area":"22","floor":"5","AvailableAmount":"3","img":[],
           "plans":[{"planid":"90011","planname":"含早价","totalprice":)") +
                                           c.price + R"(,"priceCode":"RMB","iscard":"0",
                     "cardrule":{"romms":"0"},"carddesc":"","jiangjin":"15","date":[],"description":{},
                     "menshi":"500","status":"0","Garantee_Details":[]}]}]}})");
        open();
        // Unlike a plan without an id, a plan with a bad price stays in the list as a row. It
        // merely loses its price and its booking.
        ASSERT_EQ(detail->roomplansArray().size(), 1u);
        auto cell = planCell(*detail, 0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->orderButton().isUserInteractionEnabled(), c.bookable);
        EXPECT_EQ(cell->priceLabel().alpha(), c.bookable ? 1 : 0) << "no price shown that is none";
        // tap() reports whether the button reacted, so the same flag covers the tap and, after
        // settling, whether a form was pushed.
        EXPECT_EQ(ui::test::tap(cell->orderButton()), c.bookable);
        settleApp();
        EXPECT_EQ(topPlaceholder() != nullptr, c.bookable) << "the booking form";
        if (!c.bookable) {
            // The overlay offers no booking either.
            ASSERT_TRUE(ui::test::tapRow(*detail->tableView(), {1, 0}));
            auto& book = detail->roomDetailViewController()->rightBottomView();
            EXPECT_FALSE(book.isUserInteractionEnabled());
            EXPECT_EQ(book.titleForState(ui::controlState::kNormal).value_or(""), "满房");
            EXPECT_FALSE(ui::test::tap(book));
            // Calls the screen with its overlay directly, since the disabled button cannot do it.
            // The screen must refuse such a plan by itself and push nothing.
            detail->viewController(*detail->roomDetailViewController());
            settleApp();
            EXPECT_EQ(stack->topViewController(), detail) << "nothing to book";
        }
        // Clears the script, the screen and the alerts, so that the next price is read from a
        // fresh reply by a fresh screen.
        server.clearScript(kRoomPath);
        detail.reset();
        stack.reset();
        window.reset();
        settleApp();
        ui::Popup::resetForTesting();
    }
}

// A count that is negative or no number shows as nothing: no "-24个点评",
// no rooms left of "-1" or "abc"; counts as sent show as they are.
TEST_F(HotelDetailTest, CountsThatAreNoCountsShowAsNothing) {
    // Both counts are tested in one pass, but they come from different places: the comment count
    // from the hotel object given to open(), the rooms left from the reply.
    struct Case {
        const char* comments;  // the hotel's comment count
        const char* roomsLeft; // as it stands in the reply
        const char* commentText;
        const char* roomsLeftText;
    };
    // Zero is a valid count and shows as "0"; only negative, empty and non-numeric values are
    // blanked. The rooms left are tried both as the string "-1" and as the bare number -1.
    const std::vector<Case> cases = {
        {"-24", R"("-1")", "", ""},        {"abc", R"("abc")", "", ""},     {"", "-1", "", ""},
        {"24", R"("3")", "24个点评", "3"}, {"7", R"("0")", "7个点评", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comments);
        server.replaceReply(kRoomPath, std::string(R"({"isok":1,"msg":"","result":{"rooms":[
          {"rid":"9001","title":"标准间","area":"22","floor":"5","AvailableAmount":)") +
                                           c.roomsLeft + R"(,"img":[],
           "plans":[{"planid":"90011","planname":"含早价","totalprice":"602","priceCode":"RMB","iscard":"0",
                     "cardrule":{"romms":"0"},"carddesc":"","jiangjin":"15","date":[],"description":{},
                     "menshi":"500","status":"0","Garantee_Details":[]}]}]}})");
        auto hotel = sampleHotel();
        hotel->hotelcommentTotle = core::Value(c.comments);
        open(hotel);
        EXPECT_EQ(detail->commentLabel().text(), c.commentText);
        auto cell = planCell(*detail, 0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->surplusLabel().text(), c.roomsLeftText);
        // A bad count must not touch the rest of the row: 602 for two nights is still 301.
        EXPECT_EQ(cell->priceLabel().text(), "301");
        server.clearScript(kRoomPath);
        detail.reset();
        stack.reset();
        window.reset();
        settleApp();
    }
}

// One room of the reply has an empty plan list and the other has no "plans" key; both count as
// having no plan. The message with the dates stands in row 0 only, and the other four rows are
// blank.
TEST_F(HotelDetailTest, RoomsWithoutPlansShowTheMessageAndNoRowOpens) {
    server.replaceReply(kRoomPath, roomsWithoutPlans());
    open();
    ASSERT_EQ(detail->tableView()->numberOfRowsInSection(1), 5);
    auto first = planCell(*detail, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->messageLabel().text(), "抱歉 2013-05-01到2013-05-03,没有可预订的房型");
    // The message row has its own reuse identifier, so its cells are not mixed with those of plan
    // rows.
    EXPECT_EQ(first->reuseIdentifier(), "HotelDetailMessageCell");
    EXPECT_EQ(planCell(*detail, 1)->messageLabel().text(), "");
    // The results of the taps are not checked; what counts is that no row makes the overlay or its
    // mask, which are created on first use and so are still null.
    for (int row = 0; row < 5; ++row)
        ui::test::tapRow(*detail->tableView(), {1, row});
    EXPECT_EQ(detail->roomDetailViewController(), nullptr);
    EXPECT_EQ(detail->maskView(), nullptr);
}

// With no decoration text in front of them, the stars start at x 10 and the badges follow at 51.
// Wifi and car park together give style 3, where wifi alone gave 1. A comment count with no value
// at all gives an empty label, as an unusable one does.
TEST_F(HotelDetailTest, AHotelWithoutDecorationTextMovesTheStarsAndBadgesLeft) {
    auto hotel = sampleHotel();
    hotel->hotelZx = Value("");
    hotel->hotelWifi = Value("1");
    hotel->hotelCarpark = Value("1");
    hotel->hotelcommentTotle = Value();
    open(hotel);
    EXPECT_EQ(detail->starLabel().frame().x(), 10);
    EXPECT_EQ(detail->statusView().frame().x(), 51);
    EXPECT_EQ(detail->statusView().style(), 3);
    EXPECT_EQ(detail->commentLabel().text(), "");
}

// ---- favourites ----

std::string storedFavourites() {
    // Reads the database file with the sqlite3 command line tool, which must be installed, so the
    // check does not go through the storage code under test. A failed command returns "unreadable"
    // and not "", because an empty string here means that nothing is stored.
    int status = -1;
    std::string out = support::runCommand("sqlite3 '" + DataFactory::databasePath() +
                                              "' 'select hotelId from HotelDetail order by rowid'",
                                          &status);
    return status == 0 ? out : "unreadable";
}

TEST_F(HotelDetailTest, TheFavouriteButtonStoresAndRemovesTheHotel) {
    open();
    ui::Button& collect = detail->bottomView().collectButton();
    EXPECT_FALSE(collect.isSelected());
    ASSERT_TRUE(ui::test::tap(collect));
    EXPECT_TRUE(collect.isSelected());
    EXPECT_EQ(collect.currentTitle(), DetailBottomView::kCollectedTitle);
    EXPECT_EQ(storedFavourites(), "1001\n");
    EXPECT_TRUE(ui::test::alerts().empty()) << "no message";

    // Shown again, the screen finds it stored.
    auto again = HotelDetailViewController::create();
    // A second hotel object with the same id: the button can be selected only because the id was
    // found in the store, not because the object was remembered.
    again->setHotelItem(sampleHotel());
    again->setStartTime("2013-05-01");
    again->setEndTime("2013-05-03");
    stack->pushViewController(again);
    settleApp();
    EXPECT_TRUE(again->bottomView().collectButton().isSelected());
    ASSERT_TRUE(ui::test::tap(again->bottomView().collectButton()));
    EXPECT_FALSE(again->bottomView().collectButton().isSelected());
    EXPECT_EQ(storedFavourites(), "");
}

// Fills the store with ids 2000 to 2019, which is exactly the limit of twenty. The limit applies
// to adding: tapping a hotel that is already stored removes it without a message.
TEST_F(HotelDetailTest, TwentyFavouritesRefuseANewOneButLetAStoredOneGo) {
    auto factory = DataFactory::shardDataFactory();
    for (int i = 0; i < 20; ++i) {
        HotelDetailModel model;
        model.hotelId = std::to_string(2000 + i);
        model.hotelName = "酒店" + std::to_string(i);
        factory->insertToDB(model, DataFactory::kHotelDetail);
    }
    open();
    ASSERT_TRUE(ui::test::tap(detail->bottomView().collectButton()));
    ASSERT_EQ(ui::test::alerts().size(), 1u);
    EXPECT_EQ(ui::test::alerts()[0].message, HotelDetailViewController::kLimitMessage);
    EXPECT_FALSE(detail->bottomView().collectButton().isSelected());
    EXPECT_EQ(storedFavourites().find("1001"), std::string::npos);
    ASSERT_TRUE(ui::test::pressAlertButton("OK"));
    settleApp();

    // A stored favourite among the twenty is removed.
    auto stored = sampleHotel("2005");
    // The test's own reference goes together with the one on the stack, so the first screen is
    // released before another is opened.
    detail.reset();
    stack->popViewControllerAnimated(false);
    settleApp();
    // The stand-in knows no such hotel: its rooms are an empty answer here.
    server.replaceReply(kRoomPath, R"({"isok":1,"msg":"","result":{"rooms":[]}})", 1);
    open(stored);
    EXPECT_TRUE(detail->bottomView().collectButton().isSelected());
    ASSERT_TRUE(ui::test::tap(detail->bottomView().collectButton()));
    EXPECT_TRUE(ui::test::alerts().empty());
    EXPECT_EQ(storedFavourites().find("2005"), std::string::npos);
}

// ---- failures ----

TEST_F(HotelDetailTest, ATimedOutReplyOffersAReloadOfTheDatesNowShown) {
    // The replies are held before open(), and open() is told not to settle, because the first
    // request cannot finish while its reply is held.
    server.holdReplies(kRoomPath);
    open(sampleHotel(), "2013-05-01", "2013-05-03", false);
    ASSERT_TRUE(server.waitForRequests(kRoomPath, 1, 5));
    ui::test::settle();
    EXPECT_TRUE(loadingAnimation::isLoadingAnimationShown());
    EXPECT_EQ(detail->tableView()->numberOfRowsInSection(1), 0) << "no rows before the reply";
    // One second past the limit makes the request time out. The reply is released after that, so
    // it arrives for a request that has already failed.
    ui::test::advance(ServiceBase::kGetTimeOutSeconds + 1);
    settleApp();
    EXPECT_FALSE(loadingAnimation::isLoadingAnimationShown());
    ASSERT_EQ(ui::test::alerts().size(), 1u);
    EXPECT_EQ(ui::test::alerts()[0].message, HotelDetailViewController::kReloadMessage);
    EXPECT_EQ(ui::test::alerts()[0].tag, HotelDetailViewController::kReloadAlertTag);
    server.releaseReplies(kRoomPath);
    settleApp();

    // The dates change while the reload alert is still open. The alert must not keep the dates it
    // was raised for: its button has to ask for 10 to 13 May, three nights, and not for 1 to 3
    // May.
    core::dates::Components checkin;
    checkin.year = 2013, checkin.month = 5, checkin.day = 10;
    core::dates::Components checkout = checkin;
    checkout.day = 13;
    detail->controller(*detail, checkin, checkout);
    settleApp();
    EXPECT_EQ(detail->dateButton().title(), "住3晚");
    ASSERT_TRUE(ui::test::pressAlertButton(HotelDetailViewController::kReloadButtonTitle));
    settleApp();
    const auto sent = server.requests(kRoomPath);
    ASSERT_EQ(sent.size(), 3u) << "the first, the date change and the reload";
    const auto last = queryOf(sent.back());
    EXPECT_EQ(last.at("tm1"), "2013-05-10");
    EXPECT_EQ(last.at("tm2"), "2013-05-13");
}

TEST_F(HotelDetailTest, AFailedDateChangeLeavesNoPlanOfTheOldDatesToBook) {
    server.replaceReply(kRoomPath, twoRoomsThreePlans());
    open();
    ASSERT_EQ(detail->roomplansArray().size(), 3u);
    server.holdReplies(kRoomPath);
    core::dates::Components checkin;
    checkin.year = 2013, checkin.month = 5, checkin.day = 10;
    core::dates::Components checkout = checkin;
    checkout.day = 15;
    detail->controller(*detail, checkin, checkout);
    // The plans are emptied as part of the date change itself. If they stayed until the reply, a
    // tap in between could book an old price under the new dates.
    EXPECT_TRUE(detail->roomplansArray().empty()) << "emptied with the dates, before any reply";
    // Waits for the second request on this path; the first was the one open() sent.
    ASSERT_TRUE(waitPastTheBusyHold(kRoomPath, 2));
    ui::test::settle();
    ui::test::advance(ServiceBase::kGetTimeOutSeconds + 1);
    // The request times out first; its reply, let go only then, comes too late to count.
    settleApp();
    server.releaseReplies(kRoomPath);
    settleApp();
    ASSERT_EQ(ui::test::alerts().size(), 1u);
    EXPECT_EQ(ui::test::alerts()[0].message, HotelDetailViewController::kReloadMessage);
    EXPECT_EQ(detail->dateButton().title(), "住5晚");
    EXPECT_TRUE(detail->roomplansArray().empty());
    EXPECT_EQ(detail->tableView()->numberOfRowsInSection(1), 0) << "no plan of the old dates is shown";
    // There is no row left to tap, so the handler is called directly with index 0. On the empty
    // list it has to do nothing rather than read a plan that is gone.
    detail->orderbuttonClicked(0);
    settleApp();
    EXPECT_EQ(stack->topViewController(), detail) << "nothing to book";

    ASSERT_TRUE(ui::test::pressAlertButton(HotelDetailViewController::kReloadButtonTitle));
    ASSERT_TRUE(waitPastTheBusyHold(kRoomPath, 3));
    settleApp();
    const auto sent = server.requests(kRoomPath);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(queryOf(sent.back()).at("tm2"), "2013-05-15");
    ASSERT_EQ(detail->roomplansArray().size(), 3u) << "the reply for the new dates fills the list";
    // The same 301 yuan now covers five nights: 60.2, rounded up to 61. This also shows that the
    // price is worked out with the new dates.
    EXPECT_EQ(planCell(*detail, 0)->priceLabel().text(), "61");
}

// The connection breaks at once instead of timing out, and the message points to the booking
// hotline by phone.
TEST_F(HotelDetailTest, ADroppedConnectionNamesTheHotline) {
    server.dropConnection(kRoomPath);
    open();
    ASSERT_EQ(ui::test::alerts().size(), 1u) << "the screen's own alert only";
    EXPECT_NE(ui::test::alerts()[0].message.find(Constants::bookingHotline()), std::string::npos);
    EXPECT_FALSE(loadingAnimation::isLoadingAnimationShown());
}

// A room read that fails is a failure, never "no rooms": the service's reason
// with 确定 alone, else the reload alert whose 重新加载 asks for the rooms of
// the dates shown again. Only a readable answer without rooms says so.
TEST_F(HotelDetailTest, AFailedRoomReadIsToldAndOnlyAReadableEmptyAnswerSaysNoRooms) {
    const std::string noRooms = "抱歉 2013-05-01到2013-05-03,没有可预订的房型";
    // Three outcomes are told apart: a refusal with the service's own reason, a reply status of 0,
    // and other faults. The first two are closed with 确定, and the last offers the reload.
    for (const ReadFault& fault : readFaults()) {
        SCOPED_TRACE(fault.what);
        closeScreen();
        // The server's request log runs on through the loop, so the counts are compared with the
        // number before this case: one more for open(), two more after a reload.
        const std::size_t before = server.requests(kRoomPath).size();
        scriptFault(server, kRoomPath, fault);
        open();
        // The fault is removed before a button is pressed, so that a reload gets the server's
        // normal answer with plans.
        server.clearScript(kRoomPath);
        EXPECT_FALSE(loadingAnimation::isLoadingAnimationShown());
        EXPECT_TRUE(detail->roomplansArray().empty());
        EXPECT_FALSE(screenShows(noRooms)) << "a failure is not \"no rooms\"";
        ASSERT_TRUE(expectToldOnce(fault, HotelDetailViewController::kReloadMessage));
        if (fault.toldByReason) {
            ASSERT_TRUE(ui::test::pressAlertButton("确定"));
            settleApp();
            EXPECT_EQ(server.requests(kRoomPath).size(), before + 1) << "a refusal is not asked again";
        } else if (fault.reply.status == 0) {
            ASSERT_TRUE(ui::test::pressAlertButton("确定"));
        } else {
            ASSERT_TRUE(ui::test::pressAlertButton(HotelDetailViewController::kReloadButtonTitle));
            settleApp();
            EXPECT_EQ(server.requests(kRoomPath).size(), before + 2);
            EXPECT_FALSE(detail->roomplansArray().empty()) << "the reload brings the stand-in's plans";
        }
    }
    closeScreen();
    // The counterpart to the faults: a well-formed answer with an empty room list raises no alert
    // and shows the message in the first row.
    server.replaceReply(kRoomPath, R"({"isok":1,"msg":"","result":{"rooms":[]}})");
    open();
    EXPECT_TRUE(ui::test::alerts().empty());
    EXPECT_EQ(planCell(*detail, 0)->messageLabel().text(), noRooms);
}

// ---- booking ----

TEST_F(HotelDetailTest, BookingSignedOutGoesToTheLoginWithTheNineValues) {
    // The login gets the booking's nine values plus goIntoInt, so that the booking is not lost on
    // the way. hotelPrice is the total 301 as sent, and indexPlan is the plan's place in its room.
    // The stack's counter goes from 0 to 1.
    server.replaceReply(kRoomPath, twoRoomsThreePlans());
    open();
    ASSERT_TRUE(ui::test::tap(planCell(*detail, 0)->orderButton()));
    settleApp();
    auto login = topPlaceholder();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->className(), "LoginViewController");
    EXPECT_EQ(login->values().description(),
              "goIntoInt = 1, roomItem = <RoomItem 9001 标准间>, indexPlan = 0, startTime = \"2013-05-01\", "
              "endTime = \"2013-05-03\", hotelName = \"曦湾度假(北京松涛店)\", hotelAddress = "
              "\"北京市青萝区望舒路169号\", days = 2, hotelId = \"1001\", hotelPrice = \"301\"");
    EXPECT_EQ(stack->getIndexCount(), 1);
}

// The user backs out of the login the book button opened: the booking never
// began, so the counter is as before and a later signed-in booking leaves
// past nothing but its own form.
TEST_F(HotelDetailTest, LeavingTheBookingsLoginPutsTheCounterBack) {
    server.replaceReply(kRoomPath, twoRoomsThreePlans());
    open();
    ASSERT_TRUE(ui::test::tap(planCell(*detail, 0)->orderButton()));
    settleApp();
    ASSERT_EQ(topPlaceholder()->className(), "LoginViewController");
    // Confirms that the counter did go up; otherwise the final check for 0 would pass without
    // anything having been put back.
    ASSERT_EQ(stack->getIndexCount(), 1);
    stack->popViewController();
    settleApp();
    ui::test::advance(1);
    settleApp();
    EXPECT_EQ(stack->topViewController(), detail);
    EXPECT_EQ(stack->getIndexCount(), 0);
}

TEST_F(HotelDetailTest, BookingSignedInGoesToTheFormFromTheOverlay) {
    // Signed in, so the overlay's button goes to the form and the counter stays at 0. The form
    // takes the room under the key "roomTtem", while the login takes it under "roomItem"; the two
    // spellings are part of what is handed over and must be kept.
    MyLirvoObject::sharedMyLirvoObject()->setLoginBool(true);
    server.replaceReply(kRoomPath, twoRoomsThreePlans());
    open();
    ASSERT_TRUE(ui::test::tapRow(*detail->tableView(), {1, 1}));
    ASSERT_TRUE(ui::test::tap(detail->roomDetailViewController()->rightBottomView()));
    settleApp();
    auto form = topPlaceholder();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->className(), "OrderFormViewController");
    EXPECT_EQ(form->values().description(),
              "roomTtem = <RoomItem 9001 标准间>, indexPlan = 1, startTime = \"2013-05-01\", "
              "endTime = \"2013-05-03\", hotelName = \"曦湾度假(北京松涛店)\", hotelAddress = "
              "\"北京市青萝区望舒路169号\", days = 2, hotelId = \"1001\", hotelPrice = \"600\"");
    EXPECT_EQ(stack->getIndexCount(), 0);
}

// Equal dates make zero nights, which cannot be divided by. The list and the overlay then both
// show the total of 301, so their different roundings do not matter here.
TEST_F(HotelDetailTest, TheSameDayTwiceShowsTheWholePrice) {
    server.replaceReply(kRoomPath, twoRoomsThreePlans());
    open(sampleHotel(), "2013-05-01", "2013-05-01");
    EXPECT_EQ(detail->dateButton().title(), "住0晚");
    EXPECT_EQ(planCell(*detail, 0)->priceLabel().text(), "301");
    ASSERT_TRUE(ui::test::tapRow(*detail->tableView(), {1, 0}));
    EXPECT_EQ(detail->roomDetailViewController()->priceView().text(), "301");
}

// ---- other screens ----

TEST_F(HotelDetailTest, HeaderButtonsAndTheDateBarOpenTheirScreens) {
    // Four of the screens are opened by calling the button handlers directly, and the calendar by
    // a real tap on the date button. The values are compared as whole descriptions, so an added,
    // missing or renamed value fails the test.
    open();
    struct Case {
        const char* what;
        std::function<void()> tap;
        std::string screen;
        std::string values;
    };
    const std::vector<Case> cases = {
        {"photo", [this] { detail->detailImageButtonClicked(); }, "ImageViewController",
         "hotelId = \"1001\""},
        {"comments", [this] { detail->commentButtonClicked(); }, "CommentListViewController",
         "hotelId = \"1001\", zongfen = \"4.5\""},
        {"introduction", [this] { detail->detailButtonClicked(); }, "HotelIntroduceViewController",
         "hotelId = \"1001\""},
        {"map", [this] { detail->areaButtonClicked(); }, "MapViewController",
         "hotelName = \"曦湾度假(北京松涛店)\", hotelAddress = \"北京市青萝区望舒路169号\", map_coor = "
         "{\n    latitude = 39.892782;\n    longitude = 116.437383;\n}"},
        {"calendar", [this] { ASSERT_TRUE(ui::test::tap(detail->dateButton())); }, "CalendarViewController",
         "defaultValue = \"2013-05-01 2013-05-03\", delegate = <delegate>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.tap();
        settleApp();
        auto top = topPlaceholder();
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->className(), c.screen);
        EXPECT_EQ(top->values().description(), c.values);
        // Pops back without animation so that the next case starts from the detail screen again.
        stack->popViewControllerAnimated(false);
        settleApp();
    }
}

TEST_F(HotelDetailTest, TheCalendarsDatesReloadThePlans) {
    open();
    ASSERT_TRUE(ui::test::tap(detail->dateButton()));
    settleApp();
    auto calendar = topPlaceholder();
    ASSERT_NE(calendar, nullptr);
    std::string note;
    // The placeholder plays the calendar: its "dates" action reports the two days to the delegate
    // that the detail screen handed over. The note carries the reason if the action fails.
    ASSERT_TRUE(calendar->runTestAction("dates", {"2013-05-04", "2013-05-05"}, &note)) << note;
    settleApp();
    ui::test::advance(1); // the calendar's slide out
    EXPECT_EQ(stack->topViewController(), detail);
    EXPECT_EQ(detail->dateButton().title(), "住1晚");
    EXPECT_EQ(detail->startTime(), "2013-05-04");
    // The last request is read because open() has already sent one for the original dates.
    const auto last = queryOf(server.requests(kRoomPath).back());
    EXPECT_EQ(last.at("tm1"), "2013-05-04");
    EXPECT_EQ(last.at("tm2"), "2013-05-05");
}

// Cancelling first shows that the sheet goes away and can be opened again. The number of opened
// links is noted before the second try, so that exactly one new tel: link is expected.
TEST_F(HotelDetailTest, ThePhoneSheetCallsTheHotline) {
    open();
    detail->navRightItemClicked();
    ASSERT_EQ(ui::test::alerts().size(), 1u);
    EXPECT_EQ(ui::test::alerts()[0].title, "电话预订");
    ASSERT_TRUE(ui::test::pressAlertButton("取消"));
    settleApp();
    EXPECT_TRUE(ui::test::alerts().empty());
    const std::size_t opened = ui::test::openedURLs().size();
    detail->navRightItemClicked();
    ASSERT_TRUE(ui::test::pressAlertButton(Constants::bookingHotline()));
    settleApp();
    ASSERT_EQ(ui::test::openedURLs().size(), opened + 1);
    EXPECT_EQ(ui::test::openedURLs().back().url, "tel:" + Constants::bookingHotline());
}

TEST_F(HotelDetailTest, SharingHandsThePanelTheHotel) {
    // The share panel belongs to the application, so the application is launched before the screen
    // asks for it.
    auto app = launch();
    open();
    detail->shareButtonClicked();
    auto panel = detail->shareView();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel, app->shareView());
    EXPECT_EQ(panel->title(), "我发现曦湾度假(北京松涛店)不错哦");
    EXPECT_EQ(panel->link(), Constants::mobileWebHost() + "/hotel-1001.html?agent=182");
    EXPECT_NE(panel->content().find(Constants::contactTelephone()), std::string::npos);
    EXPECT_NE(panel->content().find("北京市青萝区望舒路169号"), std::string::npos);
    // Compares the tail of the text with the link: the link has to close the message, not merely
    // appear in it.
    EXPECT_EQ(panel->content().substr(panel->content().size() - panel->link().size()), panel->link());
    ASSERT_NE(panel->image(), nullptr);
    EXPECT_EQ(panel->image()->size(), (ui::Size{160, 75}));
    // The panel is 226 high, so it opens at 254 and goes back to 480 when it is cancelled. The
    // mask follows it from 1 to 0.
    EXPECT_EQ(panel->frame().y(), 480 - 226);
    EXPECT_EQ(detail->maskView()->alpha(), 1);
    panel->cancelButtonClicked();
    EXPECT_EQ(detail->maskView()->alpha(), 0);
    EXPECT_EQ(panel->frame().y(), 480);
}

// ---- lifetime ----

// The detail goes while the messenger holds its answer: the panel (the
// application's, for the whole run) keeps neither the screen nor its
// mask's hold, shows the late answer, and tells the gone screen nothing.
TEST_F(HotelDetailTest, LeavingWhileAShareIsAnsweredLaterKeepsNothingAlive) {
    auto app = launch();
    open();
    detail->shareButtonClicked();
    ui::test::advance(1);
    std::shared_ptr<ShareView> panel = app->shareView();
    // The cast takes the delegate part of the screen, because the address of a base class can
    // differ from that of the whole object.
    ASSERT_EQ(panel->delegate().get(), static_cast<ShareViewDelegate*>(detail.get()));
    std::weak_ptr<HotelDetailViewController> gone = detail;
    // The test's own reference must go too, or the screen would outlive its removal from the stack
    // and the weak pointer would not expire.
    detail.reset();
    stack->popViewControllerAnimated(false);
    ui::test::settle();
    ui::test::advance(1);
    EXPECT_TRUE(gone.expired());
    EXPECT_FALSE(panel->delegate());
    EXPECT_FALSE(panel->rootViewController());

    // An answer that arrives after the screen has gone: the panel still shows its failure message,
    // because that needs no delegate.
    auto late = std::make_shared<SendMessageToFNResp>();
    late->errCode = -1;
    panel->onResp(late);
    ASSERT_EQ(ui::test::alerts().size(), 1u);
    EXPECT_EQ(ui::test::alerts()[0].message, ShareView::kFinchFailed);
    ASSERT_TRUE(ui::test::pressAlertButton("OK"));
    panel->cancelButtonClicked();                // nobody is told
    // With no root view controller left, there is nothing to present a composer from, so neither a
    // composer nor an alert may appear.
    panel->shareThroughChannel(ShareView::kSMS); // nobody to present from
    ui::test::settle();
    EXPECT_FALSE(ui::test::composer());
    EXPECT_TRUE(ui::test::alerts().empty());
}

// Two late events are tried after the screen has gone: first the held reply is released, then the
// clock passes the request's time limit. Neither may raise an alert or reach the released screen.
TEST_F(HotelDetailTest, LeavingWhileTheRoomReplyIsHeldCallsNothingBack) {
    server.holdReplies(kRoomPath);
    open(sampleHotel(), "2013-05-01", "2013-05-03", false);
    ASSERT_TRUE(server.waitForRequests(kRoomPath, 1, 5));
    std::weak_ptr<HotelDetailViewController> gone = detail;
    detail.reset();
    stack->popViewControllerAnimated(false);
    ui::test::settle();
    ui::test::advance(1);
    EXPECT_TRUE(gone.expired());
    server.releaseReplies(kRoomPath);
    settleApp();
    ui::test::advance(ServiceBase::kGetTimeOutSeconds + 1);
    settleApp();
    EXPECT_TRUE(ui::test::alerts().empty());
}

TEST_F(HotelDetailTest, LeavingDuringTheScoreCountUpStopsIt) {
    open(sampleHotel(), "2013-05-01", "2013-05-03", false);
    // A tenth of a second puts the test in the middle of the count-up; the check on isCounting()
    // makes sure of that before the screen is left.
    ui::test::advance(0.1);
    // Held weakly, so the test does not keep the ring alive by itself.
    std::weak_ptr<MyPercentView> ring =
        std::static_pointer_cast<MyPercentView>(detail->percentView().sharedView());
    EXPECT_TRUE(ring.lock()->isCounting());
    std::weak_ptr<HotelDetailViewController> gone = detail;
    detail.reset();
    stack->popViewControllerAnimated(false);
    settleApp();
    ui::test::advance(2);
    EXPECT_TRUE(gone.expired());
    // Either end is accepted: the ring is gone with its screen, or something still holds it but it
    // no longer counts.
    EXPECT_TRUE(ring.expired() || !ring.lock()->isCounting());
}

} // namespace
} // namespace lirvo::testing

namespace lirvo::testing {
namespace {

TEST_F(HotelDetailTest, TheScreenFactoryMakesTheScreenWithTheListsValues) {
    // Needs a factory in which the class is not yet registered, so registerScreen() must not have
    // taken effect before this point.
    EXPECT_FALSE(ScreenFactory::shared().isRegistered(HotelDetailViewController::kClassName));
    HotelDetailViewController::registerScreen();
    auto hotel = sampleHotel();
    auto made = ScreenFactory::shared().create(HotelDetailViewController::kClassName,
                                               ScreenValues()
                                                   .setObject("hotelItem", hotel, "<HotelItem 1001>")
                                                   .set("startTime", core::Value("2013-05-02"))
                                                   .set("endTime", core::Value("2013-05-04")));
    auto screen = std::dynamic_pointer_cast<HotelDetailViewController>(made);
    ASSERT_NE(screen, nullptr);
    // Compares the pointers: the screen has to receive the list's own hotel object and not a copy.
    // The text given with setObject() is merely how the object is described.
    EXPECT_EQ(screen->hotelItem(), hotel);
    EXPECT_EQ(screen->startTime(), "2013-05-02");
    EXPECT_EQ(screen->endTime(), "2013-05-04");
}

} // namespace
} // namespace lirvo::testing
