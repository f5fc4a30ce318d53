/*
 * Drives the hotel list's sort bar, the filter screen and its pickers by taps and direct delegate
 * calls, then checks what came out on three sides: the requests logged by the test server, the
 * rows on show and the shared SiftObject state. A choice travels from a picker to the filter
 * screen, which files it in the shared request dictionary under the keys "0" to "4"; confirming
 * hands that dictionary to the list, which turns it into search parameters. The fixture builds a
 * window and a navigation stack, and its helpers let network, clock and animations come to rest
 * before a test reads anything. The shared state outlives single screens, so several tests depend
 * on the order of their steps, and the last two hold replies back to check that a closed screen is
 * really released.
 */
#include "src/shell/ShellTestSupport.h"

#include "booking/LoggedRequest.h"
#include "foundation/http/HTTPRequest.h"
#include "location/Location.h"
#include "search/DiBiaoShangQuanViewController.h"
#include "search/HotelListViewCell.h"
#include "search/HotelListViewController.h"
#include "search/JiuDianPinPaiViewController.h"
#include "search/MyTabBarView.h"
#include "search/PricePanelView.h"
#include "search/PriceViewController.h"
#include "search/QiTaTiaoJianViewController.h"
#include "search/RootViewController.h"
#include "search/SiftViewController.h"
#include "service/HotelItem.h"
#include "shell/AppNavigationController.h"
#include "shell/MyWindow.h"
#include "shell/ToggleSwitch.h"
#include "storage/CityObject.h"
#include "storage/SiftObject.h"
#include "ui/Popup.h"
#include "ui/Screen.h"
#include "uitest/Reach.h"
#include "uitest/Tables.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

#include <chrono>
#include <map>
#include <thread>

namespace lirvo::testing {
namespace {

using core::Value;

// The tests read the server's log by these paths. Each picker uses a pair: one request lists the
// categories of a city, the other fetches the entries of one category, named in its "type" field.
constexpr const char* kSearchPath = "/v20/search.php";
constexpr const char* kBrandKindsPath = "/v20/checkPinPaiByCity.php";
constexpr const char* kBrandsPath = "/v20/getLiansuoByCity.php";
constexpr const char* kAreaKindsPath = "/v20/checkSqDibiao.php";
constexpr const char* kAreasPath = "/v20/getShaiXuan.php";

// Flattens the logged query into a map, so the order of the fields is lost and a name sent twice
// keeps its last value. Values are compared as strings throughout, which is why page 1 is expected
// as "1".
std::map<std::string, std::string> queryOf(const booking::LoggedRequest& request) {
    std::map<std::string, std::string> fields;
    for (const auto& field : request.query.items())
        fields[field.name] = field.value;
    return fields;
}

// A missing view or a view without an image gives an empty string, so a comparison fails with a
// readable message instead of dereferencing null.
std::string imageName(const std::shared_ptr<ui::ImageView>& view) {
    return view && view->image() ? view->image()->name() : std::string();
}

// What the filter screen and its pickers hand back, as the list would get it.
class SiftRecorder final : public SiftViewControllerDelegate,
                           public JiuDianPinPaiViewControllerDelegate,
                           public DiBiaoShangQuanViewControllerDelegate,
                           public QiTaTiaoJianViewControllerDelegate {
public:
    // Each callback appends rather than overwrites. The size of a vector therefore tells how often
    // a screen reported, and an empty one proves that it stayed silent, as after clear and back.
    void selsectSure(const Value& dic) override { sure.push_back(dic); }
    void selsectSureJ(const Value& groups) override { brands.push_back(groups); }
    void DBSQselsectSure(const Value& area) override { areas.push_back(area); }
    void selsectCell(const Value& labels) override { conditions.push_back(labels); }

    // The recorded Value is compared by identity as well as by content: confirming has to hand
    // over the state's own dictionary, not an equal copy.
    std::vector<Value> sure;
    std::vector<Value> brands;
    std::vector<Value> areas;
    std::vector<Value> conditions;
};

// The hotel list of the stand-in's first city with the filter screens
// registered, in a stack on a 4-inch phone on system 7.0.
class FilterScreensTest : public ShellTest {
protected:
    // The base set-up comes first, since the steps below build on it. The screens are registered
    // before any test opens a list, because openListWith asks ScreenFactory for the list by class
    // name.
    void SetUp() override {
        ShellTest::SetUp();
        // A fixed zone keeps date handling independent of the machine that runs the tests.
        core::dates::setTimeZone("Asia/Shanghai");
        defaults().setString(HotelListViewCell::kLiuLiangBoolKey, "yes");
        MengZhaoObject::sharedMengZhaoObject()->setMengZhao0(true);
        HotelListViewController::registerScreen();
        SiftViewController::registerScreen();
        JiuDianPinPaiViewController::registerScreen();
        DiBiaoShangQuanViewController::registerScreen();
        QiTaTiaoJianViewController::registerScreen();
        window = std::make_shared<MyWindow>(ui::Screen::mainScreen().bounds());
        window->makeKeyAndVisible();
        root = RootViewController::create();
        // The home screen is the bottom of the stack; closeList pops until it is on top, and tests
        // compare with it to see that a screen has left.
        stack = std::make_shared<AppNavigationController>(root);
        stack->setNavigationBarHidden(true);
        window->addSubview(stack->view());
        settleApp();
    }
    // The list is released first and the app then settles, so work still under way ends while the
    // base fixture is up. Popups are reset before the base tear-down, which goes last as the
    // reverse of the set-up.
    void TearDown() override {
        list.reset();
        settleApp();
        ui::Popup::resetForTesting();
        ShellTest::TearDown();
    }

    // Lets requests finish, past the service's hold while another is read,
    // and pushes end.
    void settle() {
        // The first call drains what is already under way, the clock step releases what waits for
        // time to pass, and the second call handles the requests and replies that this sets off.
        settleApp();
        ui::test::advance(4);
        settleApp();
    }

    std::vector<booking::LoggedRequest> searches() const { return server.requests(kSearchPath); }
    // Before the first search the result is an empty map. Reading a parameter with at() then
    // throws and fails the test, where back() on an empty log would be undefined.
    std::map<std::string, std::string> lastSearch() const {
        auto all = searches();
        return all.empty() ? std::map<std::string, std::string>{} : queryOf(all.back());
    }

    // A list of the first city as the home screen hands it over, with extra
    // home values; pushed over the home screen.
    void openListWith(const std::vector<std::pair<std::string, Value>>& home, std::int32_t listType = 1) {
        // List type 1 is a city list and carries a city id; type 2 is the nearby list and carries
        // the phone's position instead. That difference decides whether a search goes out with
        // "cityid" or with "lat" and "lng".
        ScreenValues values;
        values.set("listType", Value(listType)).set("searchType", Value(listType));
        if (listType == 1)
            values.set("cityId", "0101");
        values.set("startTime", "2013-05-01").set("endTime", "2013-05-02");
        for (const auto& [name, value] : home)
            values.set(name, value);
        // The list receives its first page ready-made, ten hotels with the ids 2000 to 2009, so
        // opening it sends no search and tests can count from the first tap. Page 1 of 3 leaves
        // further pages for the scrolling tests to fetch.
        auto hotels = makeItemList<HotelItem>();
        for (int i = 0; i < 10; ++i) {
            auto item = std::make_shared<HotelItem>();
            item->hotelId = Value(std::to_string(2000 + i));
            hotels->push_back(item);
        }
        values.set("page", Value(1)).set("totalPage", Value(3));
        values.setObject("hotelListArray", hotels, "<10 hotels>");
        if (listType == 2)
            values.setObject("userLocation", position, "<39.904200,116.407400>");
        list = std::dynamic_pointer_cast<HotelListViewController>(
            ScreenFactory::shared().create(HotelListViewController::kClassName, values));
        // The cast gives null if the factory made nothing or a screen of another class.
        // googletest's ASSERT macros need a function returning void, which is why the list is left
        // in a field and not returned.
        ASSERT_NE(list, nullptr);
        stack->pushViewController(list);
        settle();
    }

    // Table tests run several cases in one fixture, so each case ends here. Screens are popped one
    // at a time, with the animation finished before the next pop, and the final settle lets late
    // work end before the next case opens its list. Without an open list it does nothing.
    void closeList() {
        if (!list)
            return;
        while (stack->topViewController() != root) {
            stack->popViewController();
            ui::test::finishAnimations();
        }
        list.reset();
        settle();
    }

    // Settles even when the tap did not land, and hands the result back so that the caller can
    // assert on it. The log is complete for the tap by the time this returns.
    bool tapTab(const std::shared_ptr<ui::Button>& button) {
        bool tapped = ui::test::tap(*button);
        settle();
        return tapped;
    }

    // Gives null when the top screen is of another type, so a test that expects a screen checks
    // for null before using it.
    template <class T> std::shared_ptr<T> top() {
        return std::dynamic_pointer_cast<T>(stack->topViewController());
    }

    // The filter screen pushed straight over the home screen, answering the recorder.
    std::shared_ptr<SiftViewController> pushFilterScreen(std::int32_t layout) {
        // Skips the list, so a test sees the filter screen alone. Layout and delegate are set
        // before the push because the screen already works on the shared state while it opens:
        // layout 3, for one, empties the area filter.
        auto screen = SiftViewController::create();
        screen->setCategoryLayout(layout);
        screen->setDelegate(std::weak_ptr<SiftViewControllerDelegate>(recorder));
        stack->pushViewController(screen);
        settle();
        return screen;
    }

    // Reads section 0. On the filter screen a row's text is its title, a space and the summary of
    // the choice, for example "酒店品牌 不限".
    std::vector<std::string> rowsOf(ui::TableView& table) { return ui::test::rowTexts(table, 0); }

    // The coordinates appear on the wire with six decimals, so 39.9042 is expected as "39.904200".
    const location::Location position{{39.9042, 116.4074}, 10, core::Clock::now()};
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<RootViewController> root;
    std::shared_ptr<AppNavigationController> stack;
    std::shared_ptr<HotelListViewController> list;
    // The screens get the recorder as a weak pointer, so this field is what keeps it alive.
    // googletest builds a new fixture for each test, so every test starts with empty vectors.
    std::shared_ptr<SiftRecorder> recorder{std::make_shared<SiftRecorder>()};
};

// ===================================================================
// The list's sort bar

TEST_F(FilterScreensTest, ThePriceTabAlternatesItsOrderAndAnyOtherTabStartsItAgain) {
    struct Tap {
        const char* tab; // "default", "rating", "price"
        const char* px;  // "" for none
        const char* icon3;
    };
    struct Case {
        const char* what;
        std::vector<Tap> taps;
    };
    const char* neutral = "price_icon_587x241.png";
    const char* up = "price_up_icon_587x241.png";
    const char* down = "price_down_icon_587x241.png";
    // The first price tap sorts with px 1 and the next with px 2, then it is 1 again. The second
    // case shows the restart: after price and rating the next price tap sends 1, where a
    // remembered direction would send 2. The default tab sends no px, written here as "".
    const std::vector<Case> cases = {
        {"price three times", {{"price", "1", up}, {"price", "2", down}, {"price", "1", up}}},
        {"price, rating, price", {{"price", "1", up}, {"rating", "3", neutral}, {"price", "1", up}}},
        {"default after price", {{"price", "1", up}, {"default", "", neutral}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openListWith({});
        MyTabBarView& bar = *list->tabBarView();
        EXPECT_EQ(bar.button3()->tag(), 30);
        for (const Tap& tap : c.taps) {
            SCOPED_TRACE(tap.tab);
            // The log grows over the cases of this test, so each tap is measured against the count
            // just before it. Exactly one more search means the tap neither went unanswered nor
            // searched twice.
            const std::size_t before = searches().size();
            const std::string tab = tap.tab;
            // button2 is missing here on purpose: it is the filter tab, which opens a screen
            // instead of sending a search.
            auto button = tab == "price" ? bar.button3() : tab == "rating" ? bar.button1() : bar.button0();
            ASSERT_TRUE(tapTab(button));
            ASSERT_EQ(searches().size(), before + 1);
            const auto sent = lastSearch();
            EXPECT_EQ(sent.count("px") ? sent.at("px") : "", tap.px);
            // A new order makes the loaded pages meaningless, so the search starts again at page 1
            // while the city stays.
            EXPECT_EQ(sent.at("page"), "1");
            EXPECT_EQ(sent.at("cityid"), "0101");
            EXPECT_EQ(imageName(bar.icon3()), tap.icon3);
            EXPECT_TRUE(button->isSelected());
            // The filter arrow points up as long as the filter screen is closed; changing the
            // order must not touch it.
            EXPECT_EQ(imageName(bar.icon2()), "sift_up_icon_427x240.png");
        }
        closeList();
    }
}

// The rating tap is the first search and the scroll to the end the second. The second has to
// repeat px 3, or page 2 would continue a different order from the rows above it.
TEST_F(FilterScreensTest, TheSortOrderTravelsWithAFurtherPage) {
    openListWith({});
    ASSERT_TRUE(tapTab(list->tabBarView()->button1()));
    ASSERT_TRUE(ui::test::dragTo(*list->tableview_(), list->tableview_()->maximumContentOffset()));
    settle();
    ASSERT_EQ(searches().size(), 2u);
    EXPECT_EQ(lastSearch().at("page"), "2");
    EXPECT_EQ(lastSearch().at("px"), "3");
}

// ===================================================================
// The filter result on the wire

TEST_F(FilterScreensTest, AFilterResultBecomesTheSearchParameters) {
    // Builds a complete filter result as the filter screen would hand it over: "0" price or stars,
    // "1" brands, "2" area, "3" conditions, "4" full hotels. An unused slot is an empty
    // dictionary, except "3", which is an empty array. The given entries replace the defaults, so
    // a case names just what it is about.
    auto dic = [](std::vector<std::pair<std::string, Value>> entries) {
        Value d = Value::dictionary({{"0", Value::dictionary()},
                                     {"1", Value::dictionary()},
                                     {"2", Value::dictionary()},
                                     {"3", Value::array()},
                                     {"4", Value::dictionary()},
                                     {"categoryLayout", "1"}});
        for (auto& [key, value] : entries)
            d.set(key, value);
        return d;
    };
    // One brand category with its chosen brands. Two groups may share the key "1" here, since the
    // search is expected to carry the brand ids and not the category.
    auto group = [](std::vector<const char*> ids) {
        Value body = Value::array();
        for (const char* id : ids)
            body.append(Value::dictionary({{"id", id}, {"name", std::string("品牌") + id}}));
        return Value::dictionary({{"key", "1"}, {"body", body}});
    };
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, Value>> home;
        Value result;
        std::map<std::string, std::string> sent; // parameters that must be there
        std::vector<std::string> absent;         // and those that must not
    };
    // In slot "0" the "String" entry tells how to read the array: "2" makes it star ranks joined
    // with commas, so 3, 4 and 5 become rank "3,4,5", while "1" makes it a price band, so 150 and
    // 300 become minprice and maxprice. Brand groups are flattened: 11 and 12 plus 13 give lsid
    // "11,12,13". The numeric id 7 goes out as text. "Number" true leaves full hotels out and
    // sends roomType 1; false sends nothing.
    const std::vector<Case> cases = {
        {"two brand groups",
         {},
         dic({{"1",
               Value::dictionary({{"MutableArray", Value::array({group({"11", "12"}), group({"13"})})}})}}),
         {{"lsid", "11,12,13"}},
         {"hotelid"}},
        {"an administrative district",
         {},
         dic({{"2", Value::dictionary(
                        {{"MutableDictionary",
                          Value::dictionary({{"key", "xingzhengqu"}, {"id", 7}, {"name", "区"}})}})}}),
         {{"eareaid", "7"}},
         {"esdid", "mapbarid"}},
        {"no price whatever the home chose",
         {{"priceStartType", Value(2)}, {"startStr", Value("3,4")}},
         dic({}),
         {},
         {"rank", "minprice", "maxprice"}},
        {"one star rank",
         {},
         dic({{"0", Value::dictionary({{"MutableArray", Value::array({"4"})}, {"String", "2"}})}}),
         {{"rank", "4"}},
         {"minprice"}},
        {"three star ranks",
         {},
         dic({{"0", Value::dictionary({{"MutableArray", Value::array({"3", "4", "5"})}, {"String", "2"}})}}),
         {{"rank", "3,4,5"}},
         {}},
        {"a price band",
         {},
         dic({{"0", Value::dictionary({{"MutableArray", Value::array({"150", "300"})}, {"String", "1"}})}}),
         {{"minprice", "150"}, {"maxprice", "300"}},
         {"rank"}},
        {"nothing chosen on a hotel-name list keeps the name",
         {{"areaHotelType", Value(2)}, {"hotelType", Value(1)}, {"hotelName", Value("曦湾")}},
         dic({{"categoryLayout", "2"}}),
         {{"hotelname", "曦湾"}},
         {}},
        {"facilities",
         {},
         dic({{"3", Value::array({"wifi", "carpark"})}}),
         {{"services", "wifi,carpark"}},
         {}},
        {"full hotels left out",
         {},
         dic({{"4", Value::dictionary({{"Number", Value(true)}})}}),
         {{"roomType", "1"}},
         {}},
        {"full hotels shown",
         {},
         dic({{"4", Value::dictionary({{"Number", Value(false)}})}}),
         {},
         {"roomType"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openListWith(c.home);
        const std::size_t before = searches().size();
        // The result is given to the delegate method directly, without opening the filter screen,
        // so a failing case points at the translation into parameters and not at the screen.
        list->selsectSure(c.result);
        settle();
        ASSERT_EQ(searches().size(), before + 1);
        const auto sent = lastSearch();
        EXPECT_EQ(sent.at("page"), "1");
        // "(none)" stands for a parameter that was not sent. It keeps a missing one apart from one
        // sent empty, and the remaining parameters are still checked.
        for (const auto& [name, value] : c.sent)
            EXPECT_EQ(sent.count(name) ? sent.at(name) : "(none)", value) << name;
        for (const auto& name : c.absent)
            EXPECT_EQ(sent.count(name), 0u) << name;
        closeList();
    }
}

// The switch of the filter screen both ways: full hotels stay hidden only
// while it is off.
TEST_F(FilterScreensTest, TheFullHotelSwitchFollowsBothWaysOnTheWire) {
    openListWith({});
    // The order of the passes matters, as the second starts from the state the first left. The
    // switch is on at first; pass one turns it off, which files Number true and sends roomType 1.
    // Pass two finds it off, turns it on, files Number false, and roomType has to disappear again.
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        ASSERT_TRUE(tapTab(list->tabBarView()->button2()));
        auto sift = top<SiftViewController>();
        ASSERT_NE(sift, nullptr);
        EXPECT_EQ(sift->categoryLayout(), 1);
        EXPECT_EQ(imageName(list->tabBarView()->icon2()), "sift_down_icon_427x240.png");
        // The switch sits inside a table cell and is found by its tag. The cast also proves that
        // the tagged view is the switch itself.
        auto toggle = std::dynamic_pointer_cast<ToggleSwitch>(
            sift->table_view()->viewWithTag(SiftViewController::kSwitchTag));
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->isOn(), !on);
        toggle->toggleState();
        settleApp();
        // The filed value is the opposite of the switch: the switch shows full hotels, while
        // Number says that they are left out.
        EXPECT_EQ(SiftObject::sharedSiftObject()->ruestDic()["4"],
                  Value::dictionary({{"Number", Value(!on)}}));
        // Nothing is searched until the choice is confirmed. Confirming returns to the same list
        // object, which then sends the search.
        ASSERT_TRUE(ui::test::tap(*sift->sureButton()));
        settle();
        EXPECT_EQ(stack->topViewController(), list);
        if (on)
            EXPECT_EQ(lastSearch().count("roomType"), 0u);
        else
            EXPECT_EQ(lastSearch().at("roomType"), "1");
    }
}

TEST_F(FilterScreensTest, TheFilterScreenGetsItsLayoutFromTheKindOfList) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, Value>> home;
        std::int32_t listType;
        std::int32_t layout;
        std::vector<std::string> rows;
    };
    // Layout 1 shows all five rows. A list around a location drops the area row and a list by
    // hotel name drops the brand row, giving layouts 3 and 2. The nearby list gets layout 3 from
    // its list type alone, without areaHotelType.
    const std::vector<Case> cases = {
        {"a city", {}, 1, 1, {"价格/星级", "酒店品牌", "商圈地标", "其他条件", "显示满房"}},
        {"a location",
         {{"areaHotelType", Value(1)}},
         1,
         3,
         {"价格/星级", "酒店品牌", "其他条件", "显示满房"}},
        {"a hotel", {{"areaHotelType", Value(2)}}, 1, 2, {"价格/星级", "商圈地标", "其他条件", "显示满房"}},
        {"nearby", {}, 2, 3, {"价格/星级", "酒店品牌", "其他条件", "显示满房"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openListWith(c.home, c.listType);
        // Calls the handler of the filter tab directly; the tap on the tab itself is covered by
        // the full-hotel test.
        list->tabBarViewSiftButtonClicked();
        settle();
        auto sift = top<SiftViewController>();
        ASSERT_NE(sift, nullptr);
        EXPECT_EQ(sift->categoryLayout(), c.layout);
        EXPECT_EQ(sift->operationArray(), c.rows);
        sift->back();
        settle();
        closeList();
    }
}

// ===================================================================
// Keywords and the radius

TEST_F(FilterScreensTest, AKeywordIsSentUnderTheKeyOfItsKind) {
    struct Case {
        const char* what;
        Value dic;
        std::int32_t level;
        std::map<std::string, std::string> sent;
        std::vector<std::string> absent;
    };
    // An entry with an empty key was typed by hand, and the level decides where its name goes: 0
    // sends it as "key", 1 as "hotelname". A suggestion brings its own key, and then its id is
    // sent under that key and the name is dropped: 102 with "esdid" becomes esdid=102.
    const std::vector<Case> cases = {
        {"typed place",
         Value::dictionary({{"id", ""}, {"name", "松涛"}, {"key", ""}}),
         0,
         {{"key", "松涛"}},
         {"hotelname", "hotelid", "lsid"}},
        {"typed hotel",
         Value::dictionary({{"id", ""}, {"name", "曦湾"}, {"key", ""}}),
         1,
         {{"hotelname", "曦湾"}},
         {"key", "esdid", "mapbarid"}},
        {"suggested district",
         Value::dictionary({{"id", "102"}, {"name", "云岫商圈"}, {"key", "esdid"}}),
         0,
         {{"esdid", "102"}},
         {"key", "hotelname"}},
        {"suggested hotel",
         Value::dictionary({{"id", "1003"}, {"name", "疏桐"}, {"key", "hotelid"}}),
         1,
         {{"hotelid", "1003"}},
         {"hotelname", "key"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The home screen had chosen the other kind: a keyword replaces it.
        openListWith({{"areaHotelType", Value(1)},
                      {"areaType", Value(1)},
                      {"areaName", Value("旧地点")},
                      {"hotelType", Value(1)},
                      {"hotelName", Value("旧酒店")}});
        // The home values above would give parameters of their own, so the absent lists also catch
        // a leftover from the earlier choice.
        list->SearchClick(c.dic, c.level);
        settle();
        const auto sent = lastSearch();
        for (const auto& [name, value] : c.sent)
            EXPECT_EQ(sent.count(name) ? sent.at(name) : "(none)", value) << name;
        for (const auto& name : c.absent)
            EXPECT_EQ(sent.count(name), 0u) << name;
        closeList();
    }
}

// On the nearby list the distance tab only opens the radius panel: until a radius is chosen the rows
// on show keep the rating order, and so do the sort bar and the next page (a page of another order
// under them would show one hotel twice and leave others out). The radius search goes by distance.
TEST_F(FilterScreensTest, TheNearbyDistanceTabKeepsTheListsOrderUntilARadiusIsChosen) {
    openListWith({{"areaHotelType", Value(1)}}, 2);
    MyTabBarView& bar = *list->tabBarView();
    auto panel = list->pricePanel();
    ASSERT_NE(panel, nullptr);
    // Sorting by rating first gives the rows an order that can be told from the distance order: px
    // 3 against no px at all.
    ASSERT_TRUE(tapTab(bar.button1()));
    ASSERT_EQ(lastSearch().at("px"), "3");
    // Counted after the rating search, so the checks below see only what the distance tab and the
    // scroll add.
    const std::size_t sent = searches().size();
    for (int tap = 0; tap < 2; ++tap) { // opened, then closed with no radius chosen
        ASSERT_TRUE(tapTab(bar.button0()));
        ui::test::finishAnimations();
    }
    EXPECT_EQ(searches().size(), sent);
    EXPECT_TRUE(bar.button1()->isSelected()) << "the rows are still in rating order";
    ASSERT_TRUE(ui::test::dragTo(*list->tableview_(), list->tableview_()->maximumContentOffset()));
    settle();
    ASSERT_EQ(searches().size(), sent + 1);
    EXPECT_EQ(lastSearch().at("page"), "2");
    EXPECT_EQ(lastSearch().at("px"), "3");

    ASSERT_TRUE(tapTab(bar.button0()));
    ui::test::finishAnimations();
    // The third stop of the slider is 3 km and is sent as juli 3000. The reply brings rows of a
    // new order, so the search starts at page 1 and drops px, and the rating tab loses its mark.
    ASSERT_TRUE(ui::test::tap(*panel->sliderView().dotArray().at(2))); // "3公里内"
    settle();
    ui::test::finishAnimations();
    EXPECT_EQ(lastSearch().at("page"), "1");
    EXPECT_EQ(lastSearch().at("juli"), "3000");
    EXPECT_EQ(lastSearch().count("px"), 0u) << "by distance";
    EXPECT_FALSE(bar.button1()->isSelected());
}

// Follows the panel through open, close and open again, then picks a radius. Frames and the hidden
// flag are read after the animations are finished, as a position read midway would lie between the
// two end values.
TEST_F(FilterScreensTest, TheDistanceTabOpensAndClosesTheRadiusPanelAndARadiusSearchesAroundThePhone) {
    openListWith({{"areaHotelType", Value(1)}}, 2);
    MyTabBarView& bar = *list->tabBarView();
    auto panel = list->pricePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(searches().empty()) << "no radius search before one is chosen";
    ASSERT_TRUE(tapTab(bar.button0()));
    ui::test::finishAnimations();
    EXPECT_TRUE(bar.button0()->isSelected());
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(panel->frame().y(), 46) << "opened under the bar";
    ASSERT_TRUE(tapTab(bar.button0()));
    ui::test::finishAnimations();
    EXPECT_FALSE(bar.button0()->isSelected());
    EXPECT_EQ(panel->frame().y(), -26) << "closed behind the bar";
    // Closing both moves the panel up and hides it, so the end state needs both checks.
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(searches().empty()) << "the distance tab sends nothing";

    ASSERT_TRUE(tapTab(bar.button0()));
    ui::test::finishAnimations();
    ASSERT_TRUE(ui::test::tap(*panel->sliderView().dotArray().at(2))); // "3公里内"
    settle();
    ui::test::finishAnimations();
    EXPECT_FALSE(bar.button0()->isSelected());
    EXPECT_EQ(panel->frame().y(), -26);
    // Exactly one search after three taps on the tab and one on the slider: choosing the radius
    // sends it, and choosing also closes the panel.
    ASSERT_EQ(searches().size(), 1u);
    const auto sent = lastSearch();
    EXPECT_EQ(sent.at("juli"), "3000");
    EXPECT_EQ(sent.at("lat"), "39.904200");
    EXPECT_EQ(sent.at("lng"), "116.407400");
    // The nearby list was opened without a city id, and the search must not bring one in beside
    // the coordinates.
    EXPECT_EQ(sent.count("cityid"), 0u);

    // The radius stays with later searches of the list.
    ASSERT_TRUE(tapTab(bar.button1()));
    EXPECT_EQ(lastSearch().at("juli"), "3000");
    EXPECT_EQ(lastSearch().at("px"), "3");
}

// ===================================================================
// The filter screen

TEST_F(FilterScreensTest, ThePriceRowFilesOnlyAChoiceThatRestrictsSomething) {
    auto sift = pushFilterScreen(1);
    EXPECT_EQ(rowsOf(*sift->table_view())[0], "价格/星级 不限");
    struct Case {
        const char* what;
        std::int32_t type;
        Value labels;
        Value filed; // ruestDic "0"
    };
    // A choice that shuts nothing out is filed as an empty dictionary: the range from ￥0 without
    // an upper end, or stars where "不限" is among the labels. A real restriction is reduced to what
    // the search needs, so "￥150" becomes "150" and "舒适型 三星" becomes "3", with the type kept as
    // text in "String".
    const std::vector<Case> cases = {
        {"the whole price range", 1, Value::array({"￥0", "不限"}), Value::dictionary()},
        {"a price band", 1, Value::array({"￥150", "￥300"}),
         Value::dictionary({{"MutableArray", Value::array({"150", "300"})}, {"String", "1"}})},
        {"stars with any", 2, Value::array({"舒适型 三星", "不限"}), Value::dictionary()},
        {"two star classes", 2, Value::array({"舒适型 三星", "高档型 四星"}),
         Value::dictionary({{"MutableArray", Value::array({"3", "4"})}, {"String", "2"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Calls the callback of the price panel with the labels it would report, 1 for prices and
        // 2 for stars.
        sift->controller(*sift->piceView(), c.type, c.labels);
        settleApp();
        EXPECT_EQ(SiftObject::sharedSiftObject()->ruestDic()["0"], c.filed);
        const std::string title = PriceViewController::getTitleValue(c.type, c.labels);
        // The row's summary follows the chosen labels through getTitleValue, whether or not the
        // choice was worth filing.
        EXPECT_EQ(rowsOf(*sift->table_view())[0], "价格/星级 " + title);
        EXPECT_TRUE(sift->maskView()->isHidden());
    }
}

TEST_F(FilterScreensTest, SummariesOfTwelveCharactersAreShortened) {
    auto sift = pushFilterScreen(1);
    struct Case {
        const char* name;
        const char* shown;
    };
    // The limit counts characters, not bytes, since each of these takes three bytes in UTF-8.
    // Twelve are cut to the first eight plus "...", while eleven stay whole. An empty dictionary
    // means no area and shows "不限".
    const std::vector<Case> cases = {
        {"一二三四五六七八九十壹贰", "一二三四五六七八..."},
        {"一二三四五六七八九十壹", "一二三四五六七八九十壹"},
        {"", "不限"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sift->DBSQselsectSure(
            std::string(c.name).empty()
                ? Value::dictionary()
                : Value::dictionary({{"key", "shangyequ"}, {"id", "101"}, {"name", c.name}}));
        settleApp();
        EXPECT_EQ(rowsOf(*sift->table_view())[2], std::string("商圈地标 ") + c.shown);
    }
    // Four brands of two groups: their names joined with "/", shortened.
    Value groups = Value::array(
        {Value::dictionary(
             {{"key", "1"},
              {"body", Value::array({Value::dictionary({{"id", "21"}, {"name", "栖云快捷"}}),
                                     Value::dictionary({{"id", "22"}, {"name", "如归连锁"}})})}}),
         Value::dictionary(
             {{"key", "2"},
              {"body", Value::array({Value::dictionary({{"id", "25"}, {"name", "青禾精选"}})})}})});
    // The joined names come to 14 characters with their separators, so the cut after eight falls
    // inside the second name: four characters, the slash and three more. The dictionary keeps the
    // groups whole; shortening touches the summary alone.
    sift->selsectSureJ(groups);
    settleApp();
    EXPECT_EQ(SiftObject::sharedSiftObject()->stringJiuDianPinPai(), "栖云快捷/如归连...");
    EXPECT_EQ(SiftObject::sharedSiftObject()->ruestDic()["1"], Value::dictionary({{"MutableArray", groups}}));
    // Condition labels are translated to the codes of the search. "不限" has no code and empties the
    // list, which leaves an empty array rather than a missing entry.
    sift->selsectCell(Value::array({"可无线上网（Wi-Fi）", "含早餐"}));
    EXPECT_EQ(SiftObject::sharedSiftObject()->ruestDic()["3"], Value::array({"wifi", "breakfast"}));
    sift->selsectCell(Value::array({"不限"}));
    EXPECT_EQ(SiftObject::sharedSiftObject()->ruestDic()["3"], Value::array());
    EXPECT_EQ(SiftObject::sharedSiftObject()->stringQiTa(), "不限");
}

TEST_F(FilterScreensTest, BackKeepsPriceAndStarsClearClearsAllAndConfirmHandsTheSharedDictionary) {
    auto sift = pushFilterScreen(1);
    auto state = SiftObject::sharedSiftObject();
    // Captures by reference, so it works on whichever screen sift points to at the time. It files
    // one choice each for price, area and conditions, to show which of them survive.
    auto choose = [&] {
        sift->controller(*sift->piceView(), 1, Value::array({"￥150", "￥300"}));
        sift->DBSQselsectSure(Value::dictionary({{"key", "shangyequ"}, {"id", "101"}, {"name", "云岫商圈"}}));
        sift->selsectCell(Value::array({"有停车场"}));
        settleApp();
    };
    choose();
    ASSERT_TRUE(ui::test::tapText("清空"));
    settleApp();
    EXPECT_EQ(stack->topViewController(), sift) << "the screen stays";
    // Clearing puts the price back to its full range, not to an empty array, so the kept labels
    // still describe a valid choice.
    EXPECT_EQ(state->stringStar(), "");
    EXPECT_EQ(state->arrayStar(), Value::array({"￥0", "不限"}));
    EXPECT_EQ(rowsOf(*sift->table_view()),
              (std::vector<std::string>{"价格/星级 不限", "酒店品牌 不限", "商圈地标 不限", "其他条件 不限",
                                        "显示满房"}));
    // Clearing changes the shared state but reports nothing; the list hears of it once the
    // traveller confirms.
    EXPECT_TRUE(recorder->sure.empty());

    choose();
    sift->back();
    settle();
    EXPECT_TRUE(recorder->sure.empty());
    // Back treats the choices differently. The labels and type of the price stay for the next
    // visit, while the area summary and the filed conditions are emptied.
    EXPECT_EQ(state->arrayStar(), Value::array({"￥150", "￥300"}));
    EXPECT_EQ(state->stringTaype(), "1");
    EXPECT_EQ(state->stringShangQuanDiBiao(), "");
    EXPECT_EQ(state->ruestDic()["0"], Value::dictionary()) << "until the screen opens again";
    EXPECT_EQ(state->ruestDic()["3"], Value::array());

    // Opened again, the price is filed from the kept choice; confirm hands the state's own dictionary.
    sift = pushFilterScreen(1);
    EXPECT_EQ(state->ruestDic()["0"],
              Value::dictionary({{"MutableArray", Value::array({"150", "300"})}, {"String", "1"}}));
    ASSERT_TRUE(ui::test::tap(*sift->sureButton()));
    settle();
    ASSERT_EQ(recorder->sure.size(), 1u);
    // Identity matters here: whoever receives the dictionary shares it with the state. The layout
    // travels inside it as text, so the list can tell which kind of filter screen made the result.
    EXPECT_TRUE(recorder->sure[0].isSameObject(state->ruestDic()));
    EXPECT_EQ(recorder->sure[0]["categoryLayout"].stringValue(), "1");
    EXPECT_EQ(stack->topViewController(), root);
}

TEST_F(FilterScreensTest, LayoutThreeEmptiesTheAreaFilterButKeepsItsSummary) {
    auto state = SiftObject::sharedSiftObject();
    state->setStringShangQuanDiBiao("云岫商圈");
    // A Value copy refers to the same dictionary, so setting "2" here changes the shared state.
    // The test needs that, as there must be an area filter for the screen to empty.
    Value request = state->ruestDic();
    request.set("2", Value::dictionary({{"MutableDictionary", Value::dictionary({{"id", "101"}})}}));
    auto sift = pushFilterScreen(3);
    EXPECT_EQ(state->ruestDic()["2"], Value::dictionary());
    EXPECT_EQ(state->stringShangQuanDiBiao(), "云岫商圈");
}

// ===================================================================
// The pickers

TEST_F(FilterScreensTest, TheBrandRowFetchesTheCategoriesAndTheirBrandsAndTheChoiceComesBackGrouped) {
    // A tap on the brand row first asks for the categories of the city, and the picker opens once
    // they arrive. The picker then fetches the brands of its categories, so two paths appear in
    // the log for one tap.
    auto sift = pushFilterScreen(1);
    ASSERT_TRUE(ui::test::tapRow(*sift->table_view(), {0, 1}));
    settle();
    auto picker = top<JiuDianPinPaiViewController>();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(server.requestCount(kBrandKindsPath), 1u);
    EXPECT_EQ(queryOf(server.requests(kBrandKindsPath)[0]).at("ecityid"), "0101");
    const auto asked = server.requests(kBrandsPath);
    ASSERT_EQ(asked.size(), 2u) << "the first two categories, one after the other";
    EXPECT_EQ(queryOf(asked[0]).at("type"), "1");
    EXPECT_EQ(queryOf(asked[1]).at("type"), "2");
    EXPECT_EQ(rowsOf(*picker->table_view()), (std::vector<std::string>{"栖云快捷", "如归连锁", "小憩之家",
                                                                       "驿路快捷", "栖云快捷北京火车..."}));

    // Row-0 rules: rows 2 and 3, then row 0 alone; row 2 again clears row 0.
    auto state = SiftObject::sharedSiftObject();
    // Traced: rows 2 and 3 give {0,0,1,1,0}, and row 0 then clears both and leaves {1,0,0,0,0}.
    // Row 0 stands for the whole category, so it cannot be marked together with single brands.
    for (int row : {2, 3, 0})
        ASSERT_TRUE(ui::test::tapRow(*picker->table_view(), {0, row}));
    EXPECT_EQ(*state->selectArray0(), (SiftObject::SelectionMarks{1, 0, 0, 0, 0}));
    ASSERT_TRUE(ui::test::tapRow(*picker->table_view(), {0, 2}));
    EXPECT_EQ(*state->selectArray0(), (SiftObject::SelectionMarks{0, 0, 1, 0, 0}));
    // Marks rows 2 and 4 together, which come back below as the brand ids 23 and 31.
    ASSERT_TRUE(ui::test::tapRow(*picker->table_view(), {0, 4}));

    ASSERT_TRUE(ui::test::tap(*picker->categoryButton(1)));
    settleApp();
    EXPECT_EQ(state->JiuDianPinPai(), 1);
    EXPECT_FALSE(picker->categoryButton(0)->isSelected());
    EXPECT_EQ(rowsOf(*picker->table_view()), (std::vector<std::string>{"青禾精选", "锦程商务", "澜庭酒店"}));
    ASSERT_TRUE(ui::test::tapRow(*picker->table_view(), {0, 1}));
    ASSERT_TRUE(ui::test::tap(*picker->sureButton()));
    settle();
    EXPECT_EQ(stack->topViewController(), sift);
    // The choice has one group per category, in category order, each with the category's key and
    // the marked brands in row order. Marks made in the first category have to survive the switch
    // to the second.
    const Value groups = state->ruestDic()["1"]["MutableArray"];
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups.at(0)["key"].stringValue(), "1");
    ASSERT_EQ(groups.at(0)["body"].size(), 2u);
    EXPECT_EQ(groups.at(0)["body"].at(0)["id"].stringValue(), "23");
    EXPECT_EQ(groups.at(0)["body"].at(1)["id"].stringValue(), "31");
    EXPECT_EQ(groups.at(1)["key"].stringValue(), "2");
    EXPECT_EQ(groups.at(1)["body"].at(0)["id"].stringValue(), "26");
    // Shortened like other summaries: "小憩之家", the slash and "栖云快" are the first eight characters.
    EXPECT_EQ(rowsOf(*sift->table_view())[1], "酒店品牌 小憩之家/栖云快...");

    // Reopened: the same category and marks; "不限" clears them and hands back nothing.
    ASSERT_TRUE(ui::test::tapRow(*sift->table_view(), {0, 1}));
    settle();
    picker = top<JiuDianPinPaiViewController>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(state->JiuDianPinPai(), 1);
    EXPECT_TRUE(picker->categoryButton(1)->isSelected());
    EXPECT_EQ(*state->selectArray1(), (SiftObject::SelectionMarks{0, 1, 0}));
    // Clears the marks of both categories, not just those on show, and returns to the filter
    // screen without a separate confirm.
    ASSERT_TRUE(ui::test::tapText("不限"));
    settle();
    EXPECT_EQ(state->ruestDic()["1"], Value::dictionary());
    EXPECT_EQ(*state->selectArray0(), (SiftObject::SelectionMarks{0, 0, 0, 0, 0}));
    EXPECT_EQ(rowsOf(*sift->table_view())[1], "酒店品牌 不限");
}

// Marks made for a shorter list (another city's) grow with a longer reply;
// marks of existing rows stay.
TEST_F(FilterScreensTest, ALongerBrandListGetsMarksForItsNewRows) {
    CityObject::sharedCityObject()->setCityId("0401"); // two brands in the first category
    auto picker = JiuDianPinPaiViewController::create();
    Value categories = Value::array({Value::dictionary({{"key", "1"}, {"name", "经济连锁"}}),
                                     Value::dictionary({{"key", "2"}, {"name", "中端连锁"}})});
    // The categories are set by hand, so the picker opens without the request for them. The same
    // array serves both cities, and only the brand lists differ in length.
    picker->setKeyArray(categories);
    picker->setDelegate(std::weak_ptr<JiuDianPinPaiViewControllerDelegate>(recorder));
    stack->pushViewController(picker);
    settle();
    auto state = SiftObject::sharedSiftObject();
    ASSERT_EQ(state->selectArray0()->size(), 2u);
    // Marks the second of two rows, giving {0,1}. The marks live in the shared state, so they
    // outlast this picker although nothing is confirmed.
    ASSERT_TRUE(ui::test::tapRow(*picker->table_view(), {0, 1}));
    picker->back();
    settle();

    CityObject::sharedCityObject()->setCityId("0101"); // five
    picker = JiuDianPinPaiViewController::create();
    picker->setKeyArray(categories);
    stack->pushViewController(picker);
    settle();
    EXPECT_EQ(*state->selectArray0(), (SiftObject::SelectionMarks{0, 1, 0, 0, 0}));
    // Row 4 had no mark of its own while there were two; tapping it shows that the marks grew with
    // the rows and that the old mark at row 1 stays beside the new one.
    ASSERT_TRUE(ui::test::tapRow(*picker->table_view(), {0, 4}));
    EXPECT_EQ(*state->selectArray0(), (SiftObject::SelectionMarks{0, 1, 0, 0, 1}));
    EXPECT_EQ(rowsOf(*picker->table_view()).size(), 5u);
}

TEST_F(FilterScreensTest, WithOneBrandCategoryItsReplyShowsTheList) {
    // The kept index 1 would point past a single category, so the picker has to fall back to 0 for
    // its one reply to be shown.
    SiftObject::sharedSiftObject()->setJiuDianPinPai(1); // kept from a list with two categories
    auto picker = JiuDianPinPaiViewController::create();
    picker->setKeyArray(Value::array({Value::dictionary({{"key", "3"}, {"name", "高端品牌"}})}));
    stack->pushViewController(picker);
    settle();
    EXPECT_EQ(server.requestCount(kBrandsPath), 1u);
    EXPECT_EQ(SiftObject::sharedSiftObject()->JiuDianPinPai(), 0);
    EXPECT_EQ(rowsOf(*picker->table_view()),
              (std::vector<std::string>{"曦湾度假", "翠岚大酒店", "霁月酒店"}));

    // No category at all: nothing asked, an empty list, an empty choice.
    auto empty = JiuDianPinPaiViewController::create();
    empty->setDelegate(std::weak_ptr<JiuDianPinPaiViewControllerDelegate>(recorder));
    stack->pushViewController(empty);
    settle();
    // Still the one request of the picker before, since the count covers the whole test.
    EXPECT_EQ(server.requestCount(kBrandsPath), 1u);
    EXPECT_TRUE(rowsOf(*empty->table_view()).empty());
    // Confirming with nothing loaded still reports once, with an empty array.
    empty->sure();
    ASSERT_EQ(recorder->brands.size(), 1u);
    EXPECT_EQ(recorder->brands[0], Value::array());
}

TEST_F(FilterScreensTest, OtherConditionsTickByTheirRules) {
    struct Case {
        const char* what;
        std::vector<int> taps;
        Value handed;
    };
    // Row 0 means no condition and excludes the others: tapping it clears them, and tapping
    // another clears it. A second tap on a row takes the mark away, so {0,0} hands back an empty
    // array, as does no tap at all. Taps on 4 and then 1 come back in row order, 1 before 4.
    const std::vector<Case> cases = {
        {"Wi-Fi and parking, then any", {1, 2, 0}, Value::array({"不限"})},
        {"any, then breakfast", {0, 3}, Value::array({"含早餐"})},
        {"nothing", {}, Value::array()},
        {"any twice", {0, 0}, Value::array()},
        {"two conditions", {4, 1}, Value::array({"可无线上网（Wi-Fi）", "近两年开业装修"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Marks are kept in the shared state between pickers, so each case wipes them first;
        // otherwise a tap could remove a mark left by the case before.
        SiftObject::sharedSiftObject()->initializationAll();
        recorder->conditions.clear();
        auto picker = QiTaTiaoJianViewController::create();
        picker->setDelegate(std::weak_ptr<QiTaTiaoJianViewControllerDelegate>(recorder));
        stack->pushViewController(picker);
        settle();
        for (int row : c.taps)
            ASSERT_TRUE(ui::test::tapRow(*picker->table_view(), {0, row}));
        ASSERT_TRUE(ui::test::tap(*picker->sureButton()));
        settle();
        ASSERT_EQ(recorder->conditions.size(), 1u);
        EXPECT_EQ(recorder->conditions[0], c.handed);
        EXPECT_EQ(stack->topViewController(), root);
    }
}

TEST_F(FilterScreensTest, TheAreaPickerReopensOnItsKindAndFilesEachReplyUnderItsOwnKind) {
    auto sift = pushFilterScreen(1);
    ASSERT_TRUE(ui::test::tapRow(*sift->table_view(), {0, 2}));
    settle();
    auto picker = top<DiBiaoShangQuanViewController>();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(server.requestCount(kAreaKindsPath), 1u);
    ASSERT_TRUE(ui::test::tap(*picker->kindButton(1)));
    settle();
    EXPECT_EQ(queryOf(server.requests(kAreasPath).back()).at("type"), "xingzhengqu");
    const auto districts = rowsOf(*picker->table_view());
    // The next step taps the second row, so the reply needs at least two.
    ASSERT_GE(districts.size(), 2u);
    // Unlike in the other pickers, one tap on a row makes the choice and closes the screen; only
    // one area can be chosen.
    ASSERT_TRUE(ui::test::tapRow(*picker->table_view(), {0, 1}));
    settle();
    EXPECT_EQ(stack->topViewController(), sift);
    const Value chosen = SiftObject::sharedSiftObject()->ruestDic()["2"]["MutableDictionary"];
    EXPECT_EQ(chosen["key"].stringValue(), "xingzhengqu");
    EXPECT_EQ(chosen["name"].stringValue(), districts[1]);

    // Reopened: the same kind, the area checked; another kind forgets the check.
    ASSERT_TRUE(ui::test::tapRow(*sift->table_view(), {0, 2}));
    settle();
    picker = top<DiBiaoShangQuanViewController>();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->kindButton(1)->isSelected());
    EXPECT_FALSE(picker->kindButton(0)->isSelected());
    // The check mark is read from the cell itself: it must be visible on the row picked before.
    auto check = picker->table_view()->cellForRowAtIndexPath({0, 1})->contentView().viewWithTag(
        DiBiaoShangQuanViewController::kCheckTag);
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->isHidden());

    // The first kind's areas are held; the traveller switches back to the second meanwhile.
    server.holdReplies(kAreasPath);
    ASSERT_TRUE(ui::test::tap(*picker->kindButton(0)));
    // Waits until the server really has the request, so that switching the kind below happens
    // while its reply is outstanding.
    ASSERT_TRUE(server.waitForRequests(kAreasPath, 3, 5));
    // -1 means that no area is checked. The index belongs to one kind's rows, so it loses its
    // meaning as soon as another kind is chosen.
    EXPECT_EQ(SiftObject::sharedSiftObject()->ShangQuanDiBiao1(), -1);
    ASSERT_TRUE(ui::test::tap(*picker->kindButton(2)));
    server.releaseReplies(kAreasPath);
    settle();
    // There is one slot per kind. The held reply arrives when the third kind is already selected,
    // and it has to land in slot 0 by the kind it was asked for, not in the slot selected now.
    ASSERT_EQ(picker->allArray().size(), 4u);
    EXPECT_EQ(picker->allArray().at(0).at(0)["name"].stringValue().find("商圈") != std::string::npos, true)
        << "the held reply under its own kind";
    EXPECT_FALSE(picker->allArray().at(2).empty()) << "the kind chosen meanwhile fetched after it";
    EXPECT_EQ(queryOf(server.requests(kAreasPath).back()).at("type"), "jingdianzhoubian");
    // The table shows the selected kind, so the late reply for the first one must not replace its
    // rows.
    EXPECT_EQ(rowsOf(*picker->table_view()).size(), picker->allArray().at(2).size());

    ASSERT_TRUE(ui::test::tapText("不限"));
    settle();
    EXPECT_EQ(SiftObject::sharedSiftObject()->ruestDic()["2"], Value::dictionary());
    EXPECT_EQ(rowsOf(*sift->table_view())[2], "商圈地标 不限");
}

TEST_F(FilterScreensTest, AnAreaPickerWithNoKindsOrAKindKeptBeyondThemAsksSensibly) {
    auto state = SiftObject::sharedSiftObject();
    // The kept kind 5 and area 3 lie beyond a picker with one kind. It has to fall back to kind 0
    // without a checked area, and then ask for that kind.
    state->setShangQuanDiBiao(5);
    state->setShangQuanDiBiao1(3);
    auto picker = DiBiaoShangQuanViewController::create();
    picker->setKeyArray(Value::array({Value::dictionary({{"key", "shangyequ"}, {"name", "商业区"}})}));
    stack->pushViewController(picker);
    settle();
    EXPECT_EQ(state->ShangQuanDiBiao(), 0);
    EXPECT_EQ(state->ShangQuanDiBiao1(), -1);
    ASSERT_EQ(server.requestCount(kAreasPath), 1u);
    EXPECT_EQ(queryOf(server.requests(kAreasPath)[0]).at("type"), "shangyequ");
    picker->back();
    settle();

    // A refused reply is an empty list for its kind; no kinds at all asks nothing.
    server.replaceReply(kAreasPath, R"({"isok":0,"msg":"筛选类型有误"})", 1);
    picker = DiBiaoShangQuanViewController::create();
    picker->setKeyArray(Value::array({Value::dictionary({{"key", "shangyequ"}, {"name", "商业区"}})}));
    stack->pushViewController(picker);
    settle();
    // The slot holds an empty array rather than null, so the table reads the refused kind like one
    // without areas.
    EXPECT_EQ(picker->allArray().at(0), Value::array());
    EXPECT_TRUE(rowsOf(*picker->table_view()).empty());
    picker->back();
    settle();
    auto none = DiBiaoShangQuanViewController::create();
    stack->pushViewController(none);
    settle();
    // One request for each of the first two pickers; the one without kinds has nothing to ask for.
    EXPECT_EQ(server.requestCount(kAreasPath), 2u);
    EXPECT_TRUE(rowsOf(*none->table_view()).empty());
}

// ===================================================================
// Lifetimes

TEST_F(FilterScreensTest, AFilterScreenLeftWhileItsCategoriesAreHeldHearsNothing) {
    auto sift = pushFilterScreen(1);
    server.holdReplies(kBrandKindsPath);
    ASSERT_TRUE(ui::test::tapRow(*sift->table_view(), {0, 1}));
    // The request must have reached the server before the screen is left, or releasing the reply
    // later would test nothing.
    ASSERT_TRUE(server.waitForRequests(kBrandKindsPath, 1, 5));
    sift->back();
    ui::test::finishAnimations();
    // The weak pointer is taken before the last strong one here is dropped. If it expires while
    // the reply is still held, neither the stack nor the waiting request keeps the screen alive.
    std::weak_ptr<SiftViewController> gone = sift;
    sift.reset();
    // The result is ignored, because a reply is still held. After the release settleApp has to
    // report true.
    settleApp(0.5);
    EXPECT_TRUE(gone.expired());
    server.releaseReplies(kBrandKindsPath);
    EXPECT_TRUE(settleApp());
    settle();
    EXPECT_EQ(stack->topViewController(), root);
    EXPECT_EQ(server.requestCount(kBrandsPath), 0u) << "no picker was opened";
}

TEST_F(FilterScreensTest, ABrandPickerLeftWhileItsSecondCategoryIsHeldHearsNothing) {
    auto picker = JiuDianPinPaiViewController::create();
    picker->setKeyArray(Value::array({Value::dictionary({{"key", "1"}, {"name", "经济连锁"}}),
                                      Value::dictionary({{"key", "2"}, {"name", "中端连锁"}})}));
    server.holdReplies(kBrandsPath);
    stack->pushViewController(picker); // the view loads and asks for the first category
    // The full settle is not used here, as the held reply cannot arrive. The test goes on once the
    // first request is in.
    ASSERT_TRUE(waitPastTheBusyHold(kBrandsPath, 1));
    server.releaseReplies(kBrandsPath);
    // The first reply is written before the main loop runs again; the second
    // request, sent while that reply is handled, meets the hold.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // A status of 0 means that the reply has not been written yet. The loop does not run the main
    // loop, so the picker cannot handle the reply before the hold is back in place, and the
    // deadline keeps a lost reply from hanging the test.
    while (server.requests(kBrandsPath).at(0).status == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(server.requests(kBrandsPath).at(0).status, 200);
    server.holdReplies(kBrandsPath);
    // The second request may wait out the service's busy hold while the first
    // one's stream still counts as network use: the clock moves only once it
    // does not, or the hold would end (and drop the request) before the
    // network thread has let the stream go.
    ASSERT_TRUE(support::spinMainUntil(
        [&] {
            if (!HTTPRequest::isNetworkInUse())
                ui::test::advance(0.5);
            return server.requestCount(kBrandsPath) == 2;
        },
        10));
    // Confirms the point in time the test needs: the first category has been handled and the
    // second is still outstanding.
    EXPECT_FALSE(picker->tableArray0().isNull());
    EXPECT_EQ(picker->responseInt(), 1);
    picker->back();
    ui::test::finishAnimations();
    std::weak_ptr<JiuDianPinPaiViewController> gone = picker;
    picker.reset();
    settleApp(0.5);
    EXPECT_TRUE(gone.expired());
    server.releaseReplies(kBrandsPath);
    EXPECT_TRUE(settleApp());
    EXPECT_EQ(stack->topViewController(), root);
    // The marks of a category are made when its brands arrive. No value here shows that the
    // released reply was not handled for the closed picker.
    EXPECT_FALSE(SiftObject::sharedSiftObject()->selectArray1().has_value()) << "the reply reached nothing";
}

} // namespace
} // namespace lirvo::testing
