/*
 * Drives the signed-in user's hotels list against a test booking server and checks what the list
 * asks for, shows and passes on. Most tests go through openHotels, which walks from sign-in to the
 * list and leaves it in the fixture; they then scroll or tap the table, let the app settle and
 * read the server's record of requests. Faults and held replies are set only after the first page
 * has arrived, so that they strike the second. The row rules are checked apart from this, by
 * filling a bare cell directly.
 */
#include "src/user/UserCentreTestSupport.h"

#include "search/HotelListViewCell.h"
#include "search/MyLocationView.h"
#include "service/HotelItem.h"
#include "service/MyLirvoService.h"
#include "shell/MyBackView.h"
#include "shell/MyPriceView.h"
#include "shell/MyStatusView.h"

#include <functional>

namespace lirvo::testing {
namespace {

using core::Value;

constexpr const char* kPicturePath = "/interface/hotelpic.php";

class MyChangZhuHotelViewControllerTest : public UserCentreTest {
protected:
    void SetUp() override {
        UserCentreTest::SetUp();
        // With "yes" the list loads no pictures, so tests that are not about them get no picture
        // requests on the side. The picture test overwrites or removes this value for its own
        // cases.
        defaults().setString(HotelListViewCell::kLiuLiangBoolKey, "yes");
    }

    // Signed in, the user centre's hotels row: the list with its first page.
    void openHotels(const std::string& mobile = kFrequentGuest) {
        signIn(mobile);
        showCentre();
        tapRow(*centre->table_view(), 1);
        hotels = topAs<MyChangZhuHotelViewController>();
        ASSERT_NE(hotels, nullptr);
    }
    // Valid only after openHotels, which sets the controller dereferenced here.
    ui::TableView& table() { return *hotels->table_view(); }

    // The page number of each list request in order of arrival, counted since the server's record
    // was last cleared. The first entry comes from opening the list, before any scroll.
    std::vector<std::string> pagesAsked() const {
        std::vector<std::string> pages;
        for (const auto& request : server.requests(kHotelsPath))
            pages.push_back(queryOf(request)["page"]);
        return pages;
    }

    // A strong reference: a test that expects the screen to be released must reset it first.
    std::shared_ptr<MyChangZhuHotelViewController> hotels;
};

// The guest has twelve stays at ten a page, so page 1 gives 10 rows and page 2 the other 2. A
// short page does not end paging by itself; only the answer to page 3 does.
TEST_F(MyChangZhuHotelViewControllerTest, ScrollingAsksFurtherPagesUntilOneLiesPastTheLast) {
    openHotels();
    EXPECT_EQ(hotels->allArray().size(), 10u);
    scrollToEnd(table());
    settleApp();
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(hotels->allArray().size(), 12u);
    EXPECT_EQ(table().numberOfRowsInSection(0), 12);
    const auto sent = server.requests(kHotelsPath).back();
    // Compared as an ordered list, so a parameter that is added, dropped or moved fails the test.
    EXPECT_EQ(sent.paramNames(),
              (std::vector<std::string>{"userid", "agent_id", "page", "key", "os", "code", "pagesize"}));
    EXPECT_EQ(queryOf(sent)["pagesize"], "10");
    // Page 3 lies past the last: paging ends for the life of the screen.
    scrollToEnd(table());
    settleApp();
    scrollToEnd(table());
    settleApp();
    // Two scrolls but one new request: the first asks page 3, and the second must ask nothing.
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2", "3"}));
    // The flag reads true once paging has ended, not while more can be fetched.
    EXPECT_TRUE(hotels->getMoreBool());
    EXPECT_FALSE(hotels->footerShown());
}

// Page 2 that did not arrive (no JSON, a server error, a cut reply) is told, the first ten rows
// stay, and the next scroll past the end asks page 2 again, whose rows then follow.
TEST_F(MyChangZhuHotelViewControllerTest, AFailedSecondPageIsAskedAgainOnTheNextScroll) {
    // Each fault must hit one reply only, because the repeated request for page 2 has to succeed
    // within the same case.
    const struct {
        const char* what;
        std::function<void(booking::BookingServer&)> fault;
    } cases[] = {
        {"a reply that is no JSON",
         [](booking::BookingServer& s) { s.replaceReply(kHotelsPath, "<html>", 1); }},
        {"500 {}",
         [](booking::BookingServer& s) { s.failWith(kHotelsPath, 500, booking::FailBody::Json, false, 1); }},
        {"502 html",
         [](booking::BookingServer& s) { s.failWith(kHotelsPath, 502, booking::FailBody::Html, false, 1); }},
        {"the reply cut", [](booking::BookingServer& s) { s.cutReply(kHotelsPath, false, 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the pages of the previous case would stand in front of this one's "1", "2".
        server.clearRequests();
        openHotels();
        ASSERT_EQ(hotels->allArray().size(), 10u);
        // Set only now, with ten rows in place; any earlier and the fault would be spent on page
        // 1.
        c.fault(server);
        scrollToEnd(table());
        settleApp();
        EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2"}));
        // However many alerts the failure raised, all are closed before scrolling goes on. A press
        // that fails ends the test, so the loop cannot spin forever.
        while (!ui::test::alerts().empty())
            ASSERT_TRUE(ui::test::pressAlertButtonAtIndex(0));
        EXPECT_EQ(hotels->allArray().size(), 10u) << "the rows shown stay";
        // Back to the top first, so that the next scroll to the end is a fresh movement. The page
        // number must not have advanced on the failure: the third request is for "2", not "3".
        ASSERT_TRUE(ui::test::dragTo(table(), table().minimumContentOffset()));
        scrollToEnd(table());
        settleApp();
        EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2", "2"}));
        EXPECT_EQ(hotels->allArray().size(), 12u);
        // Each case opens its own centre and list, so popups and the old view are cleared away
        // before the next sign-in.
        ui::Popup::resetForTesting();
        stack->view()->removeFromSuperview();
        settleApp();
    }
}

// An empty list behaves differently from one that ran out: the empty answer does not end paging.
// Opening asks page 1, and the two scroll events ask 2 and 3.
TEST_F(MyChangZhuHotelViewControllerTest, WithNoStaysAtAllEveryScrollAsksTheNextPageAgain) {
    openHotels("10012345602");
    EXPECT_TRUE(hotels->allArray().empty());
    EXPECT_TRUE(hotels->background_null()->isEffectivelyVisible());
    for (int i = 0; i < 2; ++i) {
        // The scroll callback is called directly, with no drag on the empty table.
        hotels->scrollViewDidScroll(table());
        settleApp();
    }
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(MyChangZhuHotelViewControllerTest, ATapOpensTheHotelForTonightWithEntryMarkerOne) {
    openHotels();
    // Taken before the tap, as the record the detail screen's item is compared with field by
    // field.
    const Value first = hotels->allArray().at(0);
    tapRow(table(), 0);
    auto detail = topAs<PlaceholderScreen>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->className(), "HotelDetailViewController");
    EXPECT_EQ(detail->values().value("startTime"), Value("2013-05-01"));
    EXPECT_EQ(detail->values().value("endTime"), Value("2013-05-02"));
    const ScreenValues::Entry* entry = detail->values().find("hotelItem");
    ASSERT_NE(entry, nullptr);
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, so the
    // assertion below can report it. The type must match exactly: a shared pointer to HotelItem.
    const auto* item = std::any_cast<std::shared_ptr<HotelItem>>(&entry->object);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ((*item)->hotelId, first["id"]);
    EXPECT_EQ((*item)->hotelName, first["hotelname"]);
    EXPECT_EQ((*item)->hotelPicture, first["picture"]);
    EXPECT_EQ((*item)->hotelcommentTotle, first["comment_count"]);
    EXPECT_EQ((*item)->hotelBdLng, first["baidu_lat"]) << "read crossed, as every hotel is";
    // The entry marker is read from the navigation stack, not from the values handed to the detail
    // screen.
    EXPECT_EQ(stack->getInfoType(), 1);
}

TEST_F(MyChangZhuHotelViewControllerTest, ARowShowsTheHotelByTheListsRules) {
    struct Case {
        const char* what;
        Value hotel;
        std::string distance, mark, price, cashBack, area;
        int status;
    };
    // Builds a hotel from four common fields; the extras are set afterwards and so replace a
    // common field of the same name, as "ecityid" 3201 replaces 0101.
    auto hotel = [](std::initializer_list<std::pair<std::string, Value>> extra) {
        Value h = Value::dictionary({{"hotelname", Value("甲")},
                                     {"comment_scores", Value("8.2")},
                                     {"xingji", Value("舒适型")},
                                     {"ecityid", Value("0101")}});
        for (const auto& [key, value] : extra)
            h.set(key, value);
        return h;
    };
    // The status number adds 1 for wifi and 2 for the car park, so both give 3 and neither gives
    // 0. The area label prefers "esdname" and falls back to "eareaname". Cash back that is missing
    // or not a number still shows as "￥0", whereas such a distance or price leaves its label
    // empty.
    const std::vector<Case> cases = {
        {"everything",
         hotel({{"juli", Value("350")},
                {"min_jiage", Value("388")},
                {"fanxian", Value("20")},
                {"esdname", Value("揽月商圈")},
                {"eareaname", Value("松涛区")},
                {"wifi", Value("1")},
                {"carpark", Value("1")}}),
         "350m", "￥", "388", "￥20", "揽月商圈", 3},
        {"no distance, cash back 0, the district",
         hotel({{"juli", Value("0")},
                {"min_jiage", Value("388")},
                {"fanxian", Value("0")},
                {"eareaname", Value("松涛区")},
                {"wifi", Value("1")}}),
         "", "￥", "388", "￥0", "松涛区", 1},
        {"a 3201 city: the price bare; car park only",
         hotel({{"ecityid", Value("3201")}, {"min_jiage", Value("268")}, {"carpark", Value("1")}}), "", "",
         "268", "￥0", "", 2},
        {"no price below 1; a facility marked \"0\" is none",
         hotel({{"min_jiage", Value("0")}, {"wifi", Value("0")}, {"carpark", Value("0")}}), "", "", "", "￥0",
         "", 0},
        {"a distance, price and cash back that are no numbers show as none",
         hotel({{"juli", Value("350abc")}, {"min_jiage", Value("388abc")}, {"fanxian", Value("20abc")}}), "",
         "", "", "￥0", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new cell for each case, so no text can linger from the case before.
        HotelListViewCell cell(ui::TableViewCellStyle::Default, "cellID", 0);
        MyChangZhuHotelViewController::fillCell(cell, c.hotel);
        EXPECT_EQ(cell.nameLabel().text(), "甲");
        EXPECT_EQ(cell.gradeLabel().text(), "8.2分");
        EXPECT_EQ(cell.starLabel().text(), "舒适型");
        // A label whose text was never set counts as an empty distance here.
        EXPECT_EQ(cell.locationLabel().text().value_or(""), c.distance);
        EXPECT_EQ(cell.priceLabel().markLabel().text(), c.mark);
        EXPECT_EQ(cell.priceLabel().priceLabel().text(), c.price);
        EXPECT_EQ(cell.backLabel().text(), c.cashBack);
        EXPECT_EQ(cell.areaLabel().text(), c.area);
        EXPECT_EQ(cell.statusView().style(), c.status);
    }
}

// Pictures and layout are two separate decisions: only "no" loads pictures and only "yes" changes
// the layout, so a missing setting does neither.
TEST_F(MyChangZhuHotelViewControllerTest, TheDataSavingSettingDecidesThePicturesAndTheLayout) {
    struct Case {
        const char* what;
        std::optional<std::string> setting;
        bool pictures;
        int layout;
    };
    const std::vector<Case> cases = {
        {"missing: neither saving nor loading", std::nullopt, false, 0},
        {"yes: the layout without pictures", std::string("yes"), false, 1},
        {"no: pictures load", std::string("no"), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp has already stored "yes", so the missing case has to remove the key rather than
        // leave it alone.
        if (c.setting)
            defaults().setString(HotelListViewCell::kLiuLiangBoolKey, *c.setting);
        else
            defaults().removeObject(HotelListViewCell::kLiuLiangBoolKey);
        server.clearRequests();
        openHotels();
        // Pictures load on the image loader's own queue.
        support::spinMainUntil([&] { return server.requestCount(kPicturePath) > 0; }, c.pictures ? 5 : 0.5);
        // Where pictures are expected the wait above ends at the first request, within five
        // seconds. Where none are, it runs its full half second, as absence shows only by waiting.
        EXPECT_EQ(server.requestCount(kPicturePath) > 0, c.pictures);
        auto cell = std::dynamic_pointer_cast<HotelListViewCell>(table().cellForRowAtIndexPath({0, 0}));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->liuLiang(), c.layout);
        // The view and all three references are dropped, so the next case builds its screens anew
        // under its own setting.
        stack->view()->removeFromSuperview();
        hotels.reset();
        stack.reset();
        centre.reset();
        settleApp();
    }
}

TEST_F(MyChangZhuHotelViewControllerTest, PoppedWhileAPageIsHeldItIsReleasedAndHearsNothing) {
    openHotels();
    // Held only after page 1 has arrived, so it is page 2 that stays pending.
    server.holdReplies(kHotelsPath);
    scrollToEnd(table());
    // Two requests counts the one made on opening; the second is the page now held.
    ASSERT_TRUE(server.waitForRequests(kHotelsPath, 2, 5));
    ASSERT_TRUE(support::spinMainUntil([&] { return hotels->footerShown(); }, 5));
    std::weak_ptr<MyChangZhuHotelViewController> gone = hotels;
    // The fixture's own reference must go before the pop, or the weak pointer could never expire.
    hotels.reset();
    stack->popViewController();
    finishSlides();
    // Checked while the reply is still held: a pending request must not keep the screen alive. The
    // late reply must then raise no alert and leave the centre on top.
    EXPECT_TRUE(gone.expired());
    server.releaseReplies(kHotelsPath);
    settleApp();
    EXPECT_EQ(top(), centre);
    EXPECT_TRUE(ui::test::alerts().empty());
}

} // namespace
} // namespace lirvo::testing
