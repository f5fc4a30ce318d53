/*
 * Drives the hotel list and its map page as a traveller would, against a scripted booking server,
 * a simulated position and a clock the tests move by hand. The fixture opens the list from the
 * home screen, then a test scrolls, taps or presses, lets the app settle, and compares the list's
 * state with the queries the server logged. Replies can be held, replaced or dropped per path, and
 * a script is put in place before the action that sends the request and cleared afterwards. The
 * list pointer in the fixture is the tests' own reference, released after each round so that the
 * next one starts from the home screen. The second half derives a map fixture that adds long
 * presses and pin lookups.
 */
#include "src/shell/ShellTestSupport.h"

#include "booking/LoggedRequest.h"
#include "core/Log.h"
#include "location/Location.h"
#include "location/LocationManager.h"
#include "location/LocationSimulator.h"
#include "map/MapGeometry.h"
#include "map/MapView.h"
#include "map/PointAnnotation.h"
#include "search/HotelListViewCell.h"
#include "search/HotelListViewController.h"
#include "search/LocationPanelView.h"
#include "search/MyListTabView.h"
#include "search/MyMKAnnotation.h"
#include "search/MyMKAnnotationView.h"
#include "search/MyTabBarView.h"
#include "search/RootViewController.h"
#include "service/HomeService.h"
#include "service/HotelItem.h"
#include "shell/AppNavigationController.h"
#include "shell/LoadingAnimation.h"
#include "shell/MyWindow.h"
#include "shell/PlaceholderScreen.h"
#include "shell/UrlImageView.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/LongPressGestureRecognizer.h"
#include "ui/Popup.h"
#include "ui/Screen.h"
#include "uitest/Alerts.h"
#include "uitest/Tables.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

#include <map>
#include <set>

namespace lirvo::testing {
namespace {

// The two paths key both the scripted replies and the server's request log, so a script and the
// count that checks it always speak of the same service call.
constexpr const char* kListSearchPath = "/v20/search.php";
constexpr const char* kCommendPath = "/v20/getRecommendHotelByCityId.php";

// Flattens a request's query for lookup by name; if a name came twice, the later value would win.
// Reading a missing name with [] on the result yields an empty string and adds the entry, so tests
// that must tell "absent" from "empty" use count() instead.
std::map<std::string, std::string> listQueryOf(const booking::LoggedRequest& request) {
    std::map<std::string, std::string> fields;
    for (const auto& field : request.query.items())
        fields[field.name] = field.value;
    return fields;
}

// Reads the alert on top and gives an empty list when none is up, so a comparison with the
// expected titles fails cleanly instead of dereferencing null.
std::vector<std::string> alertButtons() {
    auto alert = ui::test::topAlert();
    return alert ? alert->buttonTitles() : std::vector<std::string>{};
}

// The ways a search's answer can fail to be one: the connection dropped,
// the service refused ("isok" 0) with a reason or without one, a reply cut
// part-way, a server error with an empty object or an HTML page, a page that
// is no JSON. Each scripts the next search reply and names the alert it
// brings and the button that closes it.
struct FailedSearchAnswer {
    const char* what;
    std::function<void(booking::BookingServer&)> script;
    // Also serves as the kind of the failure: the tests below pick their cases by it. 确定 marks an
    // alert that only informs, 取消 one that offers the reload beside it, so a new entry is sorted
    // into the right tests by this field.
    const char* closingButton;
    std::string message;
};

const std::string kReloadText = "数据加载失败，是否重新加载";

// The table is built on the first call, from inside a test, when the constants it uses are already
// initialised. Five of its seven answers offer the reload; the dropped connection and the refusal
// with a reason do not.
const std::vector<FailedSearchAnswer>& failedSearchAnswers() {
    static const std::vector<FailedSearchAnswer> answers = {
        {"a dropped connection",
         [](booking::BookingServer& server) { server.dropConnection(kListSearchPath); }, "确定",
         "网络连接失败，您可以通过拨打" + Constants::bookingHotline() + "进行预订，同样有奖金哦"},
        // The service's reason is no thing to try again: 确定 alone.
        {"a refusal with a reason",
         [](booking::BookingServer& server) {
             server.replaceReply(kListSearchPath, R"({"isok":0,"msg":"查询失败"})");
         },
         "确定", "查询失败"},
        {"a refusal with a blank reason",
         [](booking::BookingServer& server) {
             server.replaceReply(kListSearchPath, R"({"isok":0,"msg":""})");
         },
         "取消", kReloadText},
        {"a reply cut part-way",
         [](booking::BookingServer& server) {
             // The text ends inside a hotel's id, after "isok":1 and the totals. Taking values
             // from the part that arrived would make this look like an accepted answer with 7
             // pages.
             server.replaceReply(kListSearchPath,
                                 R"({"isok":1,"result":{"total":64,"pages":7,"hotels":[{"id":"1)");
         },
         "取消", kReloadText},
        {"a server error with an empty object",
         [](booking::BookingServer& server) {
             // The body is well-formed JSON, so parsing alone reports nothing wrong; the failure
             // has to show in the status or in the missing "isok".
             server.replaceReply(kListSearchPath,
                                 booking::ScriptedReply{500, "{}", "application/json;charset=utf-8", {}});
         },
         "取消", kReloadText},
        {"a gateway's HTML page",
         [](booking::BookingServer& server) {
             server.replaceReply(
                 kListSearchPath,
                 booking::ScriptedReply{502, "<html><h1>502 Bad Gateway</h1></html>", "text/html", {}});
         },
         "取消", kReloadText},
        {"a page that is no JSON",
         [](booking::BookingServer& server) {
             // Here the status is 200, so only the unreadable body tells that this is no answer.
             server.replaceReply(
                 kListSearchPath,
                 booking::ScriptedReply{200, "<html>busy</html>", "text/html;charset=utf-8", {}});
         },
         "取消", kReloadText},
    };
    return answers;
}

// The list opened by a search of the home screen, as the traveller gets it.
class HotelListViewControllerTest : public ShellTest {
protected:
    // The home screen stands at the bottom of a navigation stack in a visible window, so touches
    // and scrolls find real views. The list's class is registered before any test opens it,
    // because some tests build the screen by its class name through the screen factory.
    void SetUp() override {
        ShellTest::SetUp();
        // No photos: only the searches are on the network.
        defaults().setString(HotelListViewCell::kLiuLiangBoolKey, "yes");
        MengZhaoObject::sharedMengZhaoObject()->setMengZhao0(true);
        HotelListViewController::registerScreen();
        window = std::make_shared<MyWindow>(ui::Screen::mainScreen().bounds());
        window->makeKeyAndVisible();
        root = RootViewController::create();
        stack = std::make_shared<AppNavigationController>(root);
        stack->setNavigationBarHidden(true);
        window->addSubview(stack->view());
        settleApp();
    }
    // Drops the fixture's hold on the list first and lets pending work run out while the server
    // and clock of the base fixture still exist; popups left open are cleared before the base is
    // torn down, so the next test starts with none.
    void TearDown() override {
        list.reset();
        settleApp();
        ui::Popup::resetForTesting();
        ShellTest::TearDown();
    }

    std::vector<booking::LoggedRequest> searches() const { return server.requests(kListSearchPath); }
    // Gives the page numbers in the order they were sent since the log was last cleared. Repeats
    // stay in the list, which is how the tests see a page asked twice or a reload: {"1", "2", "2"}
    // is page 2 sent again.
    std::vector<std::string> pagesAsked() const {
        std::vector<std::string> pages;
        for (const auto& request : searches())
            pages.push_back(listQueryOf(request)["page"]);
        return pages;
    }

    // The home screen's search of its first city (64 hotels, 10 a page).
    void openList() {
        root->selSearchButton();
        settleApp();
        ui::test::advance(4); // past the service's hold while the banner's reply is read
        settleApp();
        // The result goes into the fixture rather than being returned, because a fatal assertion
        // can only be used in a function that returns void. A null here means that the search did
        // not end on the list screen.
        list = std::dynamic_pointer_cast<HotelListViewController>(stack->topViewController());
        ASSERT_NE(list, nullptr);
    }

    // The home screen's search around the phone (its shake), the phone at the stand-in's first city.
    void openPositionList() {
        location::LocationSimulator::shared().reset();
        root->shakeViewClicked();
        // The position is given only after the shake has asked for it, so the fix arrives as an
        // answer to the running search. The reset above removes the position an earlier round may
        // have left.
        location::LocationSimulator::shared().setPosition({39.9042, 116.4074});
        settleApp();
        ui::test::advance(4); // past the service's hold while the banner's reply is read
        settleApp();
        list = std::dynamic_pointer_cast<HotelListViewController>(stack->topViewController());
        ASSERT_NE(list, nullptr);
    }

    // Refers to the table of the list currently held, so it must not be called after list has been
    // reset nor kept across rounds.
    ui::TableView& table() { return *list->tableview_(); }

    // A finger drags the table to its end, then the loop runs.
    void scrollToEnd() {
        ASSERT_TRUE(ui::test::dragTo(table(), table().maximumContentOffset()));
        ui::test::settle();
    }
    void scrollToTop() {
        ASSERT_TRUE(ui::test::dragTo(table(), table().minimumContentOffset()));
        ui::test::settle();
    }

    bool closingRowShows() {
        // Only rows in view are looked at, so the table has to be scrolled to its end before a
        // true can be expected; with a full page of hotels the closing row lies below the screen.
        for (const auto& row : ui::test::visibleRows(table()))
            if (row.text == HotelListViewController::kNoMoreText)
                return true;
        return false;
    }

    // A set drops repeats: when its size equals that of hotelListArray, no hotel was added twice.
    // This is the check the paging tests use after a reload or a retry.
    std::set<std::string> hotelIds() const {
        std::set<std::string> ids;
        for (const auto& item : list->hotelListArray())
            ids.insert(item->hotelId.stringValue());
        return ids;
    }

    // Holds the next page, lets the table ask for it and waits until the
    // request is on its way.
    void askHeldPage(std::size_t searchesBefore) {
        // The hold has to be in place before the scroll, or the reply could come back before the
        // test acts. The caller passes the number of searches already logged, so the first further
        // page waits for searchesBefore + 1, that is 2.
        server.holdReplies(kListSearchPath);
        scrollToEnd();
        ASSERT_TRUE(server.waitForRequests(kListSearchPath, searchesBefore + 1, 5));
        ASSERT_TRUE(support::spinMainUntil(
            [&] {
                // The server having logged the request is not enough: the client side must have
                // its stream scheduled too, so that the test's next step, a clock jump or a
                // cancel, meets a request truly in flight. The null check covers the moment before
                // the service has created its request.
                return list->homeService()->request() &&
                       list->homeService()->request()->readStreamIsScheduled();
            },
            5));
    }

    // Shared by the two time-out tests, one for each button of the alert; the body stands next to
    // the tests it belongs with.
    void timeOutPageTwoAndChoose(const std::string& choice);

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<RootViewController> root;
    std::shared_ptr<AppNavigationController> stack;
    std::shared_ptr<HotelListViewController> list;
};

TEST_F(HotelListViewControllerTest, ScrollingNearTheEndLoadsEachFurtherPageOnceWithTheSearchKeys) {
    openList();
    // With 64 hotels at 10 a page there are 7 pages, the last holding 4. The table counts 11 rows
    // for the first page because the closing row follows the hotels.
    ASSERT_EQ(list->hotelListArray().size(), 10u);
    EXPECT_EQ(list->totalPage(), 7);
    EXPECT_EQ(list->totalHotels(), 64);
    EXPECT_TRUE(list->footerView()->isHidden()) << "the first page came with the screen";
    EXPECT_EQ(table().numberOfRowsInSection(0), 11);

    // Page 2 is held while the finger comes near the end again and again: one request.
    askHeldPage(1);
    // Each round backs off 20 points and drags to the end again, so the table reports nearing its
    // end several times while page 2 is unanswered. Without the list's guard every approach would
    // send another page 2.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(ui::test::dragTo(table(), {0, table().maximumContentOffset().y - 20}));
        scrollToEnd();
    }
    EXPECT_EQ(searches().size(), 2u);
    EXPECT_FALSE(list->footerView()->isHidden()) << "the footer spins instead of the overlay";
    EXPECT_FALSE(loadingAnimation::isLoadingAnimationShown());
    server.releaseReplies(kListSearchPath);
    // The held reply is let go first, then the script is removed, so that pages 3 to 7 are
    // answered without a hold.
    server.clearScript(kListSearchPath);
    settleApp();

    // Then page 3 and on to the last: each with the keys of the search, page apart.
    for (int page = 3; page <= 7; ++page) {
        scrollToEnd();
        settleApp();
    }
    ASSERT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
    // The first search is the reference: with the page taken out, each later query must equal it
    // key for key. A criterion lost or added on the way to a further page shows up here. Erasing
    // from the reference again in later rounds does nothing.
    auto first = listQueryOf(searches()[0]);
    for (const auto& request : searches()) {
        auto sent = listQueryOf(request);
        sent.erase("page");
        first.erase("page");
        EXPECT_EQ(sent, first);
    }
    EXPECT_EQ(list->hotelListArray().size(), 64u);
    EXPECT_EQ(hotelIds().size(), 64u) << "no page twice";
    EXPECT_TRUE(list->footerView()->isHidden());
    EXPECT_TRUE(list->mapMoreButton()->isHidden());
    scrollToEnd();
    EXPECT_TRUE(closingRowShows());
    EXPECT_TRUE(ui::test::findVisibleViewWithText(*list->view(), "没有更多酒店了!") != nullptr);
    settleApp();
    EXPECT_EQ(searches().size(), 7u) << "nothing after the last page";
}

TEST_F(HotelListViewControllerTest, WithOnePageScrollingToTheEndSendsNothing) {
    // The screen is built from handed-over values, without any search, so the server's log starts
    // empty and a single request would break the test. The ten hotels match the stated total of 10
    // and the one page.
    ScreenValues values;
    auto hotels = makeItemList<HotelItem>();
    for (int i = 0; i < 10; ++i) {
        auto item = std::make_shared<HotelItem>();
        item->hotelId = core::Value(std::to_string(2000 + i));
        item->hotelName = core::Value("酒店" + std::to_string(i));
        hotels->push_back(item);
    }
    values.set("listType", core::Value(1)).set("searchType", core::Value(1)).set("cityId", "0101");
    values.set("startTime", "2013-05-01").set("endTime", "2013-05-02");
    values.set("page", core::Value(1)).set("totalPage", core::Value(1)).set("totalHotels", core::Value(10));
    values.setObject("hotelListArray", hotels, "<10 hotels>");
    list = std::dynamic_pointer_cast<HotelListViewController>(
        ScreenFactory::shared().create(HotelListViewController::kClassName, values));
    ASSERT_NE(list, nullptr);
    stack->pushViewController(list);
    settleApp();
    scrollToEnd();
    settleApp();
    EXPECT_TRUE(searches().empty());
    // While this flag is true a scroll asks for no page. Tests in which paging goes on expect it
    // to be false again once the page has arrived or failed.
    EXPECT_TRUE(list->getMoreBool()) << "kept: nothing more to ask";
    EXPECT_TRUE(closingRowShows());
    EXPECT_TRUE(list->footerView()->isHidden());
}

TEST_F(HotelListViewControllerTest, TheNearbyListPagesAroundThePhoneWithoutCityOrRadius) {
    ScreenValues values;
    auto hotels = makeItemList<HotelItem>();
    for (int i = 0; i < 10; ++i) {
        auto item = std::make_shared<HotelItem>();
        item->hotelId = core::Value(std::to_string(2000 + i));
        hotels->push_back(item);
    }
    // Chosen with four decimals so that the query shows the formatting: 30.2741 is sent as
    // 30.274100 and 120.1552 as 120.155200.
    const location::Location position({30.2741, 120.1552}, 10, core::Clock::now());
    values.set("listType", core::Value(2)).set("searchType", core::Value(2));
    values.set("startTime", "2013-05-01").set("endTime", "2013-05-02");
    values.set("totalPage", core::Value(3));
    values.setObject("hotelListArray", hotels, "<10 hotels>");
    values.setObject("userLocation", position, "<30.274100,120.155200>");
    values.set("page", core::Value(1))
        .set("totalHotels", core::Value(25))
        .set("areaHotelType", core::Value(1));
    list = std::dynamic_pointer_cast<HotelListViewController>(
        ScreenFactory::shared().create(HotelListViewController::kClassName, values));
    ASSERT_NE(list, nullptr);
    stack->pushViewController(list);
    settleApp();
    EXPECT_EQ(list->tabBarView()->button0()->titleForState(ui::controlState::kNormal).value_or(""), "距离");
    EXPECT_EQ(list->listTabView(), nullptr) << "a title instead of the two tabs";
    scrollToEnd();
    settleApp();
    // The raw text is compared, so the order of the parameters counts as well as their values. It
    // also proves what is absent: neither a city nor a radius goes along with the coordinates.
    ASSERT_EQ(searches().size(), 1u);
    EXPECT_EQ(searches()[0].rawQuery,
              "lng=120.155200&lat=30.274100&page=2&tm1=2013-05-01&tm2=2013-05-02&os=ios&agent_id=182");
}

// The search around the phone asks for tonight whatever stay the form shows; its list goes on with
// that stay. A further page of the form's stay would add hotels priced for other nights, some of
// them a second time, and a hotel opened from the list would show nights its row was not priced for.
TEST_F(HotelListViewControllerTest, ThePositionSearchsListGoesOnWithTheStayItsFirstPageAskedFor) {
    // Puts a stay of 13 to 16 May on the form, different from the 1 to 2 May that the position
    // search asks for. With equal dates, a list that wrongly took the form's stay would pass
    // unnoticed.
    root->controller(*root, core::dates::Components{2013, 5, 13}, core::dates::Components{2013, 5, 16});
    openPositionList();
    ASSERT_EQ(searches().size(), 1u);
    auto first = listQueryOf(searches()[0]);
    EXPECT_EQ(first["tm1"], "2013-05-01") << "tonight, as the search around the phone asks";
    EXPECT_EQ(first["tm2"], "2013-05-02");

    scrollToEnd();
    settleApp();
    ASSERT_EQ(searches().size(), 2u);
    auto further = listQueryOf(searches()[1]);
    EXPECT_EQ(further["page"], "2");
    further.erase("page");
    EXPECT_EQ(further, first) << "page 2 of the same search";
    EXPECT_EQ(hotelIds().size(), list->hotelListArray().size()) << "no hotel twice";

    // The detail screen must get the dates the rows were priced for, so it is opened from this
    // list and not checked through the query alone.
    ASSERT_TRUE(ui::test::tapRow(table(), {0, 0}));
    settleApp();
    auto detail = std::dynamic_pointer_cast<PlaceholderScreen>(stack->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->values().value("startTime").stringValue(), "2013-05-01");
    EXPECT_EQ(detail->values().value("endTime").stringValue(), "2013-05-02");
    location::LocationSimulator::shared().reset();
}

// The location strip's refresh searches around the phone again; when that search fails, the rows on
// show keep their paging: the next page is the one after them, not page 2 under four pages.
TEST_F(HotelListViewControllerTest, AFailedRefreshOfThePositionSearchKeepsTheListsPaging) {
    for (const FailedSearchAnswer& answer : failedSearchAnswers()) {
        SCOPED_TRACE(answer.what);
        server.clearRequests();
        openPositionList();
        scrollToEnd();
        settleApp();
        ASSERT_EQ(list->page(), 2);
        // Two pages are loaded before the refresh on purpose. If the failed search left its own
        // page 1 behind, the next scroll would ask for page 2 again and list its hotels twice;
        // with the paging kept it asks for page 3.
        const std::size_t rows = list->hotelListArray().size();

        answer.script(server);
        list->refreshButtonClicked();
        settleApp();
        server.clearScript(kListSearchPath);
        ASSERT_EQ(ui::test::alerts().size(), 1u);
        ASSERT_TRUE(ui::test::pressAlertButton(answer.closingButton));
        EXPECT_EQ(list->hotelListArray().size(), rows);
        EXPECT_EQ(list->page(), 2);

        scrollToEnd();
        settleApp();
        EXPECT_EQ(listQueryOf(searches().back())["page"], "3");
        EXPECT_EQ(hotelIds().size(), list->hotelListArray().size()) << "no hotel twice";
        // Back to the home screen with the list released, so the next answer is tried on a fresh
        // list and not on one stacked over the old.
        stack->popToRootViewControllerAnimated(false);
        list.reset();
        settleApp();
    }
    location::LocationSimulator::shared().reset();
}

TEST_F(HotelListViewControllerTest, TheMapButtonFlipsToTheMapPageAndTheCategoryButtonBack) {
    openList();
    // Has to be a reference to the container's own list of subviews: the flips below reorder it,
    // and the last entry is the page on top. A copy would keep the order of this moment and the
    // later checks would compare stale pages.
    const auto& pages = list->containerView()->subviews();
    ASSERT_EQ(pages.back(), list->listView()) << "the list page on top";
    list->mapButtonClicked();
    EXPECT_TRUE(list->selButton());
    EXPECT_EQ(pages.back(), list->mapViews());
    EXPECT_FALSE(list->mapTitleLabel()->isHidden());
    EXPECT_EQ(list->mapTitleLabel()->text(), "全部（64）");
    EXPECT_TRUE(list->listTabView()->isHidden());
    ui::test::finishAnimations();
    list->catButtonClicked();
    EXPECT_FALSE(list->selButton());
    EXPECT_EQ(pages.back(), list->listView());
    EXPECT_TRUE(list->mapTitleLabel()->isHidden());
    EXPECT_FALSE(list->listTabView()->isHidden());
    ui::test::finishAnimations();

    list->searchButtonClicked();
    settleApp();
    ui::test::finishAnimations();
    auto keywords = std::dynamic_pointer_cast<PlaceholderScreen>(stack->topViewController());
    ASSERT_NE(keywords, nullptr);
    EXPECT_EQ(keywords->className(), "SearchWordViewController");
    EXPECT_EQ(keywords->values().value("inChannel").intValue(), 0);
}

// The criteria the home screen handed over travel with every further page.
TEST_F(HotelListViewControllerTest, AFurtherPageCarriesTheCriteriaOfTheSearch) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, core::Value>> values;
        std::string query; // after "cityid=0101&page=2&tm1=...&tm2=..."
    };
    // Each entry maps handed-over values to the query they must give. The area key names the
    // parameter itself, so "esdid" with id 102 becomes esdid=102, and the stars go out as rank.
    // Price type 1 takes its band from minPrice and maxPrice, and without them nothing about the
    // price is sent. Typed names are percent-encoded UTF-8, three bytes for each Chinese
    // character.
    const std::vector<Case> cases = {
        {"stars and a district by id",
         {{"priceStartType", core::Value(2)},
          {"startStr", core::Value("3,4")},
          {"areaHotelType", core::Value(1)},
          {"areaKey", core::Value("esdid")},
          {"areaId", core::Value("102")},
          {"areaType", core::Value(2)}},
         "&esdid=102&rank=3,4"},
        {"a price band and a typed place",
         {{"priceStartType", core::Value(1)},
          {"minPrice", core::Value("150")},
          {"maxPrice", core::Value("300")},
          {"areaName", core::Value("松涛")},
          {"areaType", core::Value(1)}},
         "&minprice=150&maxprice=300&key=%E6%9D%BE%E6%B6%9B"},
        {"a hotel name; a price type without its band sends none",
         {{"priceStartType", core::Value(1)},
          {"hotelName", core::Value("曦湾")},
          {"hotelType", core::Value(1)}},
         "&hotelname=%E6%9B%A6%E6%B9%BE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.clearRequests();
        ScreenValues values;
        values.set("listType", core::Value(1)).set("searchType", core::Value(1)).set("cityId", "0101");
        values.set("startTime", "2013-05-01").set("endTime", "2013-05-02");
        for (const auto& [name, value] : c.values)
            values.set(name, value);
        auto hotels = makeItemList<HotelItem>();
        // The items are blank because only their number matters here: ten rows stand for the page
        // already loaded, and the query must come from the criteria, not from the hotels.
        for (int i = 0; i < 10; ++i)
            hotels->push_back(std::make_shared<HotelItem>());
        values.set("page", core::Value(1)).set("totalPage", core::Value(3));
        values.setObject("hotelListArray", hotels, "<10 hotels>");
        list = std::dynamic_pointer_cast<HotelListViewController>(
            ScreenFactory::shared().create(HotelListViewController::kClassName, values));
        ASSERT_NE(list, nullptr);
        stack->pushViewController(list);
        settleApp();
        scrollToEnd();
        settleApp();
        ASSERT_EQ(searches().size(), 1u);
        EXPECT_EQ(searches()[0].rawQuery,
                  "cityid=0101&page=2&tm1=2013-05-01&tm2=2013-05-02" + c.query + "&os=ios&agent_id=182");
        // The dictionary kept by the list must show the page that was sent, since a reload after a
        // time-out repeats the search from it.
        EXPECT_EQ(list->seachHotelDic()["page"].stringValue(), "2");
        list->backButtonClicked();
        ui::test::finishAnimations();
        list.reset();
        settleApp();
    }
}

TEST_F(HotelListViewControllerTest, ANewListClearsTheFiltersButKeepsThePriceAndStarChoice) {
    // The filter object is shared by the whole app, so choices made for an earlier list are still
    // in it when a new one opens. The test fills it first, then loads the new screen's view and
    // looks at what is left: text choices go back to empty, the brand to 0, but the district
    // choice to -1, for 0 would be a choice of its own.
    auto sift = SiftObject::sharedSiftObject();
    sift->setStringStar("舒适/高档");
    sift->setStringTaype("2");
    sift->setStringQiTa("免费停车");
    sift->setJiuDianPinPai(3);
    sift->setShangQuanDiBiao1(2);
    auto screen = HotelListViewController::create();
    (void)screen->view();
    EXPECT_EQ(sift->stringStar(), "舒适/高档");
    EXPECT_EQ(sift->stringTaype(), "2");
    EXPECT_EQ(sift->stringQiTa(), "");
    EXPECT_EQ(sift->JiuDianPinPai(), 0);
    EXPECT_EQ(sift->ShangQuanDiBiao1(), -1);
}

// A further page that was dropped, or that the service refused with its
// reason, ends nothing: the alert tells it with 确定, the rows and the paging
// stay, and the next scroll asks for the page again.
TEST_F(HotelListViewControllerTest, ADroppedOrRefusedFurtherPageIsAskedForAgainAfterTheAlert) {
    for (const FailedSearchAnswer& answer : failedSearchAnswers()) {
        // Compared as a std::string because the field is a char pointer; comparing pointers would
        // test addresses and not the titles.
        if (std::string(answer.closingButton) != "确定")
            continue; // the others offer the reload: the test below
        SCOPED_TRACE(answer.what);
        openList();
        answer.script(server); // the engine tries a dropped request twice
        scrollToEnd();
        settleApp();
        server.clearScript(kListSearchPath);
        EXPECT_TRUE(list->footerView()->isHidden());
        ASSERT_EQ(ui::test::alerts().size(), 1u);
        EXPECT_EQ(ui::test::alerts()[0].message, answer.message);
        EXPECT_EQ(alertButtons(), (std::vector<std::string>{"确定"}));
        EXPECT_EQ(ui::test::topAlert()->tag(), HotelListViewController::kConnectionAlertTag);
        EXPECT_EQ(list->page(), 1) << "page 2 did not arrive";
        EXPECT_TRUE(closingRowShows());
        ASSERT_TRUE(ui::test::pressAlertButton("确定"));
        EXPECT_FALSE(list->getMoreBool());

        // Counted only now, after the failure, because a dropped request may have been logged
        // twice. The retry is then exactly one more, whatever the failure cost.
        const std::size_t asked = pagesAsked().size();
        // The table already rests at its end, so a second drag there would move nothing. Going to
        // the top first makes the next drag a real approach to the end.
        scrollToTop();
        scrollToEnd();
        settleApp();
        ASSERT_EQ(pagesAsked().size(), asked + 1);
        EXPECT_EQ(pagesAsked().back(), "2");
        EXPECT_EQ(list->hotelListArray().size(), 20u);
        EXPECT_EQ(hotelIds().size(), 20u);
        stack->popToRootViewControllerAnimated(false);
        list.reset();
        settleApp();
        server.clearRequests();
    }
}

// A further page the service refused or answered with something unreadable
// does not end the list at page 1: the rows stay, the alert offers the
// reload, and the reload brings page 2 once.
TEST_F(HotelListViewControllerTest, ARefusedOrUnreadableFurtherPageKeepsTheRowsAndOffersTheReload) {
    for (const FailedSearchAnswer& answer : failedSearchAnswers()) {
        if (std::string(answer.closingButton) != "取消")
            continue; // the dropped page is the test above
        SCOPED_TRACE(answer.what);
        openList();
        answer.script(server);
        scrollToEnd();
        settleApp();
        server.clearScript(kListSearchPath);
        ASSERT_EQ(ui::test::alerts().size(), 1u);
        EXPECT_EQ(ui::test::alerts()[0].message, answer.message);
        EXPECT_EQ(alertButtons(), (std::vector<std::string>{"取消", "重新加载"}));
        EXPECT_EQ(list->hotelListArray().size(), 10u);
        EXPECT_EQ(list->page(), 1) << "page 2 did not arrive";
        // The failed reply must not overwrite the page count with a zero from an unreadable body:
        // with 7 kept, the map's button for more hotels stays visible and page 3 can follow the
        // reload.
        EXPECT_EQ(list->totalPage(), 7) << "paging goes on";
        EXPECT_TRUE(list->footerView()->isHidden());
        EXPECT_FALSE(list->mapMoreButton()->isHidden());

        ASSERT_TRUE(ui::test::pressAlertButton("重新加载"));
        settleApp();
        // The second "2" is the reload. The failed answer added no rows, so the list grows from 10
        // to 20 and the ids stay distinct.
        EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2", "2"}));
        EXPECT_EQ(list->hotelListArray().size(), 20u);
        EXPECT_EQ(hotelIds().size(), 20u);
        scrollToEnd();
        settleApp();
        EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2", "2", "3"}));
        EXPECT_EQ(list->hotelListArray().size(), 30u);
        stack->popToRootViewControllerAnimated(false);
        list.reset();
        settleApp();
        server.clearRequests();
        EXPECT_TRUE(ui::test::alerts().empty());
    }
}

// A hotel of a page as the stand-in would send it.
std::string hotelEntry(int id) {
    // Builds a complete entry in which the id also ends the name, so hotelEntry(7) is 酒店7 and each
    // row can be told apart. The prices, position and city are the same for each and play no part
    // in the checks.
    return R"({"id":")" + std::to_string(id) + R"(","hotelname":"酒店)" + std::to_string(id) +
           R"(","min_jiage":"200","xingji":"3","comment_scores":"4.0","comment_count":"3","lat":"31.23",)"
           R"("lng":"121.47","baidu_lat":"31.23","baidu_lng":"121.47","ecityid":"0101"})";
}

// Takes the total and the page count apart from the entries, so a reply can promise more than it
// carries. The entries are inserted as raw JSON, which lets a test put in a number, null or an
// array where a hotel belongs. No entries give an empty but valid array.
std::string searchPage(int total, int pages, const std::vector<std::string>& entries) {
    std::string hotels;
    for (const std::string& entry : entries)
        hotels += (hotels.empty() ? "" : ",") + entry;
    return R"({"isok":1,"msg":"","result":{"total":)" + std::to_string(total) + R"(,"pages":)" +
           std::to_string(pages) + R"(,"keyname":"","hotels":[)" + hotels + "]}}";
}

// A page whose entries are mostly junk (not objects, or naming no id) keeps
// few rows: too few to scroll, so no scroll could ever ask for the next page.
// Rows that do not fill the table ask for the next page at once; the pages
// after it come by the scroll, and every hotel of the search is reached.
TEST_F(HotelListViewControllerTest, AJunkFirstPageStillReachesTheFurtherPages) {
    // Ten entries of which three can be listed: ids 1, 2 and 3. The other seven are a number,
    // null, a string, an array, an object without an id, one with a blank id and one with an empty
    // id.
    std::vector<std::string> first = {hotelEntry(1), "7",           R"({"hotelname":"无编号"})",
                                      hotelEntry(2), "null",        R"({"id":" "})",
                                      R"("x")",      hotelEntry(3), "[]",
                                      R"({"id":""})"};
    std::vector<std::string> second;
    for (int id = 11; id <= 20; ++id)
        second.push_back(hotelEntry(id));
    std::vector<std::string> third;
    for (int id = 21; id <= 23; ++id)
        third.push_back(hotelEntry(id));
    // Each reply is good for one request and they are used in the order given, so the first search
    // gets the junk page and the next two get pages 2 and 3.
    server.replaceReply(kListSearchPath, searchPage(23, 3, first), 1);
    server.replaceReply(kListSearchPath, searchPage(23, 3, second), 1);
    server.replaceReply(kListSearchPath, searchPage(23, 3, third), 1);
    openList();
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2"})) << "page 2 at once, without a scroll";
    // Three usable hotels from page 1 and ten from page 2. These fill the table, so page 3 is left
    // to the scroll and ends the list at 16, the announced 23 less the seven junk entries.
    EXPECT_EQ(list->hotelListArray().size(), 13u);
    scrollToEnd();
    settleApp();
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2", "3"}));
    std::set<std::string> expected = {"1", "2", "3"};
    for (int id = 11; id <= 23; ++id)
        expected.insert(std::to_string(id));
    EXPECT_EQ(hotelIds(), expected);
    EXPECT_EQ(list->hotelListArray().size(), 16u);
    scrollToEnd();
    settleApp();
    EXPECT_EQ(pagesAsked().size(), 3u) << "no page past the last";
    EXPECT_TRUE(closingRowShows());
}

// An answer that is readable, accepted and empty is no failure: the sort
// shows the apology instead of rows, with no alert.
TEST_F(HotelListViewControllerTest, AnAcceptedEmptyAnswerToASortShowsTheApology) {
    openList();
    server.replaceReply(kListSearchPath, R"({"isok":1,"result":{"total":0,"pages":0,"hotels":[]}})", 1);
    ASSERT_TRUE(ui::test::tap(*list->tabBarView()->button3()));
    settleApp();
    EXPECT_TRUE(ui::test::alerts().empty());
    EXPECT_TRUE(list->hotelListArray().empty());
    EXPECT_TRUE(table().isHidden());
    EXPECT_TRUE(ui::test::findVisibleViewWithText(*list->view(), HotelListViewController::kNoHotelText));
}

// Hotels of an answer that name no id stand for nothing a row could open
// or share: they are left out as entries that are no objects are.
TEST_F(HotelListViewControllerTest, HotelsWithoutTheirIdAreNotListed) {
    openList();
    // Of the five entries only 9001 carries a usable id. The reply says one page, so the list does
    // not ask for more although a single row leaves the table mostly empty.
    server.replaceReply(
        kListSearchPath,
        R"({"isok":1,"result":{"total":5,"pages":1,"hotels":[{"id":"","hotelname":""},"x",)"
        R"({"hotelname":"无号酒店"},{"id":"  ","hotelname":"空白酒店"},{"id":"9001","hotelname":"北京酒店"}]}})",
        1);
    ASSERT_TRUE(ui::test::tap(*list->tabBarView()->button3()));
    settleApp();
    ASSERT_EQ(list->hotelListArray().size(), 1u);
    EXPECT_EQ(list->hotelListArray()[0]->hotelId.stringValue(), "9001");
    EXPECT_EQ(table().numberOfRowsInSection(0), 2) << "one hotel and the closing row";
    EXPECT_EQ(ui::test::findVisibleViewWithText(*list->view(), "无号酒店"), nullptr);
    EXPECT_EQ(ui::test::findVisibleViewWithText(*list->view(), "空白酒店"), nullptr);
}

// Page 2 answers later than the time-out: the alert offers to load it again
// or to carry on; either way the list ends with pages 1 and 2 once each.
void HotelListViewControllerTest::timeOutPageTwoAndChoose(const std::string& choice) {
    openList();
    askHeldPage(1);
    // Moves the test clock half a second past the time-out while the server still holds the reply,
    // so the client gives up by itself. The popup is then awaited on the main loop, as the
    // time-out is handled there.
    ui::test::advance(ServiceBase::kGetTimeOutSeconds + 0.5);
    ASSERT_TRUE(support::spinMainUntil([] { return !ui::Popup::openPopups().empty(); }, 5));
    // Now the late reply is let go. It belongs to a search already given up, so it must bring
    // neither rows nor a second alert; the counts below would show both.
    server.releaseReplies(kListSearchPath);
    server.clearScript(kListSearchPath);
    settleApp();
    ASSERT_EQ(ui::test::alerts().size(), 1u);
    EXPECT_EQ(ui::test::alerts()[0].message, "数据加载失败，是否重新加载");
    EXPECT_EQ(alertButtons(), (std::vector<std::string>{"取消", "重新加载"}));
    EXPECT_EQ(ui::test::topAlert()->tag(), HotelListViewController::kReloadAlertTag);
    EXPECT_TRUE(list->footerView()->isHidden());
    // Taken before the alert is answered, as the reload has to repeat exactly this search.
    // Comparing both the dictionary and the raw query also catches a reload that moves on to the
    // next page.
    const core::Value sent = list->seachHotelDic();
    const std::string firstQuery = searches().back().rawQuery;

    ASSERT_TRUE(ui::test::pressAlertButton(choice));
    if (choice == "重新加载") {
        settleApp();
        EXPECT_EQ(list->seachHotelDic(), sent);
        ASSERT_EQ(searches().size(), 3u);
        EXPECT_EQ(searches().back().rawQuery, firstQuery) << "exactly the dictionary sent before";
    } else {
        EXPECT_FALSE(list->getMoreBool()) << "paging goes on";
        scrollToTop();
        scrollToEnd();
        settleApp();
    }
    // Both choices end alike: the reload sends page 2 at once, while after 取消 the next scroll
    // does. In each case page 2 is logged twice but its hotels are listed once.
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2", "2"}));
    EXPECT_EQ(list->page(), 2);
    EXPECT_EQ(list->hotelListArray().size(), 20u);
    EXPECT_EQ(hotelIds().size(), 20u) << "pages 1 and 2 once each";
    EXPECT_FALSE(list->getMoreBool());
}

// What the sort bar shows: which tab is chosen, the price tab's direction
// and the two icons.
std::string sortBarOf(const HotelListViewController& list) {
    // Packs the bar into one string so that a test can compare before and after in one step. The
    // first tab chosen gives "x---", followed by the price tab's tag and the two icon names; an
    // icon without an image adds an empty name.
    const MyTabBarView& bar = *list.tabBarView();
    std::string shown;
    for (const auto& button : {bar.button0(), bar.button1(), bar.button2(), bar.button3()})
        shown += button->isSelected() ? "x" : "-";
    auto imageName = [](const ui::ImageView& icon) {
        return icon.image() ? icon.image()->name() : std::string();
    };
    return shown + " " + std::to_string(bar.button3()->tag()) + " " + imageName(*bar.icon2()) + " " +
           imageName(*bar.icon3());
}

// A sort or a filter whose search fails leaves the list as it was: its
// rows, its order, its sort bar and its paging. The next page goes on in
// the list's own order, and the next tap on the tab tries the same sort.
// A refused or unreadable answer is such a failure, not "no hotels".
TEST_F(HotelListViewControllerTest, AFailedSortOrFilterLeavesTheListItsOrderAndItsPaging) {
    struct Case {
        const char* what;
        std::function<void(HotelListViewController&)> act;
        // Empty for the filter, which sends no order: looking up the missing "px" gives an empty
        // string too, so one comparison covers the three cases.
        const char* sentOrder; // the failed search's "px"
    };
    // A filter result with one choice made, under key "0", and the remaining groups empty. If the
    // list took it over before the answer came, page 3 after the failure would carry a "rank",
    // which is checked below.
    const core::Value fourStars = core::Value::dictionary(
        {{"0", core::Value::dictionary({{"String", "2"}, {"MutableArray", core::Value::array({"4"})}})},
         {"1", core::Value::dictionary()},
         {"2", core::Value::dictionary()},
         {"3", core::Value::array()},
         {"4", core::Value::dictionary({{"Number", 1}})},
         {"categoryLayout", "1"}});
    const std::vector<Case> cases = {
        {"the price tab",
         [](HotelListViewController& screen) { ASSERT_TRUE(ui::test::tap(*screen.tabBarView()->button3())); },
         "1"},
        {"the rating tab",
         [](HotelListViewController& screen) { ASSERT_TRUE(ui::test::tap(*screen.tabBarView()->button1())); },
         "3"},
        {"the filter screen's choice",
         [&](HotelListViewController& screen) { screen.selsectSure(fourStars); }, ""},
    };
    for (const FailedSearchAnswer& answer : failedSearchAnswers())
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + answer.what);
            // Two pages are loaded before the sort, so the kept page 2 cannot be confused with the
            // page 1 of the failed search.
            openList();
            scrollToEnd();
            settleApp();
            ASSERT_EQ(list->hotelListArray().size(), 20u);
            std::vector<std::string> rowsBefore;
            for (const auto& item : list->hotelListArray())
                rowsBefore.push_back(item->hotelId.stringValue());
            const std::string barBefore = sortBarOf(*list);
            const std::size_t sentBefore = searches().size();

            answer.script(server);
            c.act(*list);
            settleApp();
            server.clearScript(kListSearchPath);
            // Greater, not equal to one more, because the dropped connection may put the same
            // search in the log twice.
            ASSERT_GT(searches().size(), sentBefore);
            EXPECT_EQ(listQueryOf(searches().back())["page"], "1");
            EXPECT_EQ(listQueryOf(searches().back())["px"], c.sentOrder);
            ASSERT_EQ(ui::test::alerts().size(), 1u);
            EXPECT_EQ(ui::test::alerts()[0].message, answer.message);
            if (std::string(answer.closingButton) == "取消")
                EXPECT_EQ(alertButtons(), (std::vector<std::string>{"取消", "重新加载"}));
            else
                EXPECT_EQ(alertButtons(), (std::vector<std::string>{"确定"}));
            EXPECT_EQ(list->noHotelLabel(), nullptr) << "a failure, not an empty answer";
            EXPECT_FALSE(table().isHidden());
            ASSERT_TRUE(ui::test::pressAlertButton(answer.closingButton));

            std::vector<std::string> rowsAfter;
            for (const auto& item : list->hotelListArray())
                rowsAfter.push_back(item->hotelId.stringValue());
            // The ids are compared as a sequence and not as a set: a list with the same hotels in
            // the new order would also be a list that did not stay as it was.
            EXPECT_EQ(rowsAfter, rowsBefore) << "the rows and their order stay";
            EXPECT_EQ(sortBarOf(*list), barBefore);
            EXPECT_EQ(list->sequence(), 0);
            EXPECT_EQ(list->page(), 2);
            EXPECT_EQ(list->priceStartType(), 0);
            EXPECT_EQ(list->roomType(), "");

            // Page 3 of the default order, under pages 1 and 2 of it.
            const std::size_t sentAfterFailure = searches().size();
            scrollToEnd();
            settleApp();
            ASSERT_EQ(searches().size(), sentAfterFailure + 1);
            // The next page is what the traveller would notice: with the failed order left in
            // place, page 3 by price would be appended under two pages in the default order, with
            // some hotels repeated and others missing. Neither "px" nor "rank" may therefore
            // appear.
            auto next = listQueryOf(searches().back());
            EXPECT_EQ(next["page"], "3");
            EXPECT_EQ(next.count("px"), 0u);
            EXPECT_EQ(next.count("rank"), 0u);
            EXPECT_EQ(list->hotelListArray().size(), 30u);
            EXPECT_EQ(hotelIds().size(), 30u);

            // Tried again, the same search goes out and its answer replaces the list.
            c.act(*list);
            settleApp();
            EXPECT_EQ(listQueryOf(searches().back())["px"], c.sentOrder);
            EXPECT_EQ(listQueryOf(searches().back())["page"], "1");
            EXPECT_EQ(list->page(), 1);
            // At most a page, not exactly ten, since the filter may leave fewer hotels than a sort
            // does.
            EXPECT_LE(list->hotelListArray().size(), 10u);
            stack->popToRootViewControllerAnimated(false);
            list.reset();
            settleApp();
            EXPECT_TRUE(ui::test::alerts().empty());
        }
}

// A sort answered after the time-out: the alert's reload sends it again and
// its answer is the list; cancelling keeps the list as it was.
TEST_F(HotelListViewControllerTest, ATimedOutSortIsReloadedAsTheSortOrLeftOut) {
    for (const std::string choice : {"重新加载", "取消"}) {
        SCOPED_TRACE(choice);
        openList();
        scrollToEnd();
        settleApp();
        ASSERT_EQ(list->hotelListArray().size(), 20u);
        const std::size_t sentBefore = searches().size();
        // The sort's reply is held, and the wait below makes sure the request is under way on both
        // sides before the clock jumps. Otherwise the jump could come before the time-out has
        // started to count.
        server.holdReplies(kListSearchPath);
        ASSERT_TRUE(ui::test::tap(*list->tabBarView()->button3()));
        ASSERT_TRUE(server.waitForRequests(kListSearchPath, sentBefore + 1, 5));
        ASSERT_TRUE(support::spinMainUntil(
            [&] {
                return list->homeService()->request() &&
                       list->homeService()->request()->readStreamIsScheduled();
            },
            5));
        ui::test::advance(ServiceBase::kGetTimeOutSeconds + 0.5);
        ASSERT_TRUE(support::spinMainUntil([] { return !ui::Popup::openPopups().empty(); }, 5));
        server.releaseReplies(kListSearchPath);
        server.clearScript(kListSearchPath);
        settleApp();
        ASSERT_EQ(ui::test::alerts().size(), 1u);
        EXPECT_EQ(ui::test::alerts()[0].message, "数据加载失败，是否重新加载");
        // The new order is taken over only with its answer. While the alert is open the rows are
        // still those of the default order, so sequence and page must describe them.
        EXPECT_EQ(list->sequence(), 0) << "the list's order while the alert asks";
        EXPECT_EQ(list->page(), 2);
        ASSERT_TRUE(ui::test::pressAlertButton(choice));
        settleApp();
        if (choice == "重新加载") {
            // Two searches more than before: the sort that timed out and its reload. After 取消
            // there is only the first of them.
            ASSERT_EQ(searches().size(), sentBefore + 2);
            EXPECT_EQ(listQueryOf(searches().back())["px"], "1");
            EXPECT_EQ(listQueryOf(searches().back())["page"], "1");
            EXPECT_EQ(list->sequence(), 1);
            EXPECT_EQ(list->page(), 1);
            EXPECT_EQ(list->hotelListArray().size(), 10u);
            EXPECT_TRUE(list->tabBarView()->button3()->isSelected());
            scrollToEnd();
            settleApp();
            // Once the reloaded sort has been accepted its order belongs to the list, so page 2
            // must carry the same "px" as page 1.
            EXPECT_EQ(listQueryOf(searches().back())["px"], "1");
            EXPECT_EQ(listQueryOf(searches().back())["page"], "2");
        } else {
            EXPECT_EQ(searches().size(), sentBefore + 1);
            EXPECT_EQ(list->hotelListArray().size(), 20u);
            scrollToEnd();
            settleApp();
            EXPECT_EQ(listQueryOf(searches().back()).count("px"), 0u);
            EXPECT_EQ(listQueryOf(searches().back())["page"], "3");
        }
        stack->popToRootViewControllerAnimated(false);
        list.reset();
        settleApp();
        EXPECT_TRUE(ui::test::alerts().empty());
    }
}

TEST_F(HotelListViewControllerTest, AFurtherPageLaterThanTheTimeOutIsReloadedExactly) {
    timeOutPageTwoAndChoose("重新加载");
}

TEST_F(HotelListViewControllerTest, CarryingOnAfterATimedOutPageAsksForItAgain) {
    timeOutPageTwoAndChoose("取消");
}

TEST_F(HotelListViewControllerTest, ASearchWithoutHotelsShowsTheApologyAlsoAfterComingBack) {
    server.replaceReply(kListSearchPath,
                        R"({"isok":1,"result":{"total":0,"pages":0,"keyname":"北京","hotels":[]}})", 1);
    openList();
    EXPECT_TRUE(list->hotelListArray().empty());
    EXPECT_TRUE(table().isHidden());
    ASSERT_NE(list->noHotelLabel(), nullptr);
    EXPECT_TRUE(ui::test::findVisibleViewWithText(*list->view(), HotelListViewController::kNoHotelText));

    // Another screen is put on top and removed again, so the list appears a second time without a
    // new search. The apology must survive this and must not be added again on each appearance.
    stack->pushViewController(ScreenFactory::shared().create("HotelDetailViewController"));
    settleApp();
    stack->popViewController();
    ui::test::finishAnimations();
    settleApp();
    EXPECT_EQ(stack->topViewController(), list);
    EXPECT_TRUE(table().isHidden());
    EXPECT_EQ(ui::test::findVisibleViewsWithText(*list->view(), HotelListViewController::kNoHotelText).size(),
              1u)
        << "one label, not one more per visit";
}

TEST_F(HotelListViewControllerTest, TheRecommendedTabAsksUntilAnAnswerHasHotels) {
    openList();
    ASSERT_NE(list->listTabView(), nullptr);
    server.replaceReply(kCommendPath, R"({"isok":1,"result":[]})", 1);
    list->tabRecommendButton1Clicked();
    settleApp();
    // An empty answer leaves commendSel true, which marks the recommended hotels as still to be
    // fetched. The second visit therefore asks again, the hotels it brings set the flag to false,
    // and the third visit sends nothing.
    EXPECT_EQ(server.requestCount(kCommendPath), 1u);
    EXPECT_EQ(list->searchType(), 3);
    EXPECT_TRUE(list->commendTableview_()->isHidden());
    EXPECT_TRUE(list->commendSel());
    EXPECT_FALSE(loadingAnimation::isLoadingAnimationShown());

    list->tabAllButtonClicked();
    EXPECT_EQ(list->searchType(), 1);
    EXPECT_FALSE(list->hotelListView()->isHidden());
    list->tabRecommendButton1Clicked();
    settleApp();
    ASSERT_EQ(server.requestCount(kCommendPath), 2u);
    EXPECT_EQ(listQueryOf(server.requests(kCommendPath)[1])["cityid"], "0101");
    EXPECT_FALSE(list->commendTableview_()->isHidden());
    EXPECT_FALSE(list->commendSel());
    ASSERT_FALSE(list->commendHotelsArray().empty());
    const auto rows = ui::test::rowTexts(*list->commendTableview_(), 0);
    ASSERT_EQ(rows.size(), list->commendHotelsArray().size());
    // rfind with position 0 tests only whether the row's text begins with the hotel's name; the
    // price and the other labels follow it in the same text.
    EXPECT_EQ(rows[0].rfind(list->commendHotelsArray()[0]->hotelName.stringValue(), 0), 0u) << rows[0];

    list->tabAllButtonClicked();
    list->tabRecommendButton1Clicked();
    settleApp();
    EXPECT_EQ(server.requestCount(kCommendPath), 2u) << "later visits send nothing";
    const std::size_t before = searches().size();
    ASSERT_TRUE(
        ui::test::dragTo(*list->commendTableview_(), list->commendTableview_()->maximumContentOffset()));
    settleApp();
    EXPECT_EQ(searches().size(), before) << "the recommended table never pages";
}

TEST_F(HotelListViewControllerTest, ATouchedHotelOpensItsDetailWithTheStayDates) {
    openList();
    const auto item = list->hotelListArray()[2];
    ASSERT_TRUE(ui::test::tapRow(table(), {0, 2}));
    settleApp();
    auto detail = std::dynamic_pointer_cast<PlaceholderScreen>(stack->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->className(), "HotelDetailViewController");
    EXPECT_EQ(detail->values().value("startTime").stringValue(), "2013-05-01");
    EXPECT_EQ(detail->values().value("endTime").stringValue(), "2013-05-02");
    const auto* entry = detail->values().find("hotelItem");
    ASSERT_NE(entry, nullptr);
    // The pointer form of any_cast gives null when the stored type differs, so the entry has to
    // hold exactly a shared pointer to a HotelItem. The comparison below is then one of pointers:
    // the detail screen gets the very object the row showed.
    const auto* given = std::any_cast<std::shared_ptr<HotelItem>>(&entry->object);
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(*given, item);

    stack->popViewController();
    ui::test::finishAnimations();
    settleApp();
    // The hotels have rows 0 to 9, so row 10 has no hotel behind it. Touching it must be ignored
    // rather than used as an index into the array.
    list->didSelectRowAtIndexPath(table(), {0, 10}); // the closing row
    settleApp();
    EXPECT_EQ(stack->topViewController(), list);
}

TEST_F(HotelListViewControllerTest, TheNextPageFetchesOnlyThePicturesOfRowsNewInView) {
    // Overrides the "yes" of the fixture's set-up and must come before the list opens, since the
    // rows choose their layout from it.
    defaults().setString(HotelListViewCell::kLiuLiangBoolKey, "no");
    // Every row in view shows its photo.
    auto photosShown = [&] {
        return support::spinMainUntil(
            [&] {
                for (const auto& cell : table().visibleCells()) {
                    auto row = std::dynamic_pointer_cast<HotelListViewCell>(cell);
                    // The closing row is no hotel cell, so its cast gives null and it is passed
                    // over. A picture counts as shown once its loaded address is set.
                    if (row && row->pictureView()->loadedAddress().empty())
                        return false;
                }
                return true;
            },
            10);
    };
    openList();
    ASSERT_TRUE(photosShown());
    EXPECT_GT(server.requestCount("/interface/hotelpic.php"), 0u);
    // Every picture load has ended: a page asked while one still runs would
    // wait out the service's hold and could be dropped on a slow machine.
    ASSERT_TRUE(settleApp());
    scrollToEnd();
    settleApp();
    ASSERT_TRUE(photosShown());
    ASSERT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2"}));
    std::set<std::string> asked;
    for (const auto& request : server.requests("/interface/hotelpic.php"))
        asked.insert(request.rawQuery);
    // The set keeps each picture's query once while the server counts each request. The two agree
    // only if no picture was fetched again when the table was reloaded with 20 rows.
    EXPECT_EQ(asked.size(), server.requestCount("/interface/hotelpic.php"))
        << "the reload after page 2 asked no picture twice";
}

// A further page accepted with an empty list ends the paging: the rows
// already shown stay, the table with them, and no apology takes their
// place. Only a first page shows the apology. (A refused further page is a
// failure: the test of refused and unreadable further pages above.)
TEST_F(HotelListViewControllerTest, AFurtherPageWithoutHotelsEndsThePagingAndKeepsTheRows) {
    {
        openList();
        server.clearRequests();
        // The reply still claims 64 hotels on 7 pages, so the page count alone would let the list
        // go on asking. The empty array is what has to end the paging.
        server.replaceReply(kListSearchPath,
                            R"({"isok":1,"result":{"total":64,"pages":7,"keyname":"","hotels":[]}})", 1);
        scrollToEnd();
        settleApp();
        EXPECT_EQ(pagesAsked(), std::vector<std::string>{"2"});
        EXPECT_EQ(list->hotelListArray().size(), 10u) << "the first page's rows stay";
        EXPECT_FALSE(table().isHidden());
        EXPECT_EQ(ui::test::findVisibleViewWithText(*list->view(), HotelListViewController::kNoHotelText),
                  nullptr);
        EXPECT_TRUE(list->footerView()->isHidden());
        EXPECT_TRUE(list->mapMoreButton()->isHidden());
        EXPECT_FALSE(list->getMoreBool());
        EXPECT_TRUE(ui::test::alerts().empty());
        scrollToEnd();
        EXPECT_TRUE(closingRowShows());
        // A fresh approach to the end after the empty page. The flag getMoreBool is false again
        // here, so it does not stop the scroll from asking; the ended paging must.
        scrollToTop();
        scrollToEnd();
        settleApp();
        EXPECT_EQ(pagesAsked(), std::vector<std::string>{"2"}) << "paging has ended";
        list->backButtonClicked();
        ui::test::finishAnimations();
        list.reset();
        settleApp();
    }
}

// The recommended tab while page 2 is held cancels the page on the same
// service: the page goes back as if it had failed quietly, and the next
// scroll on "全部" asks it again.
TEST_F(HotelListViewControllerTest, TheRecommendedTabWhileAPageIsHeldGivesThePageBack) {
    openList();
    askHeldPage(1);
    list->tabRecommendButton1Clicked();
    // The cancelled page leaves the network; the recommended call waits out the service's hold.
    support::spinMainUntil([] { return HTTPRequest::sharedQueue().operationCount() == 0; }, 5);
    // The clock is moved only after the cancelled page has left the queue, because the recommended
    // request waits for the hold counted on it. Without the jump the wait for that request would
    // run into its limit.
    ui::test::advance(4);
    ASSERT_TRUE(support::spinMainUntil([&] { return server.requestCount(kCommendPath) >= 1; }, 5));
    server.releaseReplies(kListSearchPath);
    server.clearScript(kListSearchPath);
    settleApp();
    EXPECT_FALSE(list->commendHotelsArray().empty());
    EXPECT_TRUE(list->footerView()->isHidden());
    // The cancelled page is fully undone: the flag is free again and the page number is back at 1.
    // If either were left as it was during the request, the scroll below would send nothing or
    // would skip to page 3.
    EXPECT_FALSE(list->getMoreBool());
    EXPECT_EQ(list->page(), 1);
    list->tabAllButtonClicked();
    scrollToTop();
    scrollToEnd();
    settleApp();
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2", "2"}));
    EXPECT_EQ(list->hotelListArray().size(), 20u);
    EXPECT_EQ(hotelIds().size(), 20u);
}

TEST_F(HotelListViewControllerTest, AListGoneWhileItsPageIsHeldIsNeverCalledBack) {
    openList();
    askHeldPage(1);
    core::Log::Capture log;
    list->backButtonClicked();
    ui::test::finishAnimations();
    // The weak pointer shows whether something else still owns the list. After the back animation
    // has ended the test holds the last strong one, so if the pending request or its callback kept
    // another, expired() would be false.
    std::weak_ptr<HotelListViewController> gone = list;
    list.reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(log.contains(HotelListViewController::kDeallocLine));
    // The held reply arrives after its list has gone. The app must settle as usual, with the home
    // screen on top and no alert raised for a search nobody waits for.
    server.releaseReplies(kListSearchPath);
    EXPECT_TRUE(settleApp());
    EXPECT_EQ(stack->topViewController(), root);
    EXPECT_TRUE(ui::Popup::openPopups().empty());
}

// A remembered place whose keyword category had no key: the list's own
// search names the place's id the way the home screen's first search does.
TEST_F(HotelListViewControllerTest, APlaceWithoutItsCategoryKeyIsSearchedAsAMapPlace) {
    openList();
    struct Case {
        const char* what;
        core::Value entry;
    };
    // The key can be empty, null or absent, and each must end in the same parameter. Used as it
    // stands it would make a parameter with no name or one named "(null)", so both names are
    // looked for below.
    const Case cases[] = {
        {"an empty key", core::Value::dictionary({{"id", "7"}, {"name", "北京站"}, {"key", ""}})},
        {"a null key", core::Value::dictionary({{"id", "7"}, {"name", "北京站"}, {"key", core::Value()}})},
        {"no key", core::Value::dictionary({{"id", "7"}, {"name", "北京站"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.clearRequests();
        list->SearchClick(c.entry, 0);
        settleApp();
        ASSERT_EQ(searches().size(), 1u);
        const auto query = listQueryOf(searches()[0]);
        EXPECT_EQ(query.count(""), 0u) << "no parameter without a name";
        EXPECT_EQ(query.count("(null)"), 0u);
        ASSERT_EQ(query.count("mapbarid"), 1u);
        EXPECT_EQ(query.at("mapbarid"), "7");
    }
}

TEST_F(HotelListViewControllerTest, BeforeSystem7TheBarAndTheListSitHigher) {
    std::map<std::string, std::pair<double, double>> tops; // system -> (back button y, tab bar y)
    for (const char* system : {"6.1", "7.0"}) {
        // Set before the screen is made, because the positions are worked out while its view is
        // being built and a later change would not move them.
        ui::test::useSystemVersion(system);
        auto screen = HotelListViewController::create();
        screen->setListType(1);
        screen->setKeyName("北京");
        (void)screen->view();
        const auto backs = ui::test::findViews<ui::Button>(*screen->view());
        // Stays at -1 when no button carries the back action. Were the button missing on both
        // systems, the difference would be 0 and the check for 20 would fail. It is found by its
        // action because it has no accessor of its own here.
        double backY = -1;
        for (const auto& button : backs) {
            auto actions = button->actionsForControlEvent(ui::controlEvent::kTouchUpInside);
            if (std::find(actions.begin(), actions.end(), "backButtonClicked:") != actions.end())
                backY = button->frame().origin.y;
        }
        tops[system] = {backY, screen->hotelListView()->frame().origin.y};
        EXPECT_EQ(screen->locationPanel()->titleLabel()->text(), "距\"北京\"的酒店");
    }
    // On 7.0 the back button lies 20 points lower than on 6.1, but the list only 10, so the two
    // offsets are kept apart and cannot be replaced by one shift of the whole screen.
    EXPECT_EQ(tops["7.0"].first - tops["6.1"].first, 20);
    EXPECT_EQ(tops["7.0"].second - tops["6.1"].second, 10);
}

// ===================================================================
// The map page

constexpr const char* kAddressPath = "/v20/getAddressByLatLng.php";

// Writes a coordinate with six decimals, as the search query does: 31.2 becomes "31.200000".
// Comparing texts in this form avoids parsing the query back into numbers.
std::string degrees(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

// Adds the map page to the list fixture. The simulated position is shared by the whole process, so
// it is reset on both sides: before the test to start from a known state, and after the base has
// released the list so that none of its changes reach the next test.
class HotelListMapTest : public HotelListViewControllerTest {
protected:
    void SetUp() override {
        HotelListViewControllerTest::SetUp();
        location::LocationSimulator::shared().reset();
    }
    void TearDown() override {
        HotelListViewControllerTest::TearDown();
        location::LocationSimulator::shared().reset();
    }

    map::MapView& mapView() { return *list->mapView(); }
    void showMap() {
        // The animation has to finish and the app to settle before pins or regions are read, since
        // the map joins its page during the switch.
        list->mapButtonClicked();
        ui::test::finishAnimations();
        settleApp();
    }
    ui::GestureRecognizer& press() { return *mapView().gestureRecognizers().front(); }
    // A finger on the map's point (160, 300), held for `changes` moves.
    bool longPress(int changes = 0) {
        // The touch is delivered in window coordinates, so the map's point is converted first; a
        // null target view stands for the window. The result is false when the recognizer does not
        // accept the beginning, and then no later states are sent.
        const ui::Point at = mapView().convertPointToView({160, 300}, nullptr);
        if (!ui::test::fire(press(), ui::GestureRecognizerState::Began, {}, at))
            return false;
        for (int i = 0; i < changes; ++i)
            ui::test::fire(press(), ui::GestureRecognizerState::Changed, {}, at);
        ui::test::fire(press(), ui::GestureRecognizerState::Ended, {}, at);
        return true;
    }
    std::vector<std::shared_ptr<MyMKAnnotation>> hotelPins() {
        std::vector<std::shared_ptr<MyMKAnnotation>> pins;
        // The map's annotations also include the user's position and the point of a long press.
        // The cast keeps only the hotels' pins, so their count can be compared with the hotel
        // list.
        for (const auto& annotation : mapView().annotations())
            if (auto pin = std::dynamic_pointer_cast<MyMKAnnotation>(annotation))
                pins.push_back(pin);
        return pins;
    }
    // An index is the hotel's place in the list. Together with the number of pins this finds
    // doubles: ten pins with nine indexes would mean that one hotel was pinned twice.
    std::set<std::int32_t> pinIndexes() {
        std::set<std::int32_t> indexes;
        for (const auto& pin : hotelPins())
            indexes.insert(pin->index());
        return indexes;
    }
};

TEST_F(HotelListMapTest, TheMapIsBuiltWithItsHintAndFourButtons) {
    openList();
    EXPECT_EQ(mapView().frame(), (ui::Rect{0, 0, 320, ui::Screen::mainScreen().bounds().height() - 38}));
    EXPECT_EQ(mapView().superview(), nullptr) << "the map joins its page on the first switch";
    const auto* recognizer = dynamic_cast<ui::LongPressGestureRecognizer*>(&press());
    ASSERT_NE(recognizer, nullptr);
    EXPECT_EQ(recognizer->minimumPressDuration(), 1.0);
    EXPECT_NE(ui::test::findVisibleViewWithText(*list->mapTopImg(), HotelListViewController::kMapHint),
              nullptr);
    // The buttons are 49 points high and 59 apart, which leaves gaps of 10. They are children of
    // the map itself, so they exist before the map is put on its page and move with it.
    const std::vector<std::pair<ui::Button*, double>> buttons{{list->pressButton().get(), 51},
                                                              {list->locateButton().get(), 110},
                                                              {list->mapSiftButton().get(), 169},
                                                              {list->mapMoreButton().get(), 228}};
    for (const auto& [button, y] : buttons) {
        EXPECT_EQ(button->frame(), (ui::Rect{260, y, 49, 49}));
        EXPECT_EQ(button->superview(), list->mapView().get());
    }
    // The first button centres on the pressed point, so it stays hidden until a long press has set
    // one.
    EXPECT_TRUE(list->pressButton()->isHidden());
    EXPECT_FALSE(list->locateButton()->isHidden());
    EXPECT_FALSE(list->mapMoreButton()->isHidden()) << "64 hotels: more pages";

    showMap();
    EXPECT_EQ(mapView().superview(), list->mapViews().get());
    EXPECT_TRUE(mapView().showsUserLocation());
    EXPECT_EQ(mapView().userLocation()->title(), std::optional<std::string>("当前位置"));
    EXPECT_EQ(pinIndexes().size(), 10u);
    // The switch back and again adds no pin twice.
    list->catButtonClicked();
    ui::test::finishAnimations();
    showMap();
    EXPECT_EQ(hotelPins().size(), 10u);
}

TEST_F(HotelListMapTest, ALongPressSearchesOnceAroundItsPointAndTheNextPageKeepsIt) {
    openList();
    list->setHotelServices("wifi");
    showMap();
    // Three moves follow the beginning before the finger lifts. A search started for each state
    // would log several requests instead of the one expected below.
    ASSERT_TRUE(longPress(3)); // held: only the beginning counts
    const location::Coordinate point = list->location_center();
    EXPECT_TRUE(list->pressBool());
    EXPECT_FALSE(list->pressButton()->isHidden());
    EXPECT_EQ(list->areaHotelKeyType(), 1);
    EXPECT_EQ(list->searchType(), 2);
    ASSERT_NE(list->pointAnnotation(), nullptr);
    EXPECT_EQ(list->pointAnnotation()->coordinate().latitude, point.latitude);
    // Checked before the app settles: the old pins are removed by the press itself and not by the
    // answer, which only brings the new ones.
    EXPECT_TRUE(hotelPins().empty()) << "the old pins go with the press";
    settleApp();
    ASSERT_EQ(searches().size(), 2u);
    auto pressed = listQueryOf(searches()[1]);
    EXPECT_EQ(pressed["lat"], degrees(point.latitude));
    EXPECT_EQ(pressed["lng"], degrees(point.longitude));
    EXPECT_EQ(pressed["page"], "1");
    EXPECT_EQ(pressed["services"], "wifi");
    EXPECT_EQ(pressed["tm1"], "2013-05-01");
    // The press turns the city search into one around a point, so the city must leave the query
    // while the facilities and the stay remain.
    EXPECT_EQ(pressed.count("cityid"), 0u);
    EXPECT_EQ(hotelPins().size(), list->hotelListArray().size());

    // Button 4, tapped twice while the page travels: one request.
    const std::size_t firstPage = list->hotelListArray().size();
    server.holdReplies(kListSearchPath);
    list->mapButtons_Sel(*list->mapMoreButton());
    list->mapButtons_Sel(*list->mapMoreButton());
    ASSERT_TRUE(server.waitForRequests(kListSearchPath, 3, 5));
    // The page number goes up when the request is sent, not when it is answered. A failure
    // therefore has to take it back, which the tests of failed pages check.
    EXPECT_EQ(list->page(), 2);
    server.releaseReplies(kListSearchPath);
    settleApp();
    ASSERT_EQ(searches().size(), 3u);
    auto next = listQueryOf(searches()[2]);
    EXPECT_EQ(next["page"], "2");
    EXPECT_EQ(next["lat"], degrees(point.latitude));
    EXPECT_EQ(next["lng"], degrees(point.longitude));
    EXPECT_EQ(next["services"], "wifi");
    // Each hotel of both pages once.
    EXPECT_GT(list->hotelListArray().size(), firstPage);
    // The count of pins and the count of distinct indexes both equal the number of hotels, so page
    // 2 was appended: it neither pinned page 1 again nor restarted its indexes at 0.
    EXPECT_EQ(hotelPins().size(), list->hotelListArray().size());
    EXPECT_EQ(pinIndexes().size(), list->hotelListArray().size());

    // The radius then searches around the press point.
    list->priceSelectResult("3000");
    settleApp();
    // The last request is read, and it must still hold the pressed point: a radius chosen after a
    // press is measured from there and not from the phone.
    auto radius = listQueryOf(searches().back());
    EXPECT_EQ(radius["lat"], degrees(point.latitude));
    EXPECT_EQ(radius["juli"], "3000");
    EXPECT_EQ(radius["page"], "1");
    EXPECT_EQ(hotelPins().size(), list->hotelListArray().size()) << "page 1 replaced every pin";
}

// On the map page a refused or unreadable answer is a failed search as on
// the list: a long press's search and a further page keep the hotels, no
// apology shows, and the alert's reload sends the same search again.
TEST_F(HotelListMapTest, ARefusedSearchOfTheMapPageKeepsTheHotelsAndOffersTheReload) {
    for (const FailedSearchAnswer& answer : failedSearchAnswers()) {
        if (std::string(answer.closingButton) != "取消")
            continue;
        SCOPED_TRACE(answer.what);
        openList();
        showMap();
        const std::size_t hotels = list->hotelListArray().size();
        ASSERT_GT(hotels, 0u);

        // A long press's search.
        answer.script(server);
        ASSERT_TRUE(longPress());
        settleApp();
        server.clearScript(kListSearchPath);
        ASSERT_EQ(ui::test::alerts().size(), 1u);
        EXPECT_EQ(ui::test::alerts()[0].message, answer.message);
        EXPECT_EQ(list->hotelListArray().size(), hotels);
        EXPECT_EQ(list->noHotelLabel(), nullptr);
        // Noted before the reload, so that the query sent again can be compared as a whole, with
        // its coordinates and its page.
        const std::string pressQuery = searches().back().rawQuery;
        ASSERT_TRUE(ui::test::pressAlertButton("重新加载"));
        settleApp();
        EXPECT_EQ(searches().back().rawQuery, pressQuery) << "the press's search again";
        EXPECT_EQ(hotelPins().size(), list->hotelListArray().size());

        // The map's next page.
        const std::size_t shown = list->hotelListArray().size();
        // Whatever page the press's search left is the one to keep. Reading it here rather than
        // expecting a fixed number keeps the check tied to the state just before the failure.
        const std::int32_t page = list->page();
        answer.script(server);
        list->mapButtons_Sel(*list->mapMoreButton());
        settleApp();
        server.clearScript(kListSearchPath);
        ASSERT_EQ(ui::test::alerts().size(), 1u);
        EXPECT_EQ(ui::test::alerts()[0].message, answer.message);
        EXPECT_EQ(list->hotelListArray().size(), shown);
        EXPECT_EQ(list->page(), page) << "the page did not arrive";
        ASSERT_TRUE(ui::test::pressAlertButton("取消"));
        stack->popToRootViewControllerAnimated(false);
        list.reset();
        settleApp();
        server.clearRequests();
    }
}

// A long press whose search fails, its alert closed: the hotels on show are still the list's, so
// their pins come back and the map's next page continues the list's query, not the press's.
TEST_F(HotelListMapTest, ALongPressWhoseSearchFailsLeavesTheListsQueryForTheNextPage) {
    for (const FailedSearchAnswer& answer : failedSearchAnswers()) {
        SCOPED_TRACE(answer.what);
        openList();
        showMap();
        const std::size_t hotels = list->hotelListArray().size();
        // The full set of pins is confirmed first, because the press removes them; only then does
        // finding the same number after the failure prove that they were put back.
        ASSERT_EQ(hotelPins().size(), hotels);
        answer.script(server);
        ASSERT_TRUE(longPress());
        settleApp();
        server.clearScript(kListSearchPath);
        ASSERT_EQ(ui::test::alerts().size(), 1u);
        ASSERT_TRUE(ui::test::pressAlertButton(answer.closingButton));
        EXPECT_EQ(list->searchType(), 1);
        EXPECT_EQ(hotelPins().size(), hotels) << "the list's pins are back";

        list->mapButtons_Sel(*list->mapMoreButton());
        settleApp();
        // The list must be a city search again, so the next page names a city and no coordinates.
        // A type left at 2 would continue around a point whose first page never arrived.
        auto next = listQueryOf(searches().back());
        EXPECT_EQ(next["page"], "2");
        EXPECT_FALSE(next["cityid"].empty());
        EXPECT_EQ(next.count("lat"), 0u);
        EXPECT_EQ(pinIndexes().size(), list->hotelListArray().size());
        stack->popToRootViewControllerAnimated(false);
        list.reset();
        settleApp();
        server.clearRequests();
    }
}

TEST_F(HotelListMapTest, TheCityListsNextMapPageKeepsItsFacilities) {
    openList();
    list->setHotelServices("wifi");
    showMap();
    list->mapButtons_Sel(*list->mapMoreButton());
    settleApp();
    ASSERT_EQ(searches().size(), 2u);
    auto next = listQueryOf(searches()[1]);
    EXPECT_EQ(next["page"], "2");
    EXPECT_EQ(next["services"], "wifi");
    EXPECT_FALSE(next["cityid"].empty());
    // No radius or position was chosen, so neither may slip into the query just because the page
    // was asked for from the map.
    EXPECT_EQ(next.count("juli"), 0u);
    EXPECT_EQ(next.count("lat"), 0u);
    EXPECT_EQ(pinIndexes().size(), list->hotelListArray().size());
    EXPECT_EQ(hotelPins().size(), 20u);
}

TEST_F(HotelListMapTest, FittingNeedsThreeAnnotationsOfAnyKind) {
    openList();
    map::MapView& map = mapView();
    const auto before = map.regionChanges().size();
    std::vector<map::MapPoint> points;
    for (double lat : {31.20, 31.25}) {
        auto pin = MyMKAnnotation::create();
        pin->setCoordinate({lat, 121.40 + lat - 31});
        // The longitude moves with the latitude, 31.20 giving 121.60 and 31.25 giving 121.65, so
        // the two pins span a rectangle with both sides above zero.
        map.addAnnotation(pin);
        points.push_back(map::mercator::pointForCoordinate(pin->coordinate()));
    }
    list->allMapViewToFitAnnotations(map, true);
    EXPECT_EQ(map.regionChanges().size(), before) << "two pins: the region stays";
    auto marker = map::PointAnnotation::create();
    marker->setCoordinate({40, 116});
    map.addAnnotation(marker);
    // The marker brings the count to three and so allows the fit, but it does not take part in it:
    // the expected region is computed from the two hotel pins alone. Including its point at 40,
    // 116 would zoom far out.
    list->allMapViewToFitAnnotations(map, true);
    ASSERT_EQ(map.regionChanges().size(), before + 1);
    const auto fitted = map::mercator::regionForMapRect(map::mercator::boundingRectForPoints(points));
    EXPECT_EQ(map.region().center.latitude, fitted.center.latitude);
    EXPECT_EQ(map.region().span.longitudeDelta, fitted.span.longitudeDelta);
    EXPECT_TRUE(map.regionChanges().back().animated);
}

TEST_F(HotelListMapTest, AMapWithoutHotelsAddsNoPinsAndKeepsItsRegion) {
    auto empty = HotelListViewController::create();
    stack->pushViewController(empty);
    ui::test::finishAnimations();
    settleApp();
    empty->mapButtonClicked();
    ui::test::finishAnimations();
    settleApp();
    // No pins means that there is nothing to fit, and the region must then be left alone instead
    // of being computed from an empty set of points.
    EXPECT_TRUE(empty->locationArray().empty());
    EXPECT_TRUE(empty->mapView()->regionChanges().empty());
    stack->popViewController();
    ui::test::finishAnimations();
}

// A hotel whose position the reply cannot give (no number, out of range,
// missing) gets no pin: no blank pin in the sea. The others keep their place
// in the list, and a later page pins only its own hotels.
TEST_F(HotelListMapTest, AHotelWithoutAReadablePositionGetsNoPin) {
    // The coordinates are passed as raw JSON, so a case chooses between a string, a bare number
    // and null; a null pointer leaves the field out altogether.
    auto hotel = [](int id, const char* lat, const char* lng) {
        std::string entry =
            R"({"id":")" + std::to_string(id) + R"(","hotelname":"酒店)" + std::to_string(id) + "\"";
        if (lat != nullptr)
            entry += std::string(R"(,"lat":)") + lat;
        if (lng != nullptr)
            entry += std::string(R"(,"lng":)") + lng;
        return entry + "}";
    };
    // Only hotels 1 and 6 can be placed. The second has a latitude that is no number, the third no
    // longitude, the fourth a latitude above 90, the fifth a longitude below -180, and the seventh
    // nulls for both.
    server.replaceReply(kListSearchPath,
                        R"({"isok":1,"result":{"total":15,"pages":2,"hotels":[)" +
                            hotel(1, "\"31.23\"", "121.47") + "," + hotel(2, "\"abc\"", "\"121.47\"") + "," +
                            hotel(3, "\"31.2\"", nullptr) + "," + hotel(4, "95", "121.4") + "," +
                            hotel(5, "31.2", "\"-200\"") + "," + hotel(6, "\"31.25\"", "\"121.5\"") + "," +
                            hotel(7, "null", "null") + "]}}",
                        1);
    openList();
    ASSERT_EQ(list->hotelListArray().size(), 7u);
    showMap();
    // Hotels 1 and 6 keep the indexes 0 and 5 of the list. Numbering only the pinned hotels would
    // give 0 and 1, and the second pin would then open the wrong hotel.
    EXPECT_EQ(pinIndexes(), (std::set<std::int32_t>{0, 5}));
    for (const auto& pin : hotelPins()) {
        EXPECT_NE(pin->coordinate().latitude, 0);
        EXPECT_NE(pin->coordinate().longitude, 0);
    }
    list->mapButtons_Sel(*list->mapMoreButton());
    settleApp();
    // The two old pins stay and each hotel beyond the first seven adds one. If the later page went
    // through the whole list again, the two would be pinned twice.
    ASSERT_GT(list->hotelListArray().size(), 7u);
    EXPECT_EQ(hotelPins().size(), 2 + list->hotelListArray().size() - 7)
        << "the next page's hotels, once each";
}

TEST_F(HotelListMapTest, PinsTakeThePictureAndLabelsOfTheZoom) {
    openList();
    showMap();
    const auto centre = list->locationArray().front()->coordinate();
    struct Case {
        double span;
        const char* image;
        bool labels;
    };
    // On a map 320 points wide with tiles of 256, the visible longitude is 360 x 320 / 256 /
    // 2^zoom, or 450 / 2^zoom. The two spans are thus zoom 14 and zoom 15, and the larger picture
    // with its labels starts at 15.
    for (const Case& c :
         {Case{0.0274658203125, "mappin_bg.png", false}, Case{0.01373291015625, "mappin_bg2.png", true}}) {
        SCOPED_TRACE(c.image);
        mapView().setRegion({centre, {c.span, c.span}});
        settleApp();
        // Pins outside the region have no view and are skipped below, so the count makes sure that
        // the loop has checked at least one.
        int seen = 0;
        for (const auto& pin : hotelPins()) {
            auto view = std::dynamic_pointer_cast<MyMKAnnotationView>(mapView().viewForAnnotation(pin.get()));
            if (!view)
                continue;
            ++seen;
            EXPECT_EQ(view->image()->name(), c.image);
            EXPECT_EQ(!view->hotelName()->isHidden(), c.labels);
            const auto& hotel = *list->hotelListArray()[static_cast<std::size_t>(pin->index())];
            EXPECT_EQ(view->jiage()->text(), hotel.hotelPrice.description());
            const std::string city = hotel.hotelEcityId.description();
            // The currency sign is looked at only when the labels show, as at the smaller zoom it
            // says nothing about the city. The city rule is the one of the list's rows: 3201 or
            // 3301 anywhere in the id.
            if (c.labels) {
                EXPECT_EQ(view->fuhao()->isHidden(),
                          city.find("3201") != std::string::npos || city.find("3301") != std::string::npos);
            }
        }
        EXPECT_GT(seen, 0);
    }
}

TEST_F(HotelListMapTest, PinsOfNanjingAndHangzhouHotelsShowNoCurrencySign) {
    ItemList<HotelItem> hotels;
    // The city with the sign stands between the two without it, so a setting carried over from the
    // pin before would show in the result.
    for (const char* city : {"3201", "0101", "3301"}) {
        auto hotel = std::make_shared<HotelItem>();
        hotel->hotelShortName = core::Value(std::string("店") + city);
        hotel->hotelPrice = core::Value(std::string("299"));
        hotel->hotelScores = core::Value(std::string("4.6"));
        hotel->hotelXingji = core::Value(std::string("舒适型"));
        hotel->hotelEcityId = core::Value(std::string(city));
        hotel->hotelLat = core::Value(std::string("31.23"));
        hotel->hotelLng = core::Value(std::string("121.47"));
        hotels.push_back(hotel);
    }
    auto screen = HotelListViewController::create();
    screen->setHotelListArray(hotels);
    stack->pushViewController(screen);
    ui::test::finishAnimations();
    settleApp();
    screen->mapView()->setRegion({{31.23, 121.47}, {0.01, 0.01373291015625}}); // zoom 15
    screen->getMoreMap();
    std::vector<std::string> seen;
    // Each view is asked for directly from the screen's own callback instead of being read off the
    // map, because the three hotels share one position and the order has to be certain.
    for (const auto& annotation : screen->locationArray()) {
        auto pin = std::dynamic_pointer_cast<MyMKAnnotationView>(
            screen->mapViewViewForAnnotation(*screen->mapView(), annotation));
        ASSERT_NE(pin, nullptr);
        EXPECT_EQ(pin->image()->name(), "mappin_bg2.png");
        seen.push_back(pin->hotelName()->text() + " " + (pin->fuhao()->isHidden() ? "" : "¥") +
                       pin->jiage()->text() + " " + pin->hotelComment()->text() + " " +
                       pin->hotelXingji()->text() + (pin->hotelName()->isHidden() ? " (hidden)" : ""));
        auto button = std::dynamic_pointer_cast<ui::Control>(pin->rightCalloutAccessoryView());
        ASSERT_NE(button, nullptr);
        // The tag is the only link from the callout's button back to its hotel, so it must equal
        // the pin's index in the list.
        EXPECT_EQ(button->tag(), annotation->index());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"店3201 299 4.6分 舒适型", "店0101 ¥299 4.6分 舒适型",
                                              "店3301 299 4.6分 舒适型"}));
    stack->popViewController();
    ui::test::finishAnimations();
}

TEST_F(HotelListMapTest, APinsCalloutOpensItsHotelWithTheStayDates) {
    openList();
    showMap();
    auto views = mapView().annotationViews();
    std::shared_ptr<MyMKAnnotationView> pin;
    // Takes the first view that belongs to a hotel; the user's position has a view of another
    // type, for which the cast gives null and the loop goes on.
    for (const auto& view : views)
        if ((pin = std::dynamic_pointer_cast<MyMKAnnotationView>(view)))
            break;
    ASSERT_NE(pin, nullptr);
    EXPECT_TRUE(pin->canShowCallout());
    auto button = std::dynamic_pointer_cast<ui::Control>(pin->rightCalloutAccessoryView());
    ASSERT_NE(button, nullptr);
    // The order of the map's views need not follow the list, so the expected hotel is looked up
    // through the button's tag before the tap.
    const auto index = static_cast<std::size_t>(button->tag());
    const auto item = list->hotelListArray()[index];
    button->sendActionsForControlEvents(ui::controlEvent::kTouchUpInside);
    settleApp();
    auto detail = std::dynamic_pointer_cast<PlaceholderScreen>(stack->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->className(), "HotelDetailViewController");
    EXPECT_EQ(detail->values().value("startTime").stringValue(), "2013-05-01");
    EXPECT_EQ(detail->values().value("endTime").stringValue(), "2013-05-02");
    const auto* given =
        std::any_cast<std::shared_ptr<HotelItem>>(&detail->values().find("hotelItem")->object);
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(*given, item);
}

TEST_F(HotelListMapTest, TheLocateButtonNeedsTheServiceAndTheMapFailureIsSaid) {
    openList();
    showMap();
    location::LocationSimulator::shared().setServicesEnabled(false);
    const auto region = mapView().region();
    list->mapButtons_Sel(*list->locateButton());
    settleApp();
    // The home screen below hears of the switch too and says so in its own words.
    auto said = [](const char* message) {
        for (const auto& alert : ui::test::alerts())
            if (alert.message == message)
                return alert.buttons;
        return std::vector<std::string>{};
    };
    // Several alerts may be up at once, so the helper searches by message instead of reading the
    // top one. It gives an empty list when the message was not shown, which fails this comparison.
    EXPECT_EQ(said(HotelListViewController::kLocationOffMessage), std::vector<std::string>{"确定"});
    EXPECT_EQ(mapView().region().center.latitude, region.center.latitude);
    EXPECT_EQ(mapView().region().span.latitudeDelta, region.span.latitudeDelta);
    // Closes the alerts one after another until none with this button is left, so that the map
    // failure below is reported on a clear screen.
    while (ui::test::pressAlertButton("确定"))
        settleApp();

    mapView().failLoadingMap(map::MapView::loadingError());
    EXPECT_EQ(said(HotelListViewController::kMapFailedMessage), std::vector<std::string>{"确定"});
    ui::test::pressAlertButton("确定");
}

TEST_F(HotelListMapTest, TheSideButtonsCentreOnThePointAndOpenTheFilterThatCentresOnTheFirstHotel) {
    openList();
    showMap();
    ASSERT_TRUE(longPress());
    settleApp();
    const location::Coordinate point = list->location_center();
    list->mapButtons_Sel(*list->pressButton());
    // Centred exactly on the stored press point with a span of 0.05 degrees both ways. The whole
    // region is compared, so a change of the span fails as well as a wrong centre.
    EXPECT_EQ(mapView().region(), (map::CoordinateRegion{point, {0.05, 0.05}}));
    EXPECT_TRUE(mapView().regionChanges().back().animated);

    list->mapButtons_Sel(*list->mapSiftButton());
    settleApp();
    ui::test::finishAnimations();
    ASSERT_EQ(stack->topViewController()->className(), "SiftViewController");
    stack->popViewController();
    ui::test::finishAnimations();
    settleApp();
    // The filter's answer first moves the map to the first hotel, then searches again.
    const auto& first = *list->hotelListArray().front();
    // The region is read before the app settles, as the move comes first and the search's answer
    // may then replace the list. The reference to the first hotel is also used only up to that
    // point, because the old list may be gone afterwards.
    list->selsectSure(core::Value::dictionary());
    EXPECT_EQ(mapView().region().center.latitude, first.hotelLat.doubleValue());
    EXPECT_EQ(mapView().region().center.longitude, first.hotelLng.doubleValue());
    EXPECT_EQ(mapView().region().span.latitudeDelta, 0.05);
    settleApp();
}

TEST_F(HotelListMapTest, ADeniedAppCountsAsLocatableOnlyBeforeSystem42) {
    openList();
    location::LocationSimulator::shared().setAuthorizationStatus(location::AuthorizationStatus::Denied);
    // The authorization stays denied for both versions; only the system changes. Per-app
    // permission is taken into account from 4.2 on, so 4.1 still counts as usable and 4.2 does
    // not.
    for (const auto& [system, usable] : {std::pair{"4.1", true}, std::pair{"4.2", false}}) {
        SCOPED_TRACE(system);
        ui::test::useSystemVersion(system);
        list->startLocation();
        EXPECT_EQ(list->locationBool(), usable);
    }
    settleApp();
}

TEST_F(HotelListMapTest, BeforeSystem5ALongPressMarksNoPoint) {
    ui::test::useSystemVersion("4.3");
    openList();
    showMap();
    ASSERT_TRUE(longPress());
    // Only the marker is missing on the old system. The search around the pressed point goes out
    // as usual, which the second logged request shows.
    EXPECT_EQ(list->pointAnnotation(), nullptr);
    settleApp();
    EXPECT_EQ(searches().size(), 2u);
}

TEST_F(HotelListMapTest, ARefreshWhileTheMapShowsOnlyMovesThePosition) {
    location::LocationSimulator::shared().setPosition({31.2304, 121.4737});
    openList();
    showMap();
    ASSERT_TRUE(longPress()); // the search point: searchType 2
    settleApp();
    const auto before = searches().size();
    // The home screen has looked up an address already, so the count is compared with this value
    // and not with zero.
    const auto lookups = server.requestCount(kAddressPath); // the home screen's
    list->refreshButtonClicked();
    settleApp();
    ASSERT_TRUE(list->userLocation().has_value());
    // The new position is taken over, yet neither an address lookup nor a search follows. With the
    // search type at 2, a refresh that searched would replace the pressed point's hotels under the
    // traveller's eyes.
    EXPECT_EQ(list->userLocation()->coordinate().latitude, 31.2304);
    EXPECT_EQ(server.requestCount(kAddressPath), lookups);
    EXPECT_EQ(searches().size(), before);
}

// One request at a time: the address lookup waits behind the held search.
TEST_F(HotelListMapTest, AListGoneWhileItsPressSearchAndAddressAreHeldHearsNothing) {
    location::LocationSimulator::shared().setPosition({31.2304, 121.4737});
    openList();
    showMap();
    server.holdReplies(kListSearchPath);
    ASSERT_TRUE(longPress());
    ASSERT_TRUE(server.waitForRequests(kListSearchPath, 2, 5));
    list->catButtonClicked(); // the list again: a new position asks for its address
    ui::test::finishAnimations();
    location::LocationSimulator::shared().setPosition({31.3, 121.5});
    list->refreshButtonClicked();
    // The new position arrives on the main loop, so it is awaited before the list is taken down.
    // Only then is its address lookup pending behind the held search, and both have to be given
    // up.
    ASSERT_TRUE(support::spinMainUntil(
        [&] { return list->userLocation() && list->userLocation()->coordinate().latitude == 31.3; }, 5));
    EXPECT_TRUE(list->loactionBool());
    core::Log::Capture log;
    // Watched on its own because the map could outlive the list if it were kept by a recognizer,
    // an animation or a pending call.
    std::weak_ptr<map::MapView> map = list->mapView();
    list->backButtonClicked();
    ui::test::finishAnimations();
    std::weak_ptr<HotelListViewController> gone = list;
    list.reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(log.contains(HotelListViewController::kDeallocLine));
    server.releaseReplies(kListSearchPath);
    EXPECT_TRUE(map.expired()) << "the map goes with its list";
    ui::test::advance(4); // past the hold the lookup waited in
    // One more position after the list has gone: a location callback still registered for it would
    // run here.
    location::LocationSimulator::shared().setPosition({31.4, 121.6});
    EXPECT_TRUE(settleApp());
    EXPECT_EQ(stack->topViewController(), root);
    EXPECT_TRUE(ui::Popup::openPopups().empty());
}

// After a search of the list's own, a refused one is a failed search: the
// list keeps that search's totals, its place on the location panel and its
// next page, and the alert offers the reload.
TEST_F(HotelListMapTest, ARefusedSearchAfterOneOfTheListsOwnKeepsItsTotals) {
    openList();
    // A whole page: rows that fill the table ask for no further page at once.
    std::string hotels;
    for (int id = 9001; id <= 9010; ++id)
        hotels += (hotels.empty() ? "" : ",") + hotelEntry(id);
    server.replaceReply(
        kListSearchPath,
        R"({"isok":1,"result":{"total":64,"pages":7,"keyname":"北京","hotels":[)" + hotels + "]}}", 1);
    list->tabBarViewGradeButtonClicked();
    settleApp();
    // Confirms that the rating search was taken over, so that the totals checked after the refusal
    // are known to be its own and not those of the first search.
    ASSERT_EQ(list->totalHotels(), 64);
    ASSERT_FALSE(list->locationPanel()->isHidden());
    server.replaceReply(kListSearchPath, R"({"isok":0,"msg":""})", 1);
    list->tabBarViewNormalButtonClicked();
    settleApp();
    // The opening search, the rating sort and the refused one. A fourth would mean that the list
    // had asked for a further page by itself.
    ASSERT_EQ(searches().size(), 3u);
    ASSERT_EQ(ui::test::alerts().size(), 1u);
    EXPECT_EQ(ui::test::alerts()[0].message, "数据加载失败，是否重新加载");
    ASSERT_TRUE(ui::test::pressAlertButton("取消"));
    EXPECT_EQ(list->totalPage(), 7);
    EXPECT_EQ(list->totalHotels(), 64);
    EXPECT_EQ(list->keyName(), "北京");
    EXPECT_FALSE(list->locationPanel()->isHidden());
    EXPECT_FALSE(table().isHidden());
    EXPECT_EQ(list->hotelListArray().size(), 10u);
    EXPECT_EQ(ui::test::findVisibleViewWithText(*list->view(), HotelListViewController::kNoHotelText),
              nullptr);
    showMap();
    // The map page reads the same totals, so it shows whether the refusal left them alone there
    // too.
    EXPECT_EQ(list->mapTitleLabel()->text(), "全部（64）");
    EXPECT_FALSE(list->mapMoreButton()->isHidden()) << "the rating search's next page";
}

// A total below zero or not a number counts no hotels.
TEST_F(HotelListMapTest, ATotalThatIsNoCountShowsNone) {
    struct Case {
        const char* total;
        const char* title;
    };
    // The totals are raw JSON, so -5 is a number while the quoted ones are strings. Negative,
    // wordy and null totals count as 0, and "12" is read as the number in the string even though
    // the reply holds one hotel.
    for (const Case& c : {Case{"-5", "全部（0）"}, Case{"\"-5\"", "全部（0）"}, Case{"\"abc\"", "全部（0）"},
                          Case{"null", "全部（0）"}, Case{"\"12\"", "全部（12）"}}) {
        SCOPED_TRACE(c.total);
        openList();
        // The page count of -2 must come out as 0, which also keeps the list from asking for more
        // although one row does not fill the table.
        server.replaceReply(kListSearchPath,
                            std::string(R"({"isok":1,"result":{"total":)") + c.total +
                                R"(,"pages":-2,"hotels":[{"id":"9001","hotelname":"北京酒店"}]}})",
                            1);
        list->tabBarViewGradeButtonClicked();
        settleApp();
        showMap();
        EXPECT_EQ(list->mapTitleLabel()->text(), c.title);
        EXPECT_GE(list->totalHotels(), 0);
        EXPECT_EQ(list->totalPage(), 0);
        EXPECT_TRUE(list->mapMoreButton()->isHidden());
        stack->popToRootViewControllerAnimated(false);
        list.reset();
        settleApp();
    }
}

// "全部" after the recommended tab goes back to the long press's search:
// the next page is the press point's, not the city's.
TEST_F(HotelListMapTest, AllAfterTheRecommendedTabKeepsTheLongPressSearch) {
    openList();
    showMap();
    ASSERT_TRUE(longPress());
    const location::Coordinate point = list->location_center();
    settleApp();
    list->catButtonClicked();
    ui::test::finishAnimations();
    list->tabRecommendButton1Clicked();
    settleApp();
    EXPECT_EQ(list->searchType(), 3);
    list->tabAllButtonClicked();
    // The type returns to 2, the search that was active before the recommended tab, and not to the
    // 1 the list was opened with.
    EXPECT_EQ(list->searchType(), 2);
    scrollToEnd();
    settleApp();
    // The opening search, the press and its page 2. The recommended hotels come from another path
    // and are not in this count.
    ASSERT_EQ(searches().size(), 3u);
    auto next = listQueryOf(searches()[2]);
    EXPECT_EQ(next["page"], "2");
    EXPECT_EQ(next["lat"], degrees(point.latitude));
    EXPECT_EQ(next["lng"], degrees(point.longitude));
    EXPECT_EQ(next.count("cityid"), 0u);
}

} // namespace
} // namespace lirvo::testing
