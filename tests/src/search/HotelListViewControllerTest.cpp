#include "src/shell/ShellTestSupport.h"

#include "booking/LoggedRequest.h"
#include "core/Log.h"
#include "location/Location.h"
#include "search/HotelListViewCell.h"
#include "search/HotelListViewController.h"
#include "search/LocationPanelView.h"
#include "search/MyListTabView.h"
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
#include "ui/Popup.h"
#include "ui/Screen.h"
#include "ui/test/Alerts.h"
#include "ui/test/Tables.h"
#include "ui/test/ViewTree.h"

#include <map>
#include <set>

namespace lirvo::testing {
namespace {

constexpr const char* kSearchPath = "/v20/search.php";
constexpr const char* kCommendPath = "/v20/getRecommendHotelByCityId.php";

std::map<std::string, std::string> queryOf(const booking::LoggedRequest& request) {
    std::map<std::string, std::string> fields;
    for (const auto& field : request.query.items())
        fields[field.name] = field.value;
    return fields;
}

std::vector<std::string> alertButtons() {
    auto alert = ui::test::topAlert();
    return alert ? alert->buttonTitles() : std::vector<std::string>{};
}

// The list opened by a search of the home screen, as the traveller gets it.
class HotelListViewControllerTest : public ShellTest {
protected:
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
    void TearDown() override {
        list.reset();
        settleApp();
        ui::Popup::resetForTesting();
        ShellTest::TearDown();
    }

    std::vector<booking::LoggedRequest> searches() const { return server.requests(kSearchPath); }
    std::vector<std::string> pagesAsked() const {
        std::vector<std::string> pages;
        for (const auto& request : searches())
            pages.push_back(queryOf(request)["page"]);
        return pages;
    }

    // The home screen's search of its first city (64 hotels, 10 a page).
    void openList() {
        root->selSearchButton();
        settleApp();
        ui::test::advance(4); // past the service's hold while the banner's reply is read
        settleApp();
        list = std::dynamic_pointer_cast<HotelListViewController>(stack->topViewController());
        ASSERT_NE(list, nullptr);
    }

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
        for (const auto& row : ui::test::visibleRows(table()))
            if (row.text == HotelListViewController::kNoMoreText)
                return true;
        return false;
    }

    std::set<std::string> hotelIds() const {
        std::set<std::string> ids;
        for (const auto& item : list->hotelListArray())
            ids.insert(item->hotelId.stringValue());
        return ids;
    }

    // Holds the next page, lets the table ask for it and waits until the
    // request is on its way.
    void askHeldPage(std::size_t searchesBefore) {
        server.holdReplies(kSearchPath);
        scrollToEnd();
        ASSERT_TRUE(server.waitForRequests(kSearchPath, searchesBefore + 1, 5));
        ASSERT_TRUE(support::spinMainUntil(
            [&] {
                return list->homeService()->request() &&
                       list->homeService()->request()->readStreamIsScheduled();
            },
            5));
    }

    void timeOutPageTwoAndChoose(const std::string& choice);

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<RootViewController> root;
    std::shared_ptr<AppNavigationController> stack;
    std::shared_ptr<HotelListViewController> list;
};

TEST_F(HotelListViewControllerTest, ScrollingNearTheEndLoadsEachFurtherPageOnceWithTheSearchKeys) {
    openList();
    ASSERT_EQ(list->hotelListArray().size(), 10u);
    EXPECT_EQ(list->totalPage(), 7);
    EXPECT_EQ(list->totalHotels(), 64);
    EXPECT_TRUE(list->footerView()->isHidden()) << "the first page came with the screen";
    EXPECT_EQ(table().numberOfRowsInSection(0), 11);

    // Page 2 is held while the finger comes near the end again and again: one request.
    askHeldPage(1);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(ui::test::dragTo(table(), {0, table().maximumContentOffset().y - 20}));
        scrollToEnd();
    }
    EXPECT_EQ(searches().size(), 2u);
    EXPECT_FALSE(list->footerView()->isHidden()) << "the footer spins instead of the overlay";
    EXPECT_FALSE(loadingAnimation::isLoadingAnimationShown());
    server.releaseReplies(kSearchPath);
    server.clearScript(kSearchPath);
    settleApp();

    // Then page 3 and on to the last: each with the keys of the search, page apart.
    for (int page = 3; page <= 7; ++page) {
        scrollToEnd();
        settleApp();
    }
    ASSERT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
    auto first = queryOf(searches()[0]);
    for (const auto& request : searches()) {
        auto sent = queryOf(request);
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
    ASSERT_EQ(searches().size(), 1u);
    EXPECT_EQ(searches()[0].rawQuery,
              "lng=120.155200&lat=30.274100&page=2&tm1=2013-05-01&tm2=2013-05-02&os=ios&agent_id=182");
}

TEST_F(HotelListViewControllerTest, TheMapButtonFlipsToTheMapPageAndTheCategoryButtonBack) {
    openList();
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
        EXPECT_EQ(list->seachHotelDic()["page"].stringValue(), "2");
        list->backButtonClicked();
        ui::test::finishAnimations();
        list.reset();
        settleApp();
    }
}

TEST_F(HotelListViewControllerTest, ANewListClearsTheFiltersButKeepsThePriceAndStarChoice) {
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

TEST_F(HotelListViewControllerTest, ADroppedFurtherPageIsAskedForAgainAfterTheAlert) {
    openList();
    server.dropConnection(kSearchPath); // the engine tries a dropped request twice
    scrollToEnd();
    settleApp();
    server.clearScript(kSearchPath);
    EXPECT_TRUE(list->footerView()->isHidden());
    ASSERT_EQ(ui::test::alerts().size(), 1u);
    EXPECT_EQ(ui::test::alerts()[0].message,
              "网络连接失败，您可以通过拨打" + Constants::bookingHotline() + "进行预订，同样有奖金哦");
    EXPECT_EQ(alertButtons(), (std::vector<std::string>{"确定"}));
    EXPECT_EQ(ui::test::topAlert()->tag(), HotelListViewController::kConnectionAlertTag);
    EXPECT_EQ(list->page(), 1) << "page 2 did not arrive";
    EXPECT_TRUE(closingRowShows());
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    EXPECT_FALSE(list->getMoreBool());

    scrollToTop();
    scrollToEnd();
    settleApp();
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2", "2", "2"}));
    EXPECT_EQ(list->hotelListArray().size(), 20u);
    EXPECT_EQ(hotelIds().size(), 20u);
}

// Page 2 answers later than the time-out: the alert offers to load it again
// or to carry on; either way the list ends with pages 1 and 2 once each.
void HotelListViewControllerTest::timeOutPageTwoAndChoose(const std::string& choice) {
    openList();
    askHeldPage(1);
    ui::test::advance(ServiceBase::kGetTimeOutSeconds + 0.5);
    ASSERT_TRUE(support::spinMainUntil([] { return !ui::Popup::openPopups().empty(); }, 5));
    server.releaseReplies(kSearchPath);
    server.clearScript(kSearchPath);
    settleApp();
    ASSERT_EQ(ui::test::alerts().size(), 1u);
    EXPECT_EQ(ui::test::alerts()[0].message, "数据加载失败，是否重新加载");
    EXPECT_EQ(alertButtons(), (std::vector<std::string>{"取消", "重新加载"}));
    EXPECT_EQ(ui::test::topAlert()->tag(), HotelListViewController::kReloadAlertTag);
    EXPECT_TRUE(list->footerView()->isHidden());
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
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2", "2"}));
    EXPECT_EQ(list->page(), 2);
    EXPECT_EQ(list->hotelListArray().size(), 20u);
    EXPECT_EQ(hotelIds().size(), 20u) << "pages 1 and 2 once each";
    EXPECT_FALSE(list->getMoreBool());
}

TEST_F(HotelListViewControllerTest, AFurtherPageLaterThanTheTimeOutIsReloadedExactly) {
    timeOutPageTwoAndChoose("重新加载");
}

TEST_F(HotelListViewControllerTest, CarryingOnAfterATimedOutPageAsksForItAgain) {
    timeOutPageTwoAndChoose("取消");
}

TEST_F(HotelListViewControllerTest, ASearchWithoutHotelsShowsTheApologyAlsoAfterComingBack) {
    server.replaceReply(kSearchPath,
                        R"({"isok":1,"result":{"total":0,"pages":0,"keyname":"青岚","hotels":[]}})", 1);
    openList();
    EXPECT_TRUE(list->hotelListArray().empty());
    EXPECT_TRUE(table().isHidden());
    ASSERT_NE(list->noHotelLabel(), nullptr);
    EXPECT_TRUE(ui::test::findVisibleViewWithText(*list->view(), HotelListViewController::kNoHotelText));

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
    EXPECT_EQ(queryOf(server.requests(kCommendPath)[1])["cityid"], "0101");
    EXPECT_FALSE(list->commendTableview_()->isHidden());
    EXPECT_FALSE(list->commendSel());
    ASSERT_FALSE(list->commendHotelsArray().empty());
    const auto rows = ui::test::rowTexts(*list->commendTableview_(), 0);
    ASSERT_EQ(rows.size(), list->commendHotelsArray().size());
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
    const auto* given = std::any_cast<std::shared_ptr<HotelItem>>(&entry->object);
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(*given, item);

    stack->popViewController();
    ui::test::finishAnimations();
    settleApp();
    list->didSelectRowAtIndexPath(table(), {0, 10}); // the closing row
    settleApp();
    EXPECT_EQ(stack->topViewController(), list);
}

TEST_F(HotelListViewControllerTest, TheNextPageFetchesOnlyThePicturesOfRowsNewInView) {
    defaults().setString(HotelListViewCell::kLiuLiangBoolKey, "no");
    // Every row in view shows its photo.
    auto photosShown = [&] {
        return support::spinMainUntil(
            [&] {
                for (const auto& cell : table().visibleCells()) {
                    auto row = std::dynamic_pointer_cast<HotelListViewCell>(cell);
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
    EXPECT_EQ(asked.size(), server.requestCount("/interface/hotelpic.php"))
        << "the reload after page 2 asked no picture twice";
}

TEST_F(HotelListViewControllerTest, AListGoneWhileItsPageIsHeldIsNeverCalledBack) {
    openList();
    askHeldPage(1);
    core::Log::Capture log;
    list->backButtonClicked();
    ui::test::finishAnimations();
    std::weak_ptr<HotelListViewController> gone = list;
    list.reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(log.contains(HotelListViewController::kDeallocLine));
    server.releaseReplies(kSearchPath);
    EXPECT_TRUE(settleApp());
    EXPECT_EQ(stack->topViewController(), root);
    EXPECT_TRUE(ui::Popup::openPopups().empty());
}

TEST_F(HotelListViewControllerTest, BeforeSystem7TheBarAndTheListSitHigher) {
    std::map<std::string, std::pair<double, double>> tops; // system -> (back button y, tab bar y)
    for (const char* system : {"6.1", "7.0"}) {
        ui::test::useSystemVersion(system);
        auto screen = HotelListViewController::create();
        screen->setListType(1);
        screen->setKeyName("青岚");
        (void)screen->view();
        const auto backs = ui::test::findViews<ui::Button>(*screen->view());
        double backY = -1;
        for (const auto& button : backs) {
            auto actions = button->actionsForControlEvent(ui::controlEvent::kTouchUpInside);
            if (std::find(actions.begin(), actions.end(), "backButtonClicked:") != actions.end())
                backY = button->frame().origin.y;
        }
        tops[system] = {backY, screen->hotelListView()->frame().origin.y};
        EXPECT_EQ(screen->locationPanel()->titleLabel()->text(), "距\"青岚\"的酒店");
    }
    EXPECT_EQ(tops["7.0"].first - tops["6.1"].first, 20);
    EXPECT_EQ(tops["7.0"].second - tops["6.1"].second, 10);
}

} // namespace
} // namespace lirvo::testing
