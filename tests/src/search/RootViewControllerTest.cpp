#include "src/shell/ShellTestSupport.h"

#include "booking/LoggedRequest.h"
#include "search/MyRangeSlider.h"
#include "search/MyStarView.h"
#include "search/PriceViewController.h"
#include "search/RootViewController.h"
#include "service/HomeService.h"
#include "shell/AppNavigationController.h"
#include "shell/LoadingAnimation.h"
#include "shell/MyHomeButton.h"
#include "shell/MyWindow.h"
#include "shell/PlaceholderScreen.h"
#include "ui/Application.h"
#include "ui/Popup.h"
#include "ui/Screen.h"
#include "ui/Window.h"
#include "ui/test/Alerts.h"
#include "ui/test/AppEvents.h"
#include "ui/test/Reach.h"
#include "ui/test/Touches.h"
#include "ui/test/ViewTree.h"

#include <functional>
#include <map>

namespace lirvo::testing {
namespace {

using core::Value;

// A list of texts (a braced list of two literals would pick the vector's
// iterator-pair constructor).
Value texts(std::vector<std::string> items) {
    Value list = Value::array();
    for (auto& item : items)
        list.append(Value(std::move(item)));
    return list;
}

std::map<std::string, std::string> queryOf(const booking::LoggedRequest& request) {
    std::map<std::string, std::string> fields;
    for (const auto& field : request.query.items())
        fields[field.name] = field.value;
    return fields;
}

// Whether a text on the screen (the open alerts included) holds `part`.
bool screenShows(const std::string& part) {
    for (const std::string& text : ui::test::visibleTexts())
        if (text.find(part) != std::string::npos)
            return true;
    return false;
}

std::map<std::string, std::string> valuesOf(const PlaceholderScreen& screen) {
    std::map<std::string, std::string> values;
    for (const auto& entry : screen.values().entries())
        values[entry.name] = entry.object.has_value() ? entry.description : entry.value.stringValue();
    return values;
}

class RootViewControllerTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        MengZhaoObject::sharedMengZhaoObject()->setMengZhao0(true);
        window = std::make_shared<MyWindow>(ui::Screen::mainScreen().bounds());
        window->makeKeyAndVisible();
        root = RootViewController::create();
        stack = std::make_shared<AppNavigationController>(root);
        stack->setNavigationBarHidden(true);
        window->addSubview(stack->view());
        settleApp();
    }
    void TearDown() override {
        settleApp();
        ui::Popup::resetForTesting();
        ShellTest::TearDown();
    }

    std::vector<booking::LoggedRequest> searches() const { return server.requests("/v20/search.php"); }

    // Searches from the form and waits for the list.
    std::shared_ptr<PlaceholderScreen> searchAndOpenList() {
        root->selSearchButton();
        settleApp();
        ui::test::advance(4); // past the service's hold while the banner's reply is read
        settleApp();
        return std::dynamic_pointer_cast<PlaceholderScreen>(stack->topViewController());
    }

    void choosePrice(std::int32_t type, Value labels) {
        root->loadPriceViewControllerHandler();
        root->controller(*root->priceViewController(), type, labels);
        ui::test::advance(1);
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<RootViewController> root;
    std::shared_ptr<AppNavigationController> stack;
};

TEST_F(RootViewControllerTest, TheFirstSearchSendsTheCityTodayTomorrowAndTheFirstPage) {
    auto list = searchAndOpenList();
    ASSERT_EQ(searches().size(), 1u);
    EXPECT_EQ(searches()[0].rawQuery, "cityid=0101&page=1&tm1=2013-05-01&tm2=2013-05-02&os=ios&agent_id=182");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->className(), "HotelListViewController");
    const auto values = valuesOf(*list);
    EXPECT_EQ(values.at("listType"), "1");
    EXPECT_EQ(values.at("cityId"), "0101");
    EXPECT_EQ(values.at("startTime"), "2013-05-01");
    EXPECT_EQ(values.at("endTime"), "2013-05-02");
    EXPECT_EQ(values.at("areaHotelKeyType"), "1");
    EXPECT_EQ(values.count("priceStartType"), 0u);
    EXPECT_FALSE(loadingAnimation::isLoadingAnimationShown());
}

TEST_F(RootViewControllerTest, PriceAndStarChoicesReachTheWireAndTheButton) {
    struct Step {
        const char* what;
        std::int32_t type;
        Value labels;
        std::map<std::string, std::string> sent; // "" means not sent
        std::string buttonTitle;
        std::string buttonValue;
    };
    const std::vector<Step> steps = {
        {"any price",
         1,
         texts({"￥0", "不限"}),
         {{"minprice", "0"}, {"maxprice", "5000"}, {"rank", ""}},
         "酒店价格",
         "不限"},
        {"500 and up",
         1,
         texts({"￥500", "不限"}),
         {{"minprice", "500"}, {"maxprice", "5000"}, {"rank", ""}},
         "酒店价格",
         "￥500及以上"},
        {"comfort and upscale after a price",
         2,
         texts({"舒适型 三星", "高档型 四星"}),
         {{"rank", "3,4"}, {"minprice", ""}, {"maxprice", ""}},
         "酒店星级",
         "舒适/高档"},
        {"any class", 2, texts({"不限"}), {{"rank", "0"}}, "酒店星级", "不限"},
        {"a price after stars drops the rank",
         1,
         texts({"￥150", "￥300"}),
         {{"minprice", "150"}, {"maxprice", "300"}, {"rank", ""}},
         "酒店价格",
         "￥150-300"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        choosePrice(step.type, step.labels);
        EXPECT_EQ(root->priceButton().title(), step.buttonTitle);
        EXPECT_EQ(root->priceButton().value(), step.buttonValue);
        EXPECT_TRUE(root->isRoot()) << "the pop-up closed";
        const std::size_t before = searches().size();
        root->selSearchButton();
        settleApp();
        ui::test::advance(4); // past the service's hold while the banner's reply is read
        settleApp();
        ASSERT_EQ(searches().size(), before + 1);
        const auto query = queryOf(searches().back());
        for (const auto& [name, value] : step.sent) {
            if (value.empty())
                EXPECT_EQ(query.count(name), 0u) << name;
            else
                EXPECT_EQ(query.count(name) ? query.at(name) : "<none>", value) << name;
        }
        stack->popToRootViewControllerAnimated(false);
        settleApp();
    }
}

TEST_F(RootViewControllerTest, TheListGetsTheCriteriaOfEachKindOfSearch) {
    struct Case {
        const char* what;
        std::function<void(RootViewController&)> choose;
        std::map<std::string, std::string> expected;
    };
    const std::vector<Case> cases = {
        {"star classes",
         [](RootViewController& screen) {
             screen.loadPriceViewControllerHandler();
             screen.controller(*screen.priceViewController(), 2, texts({"舒适型 三星", "高档型 四星"}));
         },
         {{"priceStartType", "2"}, {"startStr", "3,4"}, {"areaHotelKeyType", "1"}}},
        {"a typed location",
         [](RootViewController& screen) {
             screen.SearchButtonClicked(Value::dictionary({{"name", "松涛路"}, {"key", "松涛路"}}), 0);
         },
         {{"areaName", "松涛路"}, {"areaType", "1"}, {"areaHotelKeyType", "3"}, {"areaHotelType", "1"}}},
        {"a chosen hotel",
         [](RootViewController& screen) {
             screen.SearchBack(Value::dictionary({{"name", "曦湾酒店"}, {"id", 88}}), 1);
         },
         {{"hotelKey", "hotelid"}, {"hotelId", "88"}, {"hotelType", "2"}, {"areaHotelKeyType", "2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        root->BackAction(0, 0, "", Value());
        root->priceButton().setType(0);
        c.choose(*root);
        ui::test::advance(1);
        auto list = searchAndOpenList();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->className(), "HotelListViewController");
        const auto values = valuesOf(*list);
        for (const auto& [name, value] : c.expected)
            EXPECT_EQ(values.count(name) ? values.at(name) : "<none>", value) << name;
        stack->popToRootViewControllerAnimated(false);
        settleApp();
    }
}

TEST_F(RootViewControllerTest, KeywordChoicesBecomeTheirRequestParameters) {
    struct Case {
        const char* what;
        std::function<void(RootViewController&)> choose;
        std::map<std::string, std::string> sent;
    };
    const std::vector<Case> cases = {
        {"typed location",
         [](RootViewController& s) {
             s.SearchButtonClicked(Value::dictionary({{"name", "松涛路"}, {"key", "松涛路"}}), 0);
         },
         {{"key", "松涛路"}}},
        {"entry with id and key",
         [](RootViewController& s) {
             s.cellSelect(Value::dictionary({{"name", "西站"}, {"id", "12"}, {"key", "esdid"}}), 0, 1, "");
         },
         {{"esdid", "12"}}},
        {"entry without key",
         [](RootViewController& s) {
             s.SearchBack(Value::dictionary({{"name", "西站"}, {"id", "12"}}), 0);
         },
         {{"mapbarid", "12"}}},
        {"a (null) id is typed words",
         [](RootViewController& s) {
             s.SearchBack(Value::dictionary({{"name", "西站"}, {"id", "(null)"}, {"key", "西站"}}), 0);
         },
         {{"key", "西站"}, {"mapbarid", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.choose(*root);
        root->selSearchButton();
        settleApp();
        const auto query = queryOf(searches().back());
        for (const auto& [name, value] : c.sent) {
            if (value.empty())
                EXPECT_EQ(query.count(name), 0u) << name;
            else
                EXPECT_EQ(query.count(name) ? query.at(name) : "<none>", value) << name;
        }
        stack->popToRootViewControllerAnimated(false);
        settleApp();
    }
    root->comeBackHomeView("北京", "0101");
    EXPECT_EQ(root->nameButton().value(), "西站") << "the same city keeps the keyword";
    root->comeBackHomeView("松涛", "0201");
    EXPECT_EQ(root->nameButton().value(), "");
    EXPECT_EQ(root->nameButton().type(), 0);
    EXPECT_EQ(CityObject::sharedCityObject()->cityId(), "0201");
}

TEST_F(RootViewControllerTest, TheCalendarAndLongTitlesSetTheForm) {
    root->loadDateViewControllerHandler();
    settleApp();
    auto calendar = std::dynamic_pointer_cast<PlaceholderScreen>(stack->topViewController());
    ASSERT_NE(calendar, nullptr);
    std::string note;
    ASSERT_TRUE(calendar->runTestAction("dates", {"2014-03-01", "2014-03-04"}, &note)) << note;
    ui::test::advance(1);
    EXPECT_EQ(root->dateButton().title(), "住3晚");
    EXPECT_EQ(root->dateButton().value(), "2014-03-01 2014-03-04");

    choosePrice(2, texts({"经济型 二星及以下", "舒适型 三星", "高档型 四星"}));
    EXPECT_EQ(root->stringStar(), "经济/舒适/高档") << "short titles stay whole";
    // The pop-up never chooses five classes, but a title of 12 characters or more is shortened.
    choosePrice(2, texts({"经济型 二星及以下", "舒适型 三星", "高档型 四星", "豪华型 五星", "豪华型 五星"}));
    EXPECT_EQ(root->priceButton().value(), "经济/舒适/高档/豪华/豪华");
    EXPECT_EQ(root->stringStar(), "经济/舒适/高档...");
}

TEST_F(RootViewControllerTest, SearchFailuresAlertAndLeaveTheFormAsItWas) {
    server.dropConnection("/v20/search.php");
    root->selSearchButton();
    settleApp();
    ASSERT_EQ(ui::Popup::openPopups().size(), 1u);
    EXPECT_TRUE(screenShows("网络连接失败，您可以通过拨打" + Constants::bookingHotline() + "进行预订"));
    ui::Popup::resetForTesting();
    EXPECT_FALSE(loadingAnimation::isLoadingAnimationShown());
    EXPECT_EQ(stack->topViewController(), root);
    server.clearScript("/v20/search.php");
}

TEST_F(RootViewControllerTest, ACancelledSearchPushesNothingWhenItsReplyComesLater) {
    server.holdReplies("/v20/search.php");
    root->selSearchButton();
    ASSERT_TRUE(server.waitForRequests("/v20/search.php", 1, 5));
    ui::test::settle();
    EXPECT_TRUE(loadingAnimation::isLoadingAnimationShown());
    core::NotificationCenter::defaultCenter().post("CancelRequestAll");
    ui::test::settle();
    EXPECT_FALSE(loadingAnimation::isLoadingAnimationShown());
    server.releaseReplies("/v20/search.php");
    settleApp();
    EXPECT_EQ(stack->topViewController(), root);
}

TEST_F(RootViewControllerTest, AScreenGoneWithItsPromotionHeldIsNeverCalledBack) {
    stack.reset();
    window.reset();
    root.reset();
    ui::test::resetKit();
    server.holdReplies("/v20/AppActivity.php");
    {
        auto screen = RootViewController::create();
        (void)screen->view();
        ASSERT_TRUE(server.waitForRequests("/v20/AppActivity.php", 1, 5));
    }
    server.releaseReplies("/v20/AppActivity.php");
    EXPECT_TRUE(settleApp());
}

TEST_F(RootViewControllerTest, ShakesCountOnlyAtRest) {
    root->loadPriceViewControllerHandler();
    ui::test::shake();
    EXPECT_EQ(ui::Application::shared().vibrationCount(), 0u) << "pop-up open";
    root->closeMaskView();
    ui::test::advance(1);
    ui::test::shake();
    EXPECT_EQ(ui::Application::shared().vibrationCount(), 1u);
    EXPECT_TRUE(root->lactionBool());
    EXPECT_TRUE(root->motionBool());
    root->locationManagerDidFailWithError(1);
    EXPECT_TRUE(screenShows("访问被拒绝"));
    EXPECT_FALSE(root->lactionBool());
    ui::Popup::resetForTesting();
    const std::size_t before = searches().size();
    root->locationManagerDidUpdateToLocation(31.2301, 121.4702);
    settleApp();
    EXPECT_EQ(searches().size(), before) << "a later fix starts nothing";
}

TEST_F(RootViewControllerTest, APositionSearchAsksForTodayButTheListGetsTheButtonsDates) {
    root->controller(*root, core::dates::Components{2014, 3, 1}, core::dates::Components{2014, 3, 4});
    ui::test::shake();
    root->locationManagerDidUpdateToLocation(31.2301, 121.4702);
    auto list = [&] {
        settleApp();
        ui::test::advance(4); // past the service's hold while the banner's reply is read
        settleApp();
        return std::dynamic_pointer_cast<PlaceholderScreen>(stack->topViewController());
    }();
    ASSERT_FALSE(searches().empty());
    EXPECT_EQ(searches().back().rawQuery,
              "lng=121.470200&lat=31.230100&tm1=2013-05-01&tm2=2013-05-02&os=ios&agent_id=182");
    ASSERT_NE(list, nullptr);
    const auto values = valuesOf(*list);
    EXPECT_EQ(values.at("listType"), "2");
    EXPECT_EQ(values.at("areaHotelKeyType"), "5");
    EXPECT_EQ(values.at("startTime"), "2014-03-01");
    EXPECT_EQ(values.at("userLocation"), "31.230100,121.470200");
}

TEST_F(RootViewControllerTest, TheTelephoneSheetCallsTheHotline) {
    root->navRightItemClicked();
    ASSERT_EQ(ui::Popup::openPopups().size(), 1u);
    ASSERT_TRUE(ui::test::pressAlertButtonAtIndex(0));
    ASSERT_FALSE(ui::test::openedURLs().empty());
    EXPECT_EQ(ui::test::openedURLs().back().url, "tel:%20" + Constants::bookingHotline());
}

// ---- the pop-up ----

TEST(PriceEncodingTest, TitlesAndValuesOfEachChoice) {
    struct Case {
        std::int32_t type;
        Value labels;
        std::string title;
        std::string values;
    };
    const std::vector<Case> cases = {
        {1, texts({"￥150", "￥300"}), "￥150-300", "150,300"},
        {1, texts({"￥500", "不限"}), "￥500及以上", "500,5000"},
        {1, texts({"￥0", "不限"}), "不限", "0,5000"},
        {2, texts({"舒适型 三星", "高档型 四星"}), "舒适/高档", "3,4"},
        {2, texts({"不限"}), "不限", "0"},
        {2, texts({"经济型 二星及以下"}), "经济", "2"},
        {1, Value::array(), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(PriceViewController::getTitleValue(c.type, c.labels), c.title);
        std::string joined;
        const Value values = PriceViewController::getResultValue(c.type, c.labels);
        for (const Value& v : values.items())
            joined += (joined.empty() ? "" : ",") + v.stringValue();
        EXPECT_EQ(joined, c.values);
    }
}

class PricePopupTest : public ShellTest, public PriceViewControllerDelegate {
protected:
    void controller(PriceViewController&, std::int32_t type, const Value& result) override {
        reported.push_back(std::to_string(type) + ":" + result.description());
    }
    void cancelHandler() override { reported.push_back("cancel"); }
    std::vector<std::string> reported;
};

TEST_F(PricePopupTest, StarRulesKeepAnyAloneOrOneToThreeClasses) {
    MyStarView stars({20, 18, 280, 80}, PriceViewController::starLabels());
    Value list = texts({"不限"});
    stars.setResultArray(list);
    for (std::size_t i = 0; i < 4; ++i)
        stars.buttonClicked(i);
    EXPECT_EQ(list, texts({"不限"})) << "all four classes become any";
    stars.buttonClicked(1);
    EXPECT_EQ(list, texts({"舒适型 三星"}));
    stars.buttonClicked(1);
    EXPECT_EQ(list, texts({"不限"})) << "deselecting the only class";
    stars.buttonClicked(0);
    stars.buttonClicked(2);
    stars.buttonClicked(4);
    EXPECT_EQ(list, texts({"不限"}));
}

TEST_F(PricePopupTest, TheHandlesPushEachOtherAndSnapToTheNearerStop) {
    MyRangeSlider slider({0, 26, 320, 100}, PriceViewController::priceLabels());
    Value list = texts({"￥0", "不限"});
    slider.setResultArray(list);
    const double w = slider.rangeWidth();
    EXPECT_DOUBLE_EQ(w, 65.75);
    // Lower handle dragged onto the upper: the upper is pushed one stop on.
    slider.setResultArray(texts({"￥0", "￥150"}));
    slider.setResultArray(list);
    Value preset = texts({"￥0", "￥150"});
    slider.setResultArray(preset);
    auto& lower = *slider.prevHandler();
    slider.gestureBegan(lower, 0);
    slider.gestureChanged(lower, w);
    slider.gestureEnd(lower);
    EXPECT_EQ(preset, texts({"￥150", "￥300"}));
    // Neither handle reaches the far end.
    slider.gestureBegan(lower, 0);
    slider.gestureChanged(lower, 10 * w);
    slider.gestureEnd(lower);
    EXPECT_EQ(preset, texts({"￥500", "不限"}));
    auto& upper = *slider.nextHandler();
    slider.gestureBegan(upper, 0);
    slider.gestureChanged(upper, -10 * w);
    slider.gestureEnd(upper);
    EXPECT_EQ(preset, texts({"￥0", "￥150"}));
    // Exactly half way rounds away from stop 0.
    slider.gestureBegan(upper, 0);
    slider.gestureChanged(upper, w / 2);
    slider.gestureEnd(upper);
    EXPECT_EQ(preset, texts({"￥0", "￥300"}));
    // A preset the handles cannot show is ignored.
    slider.setResultArray(texts({"￥300", "￥150"}));
    slider.setResultArray(texts({"￥300", "￥999"}));
    EXPECT_EQ(slider.prevSelectedIndex(), 0);
    EXPECT_EQ(slider.nextSelectedIndex(), 2);
}

TEST_F(PricePopupTest, DoneReportsThePageShownAndCancelLeavesTheDraggedList) {
    auto popup = PriceViewController::create({0, 568, 320, 234});
    std::shared_ptr<PriceViewControllerDelegate> me(this, [](PriceViewControllerDelegate*) {});
    popup->setDelegate(me);
    Value stars = texts({"舒适型 三星"});
    Value prices = texts({"￥0", "￥150"});
    popup->setType(2);
    popup->setResultArray(stars);
    popup->setType(1);
    popup->setResultArray(prices);
    popup->starButtonClicked();
    popup->doneButtonClick();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].substr(0, 2), "2:");
    popup->priceButtonClicked();
    auto& lower = *popup->rangeSlider().prevHandler();
    popup->rangeSlider().gestureBegan(lower, 0);
    popup->rangeSlider().gestureChanged(lower, popup->rangeSlider().rangeWidth() * 2);
    popup->rangeSlider().gestureEnd(lower);
    popup->cancelButtonClick();
    EXPECT_EQ(reported.back(), "cancel");
    EXPECT_EQ(prices, texts({"￥300", "￥500"})) << "the caller's list follows the drag";
}

} // namespace
} // namespace lirvo::testing
