/*
 * Tests the hotel search form from its buttons to the request on the wire and the list that opens,
 * with a scripted server and a simulated position. The choices of price, stars, keyword, city and
 * dates are made by calling the screen's own delegate methods. A search then runs with
 * selSearchButton or a shake, and the tests compare the query sent with the values handed to the
 * next screen. Time stands still unless a test advances it, so holds, slides and time-outs need an
 * explicit step. The last tests take the price pop-up alone, with its star buttons and its range
 * slider.
 */
#include "src/shell/ShellTestSupport.h"

#include "booking/LoggedRequest.h"
#include "location/LocationError.h"
#include "location/LocationManager.h"
#include "location/LocationSimulator.h"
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
#include "shell/UrlImageButton.h"
#include "storage/SiftObject.h"
#include "ui/Application.h"
#include "ui/Popup.h"
#include "ui/Screen.h"
#include "ui/Window.h"
#include "uitest/Alerts.h"
#include "uitest/AppEvents.h"
#include "uitest/Reach.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

#include <any>
#include <cstdio>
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

// Holds the parameters by name, so their order is lost and a repeated name keeps its last value.
// Tests that care about the order compare rawQuery instead.
std::map<std::string, std::string> searchQueryOf(const booking::LoggedRequest& request) {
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

std::string rectText(const ui::Rect& r) {
    char text[96];
    // %g leaves out trailing zeros, so a frame reads "(0, 138.5, 320, 64)" and a failed comparison
    // is easy to read.
    std::snprintf(text, sizeof text, "(%g, %g, %g, %g)", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return text;
}

// The frame of the control of `view` whose touch-up action is `actionName`.
std::string frameOfAction(ui::View& view, const std::string& actionName) {
    // Takes the first control that has the action. The frame is in the coordinates of the
    // control's own superview, which matters for a button inside the banner.
    for (const auto& control : ui::test::findViews<ui::Control>(view)) {
        auto actions = control->actionsForControlEvent(ui::controlEvent::kTouchUpInside);
        if (std::find(actions.begin(), actions.end(), actionName) != actions.end())
            return rectText(control->frame());
    }
    return "<none>";
}

std::vector<std::string> alertMessages() {
    std::vector<std::string> messages;
    for (const auto& alert : ui::test::alerts())
        messages.push_back(alert.message);
    return messages;
}

location::LocationSimulator& simulator() {
    return location::LocationSimulator::shared();
}

std::map<std::string, std::string> valuesOf(const PlaceholderScreen& screen) {
    std::map<std::string, std::string> values;
    // A value that carries an object is shown by its description, another by its text. A location
    // therefore appears as "<39.904200,116.407400>", and the object itself has to be fetched from
    // the entry.
    for (const auto& entry : screen.values().entries())
        values[entry.name] = entry.object.has_value() ? entry.description : entry.value.stringValue();
    return values;
}

class RootViewControllerTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The position is cleared before the screen exists, since the screen starts looking for
        // one as soon as it is created.
        simulator().reset();
        MengZhaoObject::sharedMengZhaoObject()->setMengZhao0(true);
        window = std::make_shared<MyWindow>(ui::Screen::mainScreen().bounds());
        window->makeKeyAndVisible();
        root = RootViewController::create();
        stack = std::make_shared<AppNavigationController>(root);
        stack->setNavigationBarHidden(true);
        window->addSubview(stack->view());
        // Lets the screen's own requests, such as the one for the promotion, be handled before a
        // test starts counting.
        settleApp();
    }
    void TearDown() override {
        // Settles while the window and the stack still exist, then drops open pop-ups, so that no
        // alert is counted by the next test.
        settleApp();
        ui::Popup::resetForTesting();
        ShellTest::TearDown();
        simulator().reset();
    }

    std::vector<booking::LoggedRequest> searches() const { return server.requests("/v20/search.php"); }

    // Searches from the form and waits for the list.
    std::shared_ptr<PlaceholderScreen> searchAndOpenList() {
        root->selSearchButton();
        settleApp();
        ui::test::advance(4); // past the service's hold while the banner's reply is read
        settleApp();
        // Null if the search pushed nothing or the top screen is no placeholder. The list screen
        // itself is not built here: the placeholder keeps its class name and the values it was
        // given.
        return std::dynamic_pointer_cast<PlaceholderScreen>(stack->topViewController());
    }

    void choosePrice(std::int32_t type, Value labels) {
        // The pop-up has to be opened first, because the next line dereferences it. Then the
        // answer it would give is delivered directly: type 1 for a price range, 2 for star
        // classes. The second that follows lets it slide away.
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
    // Compared as raw text, so the order of the parameters is fixed as well. No price or rank is
    // sent as long as none was chosen, and the list gets no priceStartType either.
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
    // One choice in the pop-up, with the parameters it must send and the two texts the button must
    // show.
    struct Step {
        const char* what;
        std::int32_t type;
        Value labels;
        std::map<std::string, std::string> sent; // "" means not sent
        std::string buttonTitle;
        std::string buttonValue;
    };
    // The steps run on one screen and build on each other: stars chosen after a price must drop
    // both price limits, and a price chosen after stars must drop the rank. An open upper end is
    // sent as 5000, and "any class" as rank 0.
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
        // The server's record grows through all the steps, so each step looks for exactly one more
        // search than before.
        const std::size_t before = searches().size();
        root->selSearchButton();
        settleApp();
        ui::test::advance(4); // past the service's hold while the banner's reply is read
        settleApp();
        ASSERT_EQ(searches().size(), before + 1);
        const auto query = searchQueryOf(searches().back());
        for (const auto& [name, value] : step.sent) {
            if (value.empty())
                EXPECT_EQ(query.count(name), 0u) << name;
            else
                EXPECT_EQ(query.count(name) ? query.at(name) : "<none>", value) << name;
        }
        // Takes the list off again, because the next step needs the form on top.
        stack->popToRootViewControllerAnimated(false);
        settleApp();
    }
}

// The kind of search shows in areaHotelKeyType: 1 without a keyword, 2 for a chosen hotel, 3 for a
// typed location. The star classes travel as startStr with priceStartType 2.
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
             // The last argument tells the kinds apart, 1 for a hotel and 0 for a location. The id
             // is a number here and must arrive as the text "88".
             screen.SearchBack(Value::dictionary({{"name", "曦湾酒店"}, {"id", 88}}), 1);
         },
         {{"hotelKey", "hotelid"}, {"hotelId", "88"}, {"hotelType", "2"}, {"areaHotelKeyType", "2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one screen. A null record and type 0 for the price take back the choice
        // of the case before, so that its criteria do not mix with the next one.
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

// An entry without an id is sent as words under "key". With an id, the entry's own key names the
// parameter; without such a key the name is mapbarid.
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
             // Here the key is the parameter's name and the id its value, which gives esdid=12.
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
             // An id with the text "(null)" counts as no id. The words go out under "key" and
             // mapbarid must not be sent at all.
             s.SearchBack(Value::dictionary({{"name", "西站"}, {"id", "(null)"}, {"key", "西站"}}), 0);
         },
         {{"key", "西站"}, {"mapbarid", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.choose(*root);
        settleApp(); // what the choice asked is answered before the search
        root->selSearchButton();
        settleApp();
        ui::test::advance(4); // past the service's hold, should another request still run
        settleApp();
        ASSERT_FALSE(searches().empty());
        const auto query = searchQueryOf(searches().back());
        for (const auto& [name, value] : c.sent) {
            if (value.empty())
                EXPECT_EQ(query.count(name), 0u) << name;
            else
                EXPECT_EQ(query.count(name) ? query.at(name) : "<none>", value) << name;
        }
        stack->popToRootViewControllerAnimated(false);
        settleApp();
    }
    // The last case left 西站 on the name button. Choosing the current city again keeps it; another
    // city clears the keyword and its type, and becomes the shared current city.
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
    // The placeholder plays the calendar and hands back two days. From 1 to 4 March are three
    // nights, which the button's title shows.
    ASSERT_TRUE(calendar->runTestAction("dates", {"2014-03-01", "2014-03-04"}, &note)) << note;
    ui::test::advance(1);
    EXPECT_EQ(root->dateButton().title(), "住3晚");
    EXPECT_EQ(root->dateButton().value(), "2014-03-01 2014-03-04");

    choosePrice(2, texts({"经济型 二星及以下", "舒适型 三星", "高档型 四星"}));
    // Three classes make 3 * 2 + 2 = 8 characters. In UTF-8 that is 20 bytes, so the limit of 12
    // must be counted in characters.
    EXPECT_EQ(root->stringStar(), "经济/舒适/高档") << "short titles stay whole";
    // The pop-up never chooses five classes, but a title of 12 characters or more is shortened.
    choosePrice(2, texts({"经济型 二星及以下", "舒适型 三星", "高档型 四星", "豪华型 五星", "豪华型 五星"}));
    // Five classes make 5 * 2 + 4 = 14 characters. The button keeps them all, while stringStar is
    // cut to the first 8 with three dots added.
    EXPECT_EQ(root->priceButton().value(), "经济/舒适/高档/豪华/豪华");
    EXPECT_EQ(root->stringStar(), "经济/舒适/高档...");
}

// Each failure must give exactly one alert, take the loading overlay away, push nothing and keep
// the chosen city. A lost connection and a time-out have texts of their own. A refusal shows the
// server's reason if it has one, and the other answers that cannot be used share one message.
TEST_F(RootViewControllerTest, SearchFailuresAlertAndLeaveTheFormAsItWas) {
    struct Case {
        const char* what;
        std::function<void()> fail; // sends the search and makes it fail
        std::string alert;
    };
    const std::string path = "/v20/search.php";
    const std::vector<Case> cases = {
        {"dropped connection (code 1)",
         [&] {
             server.dropConnection(path);
             root->selSearchButton();
             settleApp();
         },
         "网络连接失败，您可以通过拨打" + Constants::bookingHotline() + "进行预订，同样有奖金哦"},
        {"a reply later than the time-out (code 2)",
         [&] {
             server.holdReplies(path);
             root->selSearchButton();
             ASSERT_TRUE(server.waitForRequests(path, 1, 5));
             // The clock is moved by hand, so it must wait until the request is really listening
             // for its reply; otherwise the time-out might not be running yet.
             ASSERT_TRUE(support::spinMainUntil(
                 [&] {
                     return root->homeService()->request() &&
                            root->homeService()->request()->readStreamIsScheduled();
                 },
                 5));
             // 9.5 seconds must pass without an alert and the next second must bring it, so the
             // time-out lies between 9.5 and 10.5. The short real wait gives an alert that came
             // too early the chance to appear.
             ui::test::advance(9.5);
             support::spinMainFor(0.05);
             EXPECT_TRUE(ui::Popup::openPopups().empty()) << "not before the time-out";
             ui::test::advance(1);
             ASSERT_TRUE(support::spinMainUntil([] { return !ui::Popup::openPopups().empty(); }, 5));
             // The held reply is let go after the alert, and settling shows that it adds no second
             // alert and no list.
             server.releaseReplies(path);
             settleApp();
         },
         "网络连接超时"},
        // A refused or unreadable answer found nothing out: no list saying
        // that no hotel matches. A refusal with a reason says it.
        {"a refusal with a reason",
         [&] {
             server.replaceReply(path, R"({"isok":0,"msg":"该城市暂不支持预订"})");
             root->selSearchButton();
             settleApp();
         },
         "该城市暂不支持预订"},
        {"a refusal with a blank reason",
         [&] {
             // The reason is a single blank, which counts as no reason, so the general message
             // appears instead of an empty alert.
             server.replaceReply(path, R"({"isok":0,"msg":" "})");
             root->selSearchButton();
             settleApp();
         },
         RootViewController::kSearchFailedMessage},
        {"a reply cut part-way",
         [&] {
             // The part that arrived says isok 1 and a total of 23, but the JSON ends inside the
             // first hotel. It must count as a failure, not as a list with few hotels.
             server.replaceReply(path, R"({"isok":1,"msg":"","result":{"total":23,"pages":3,"hotels":[{"id)");
             root->selSearchButton();
             settleApp();
         },
         RootViewController::kSearchFailedMessage},
        {"a server error without a body",
         [&] {
             server.failWithStatus(path, 500);
             root->selSearchButton();
             settleApp();
         },
         RootViewController::kSearchFailedMessage},
        {"a server error with an empty object",
         [&] {
             // The body is valid JSON without any of the expected fields. It must not be read as a
             // search that found nothing.
             server.replaceReply(path,
                                 booking::ScriptedReply{500, "{}", "application/json;charset=utf-8", {}});
             root->selSearchButton();
             settleApp();
         },
         RootViewController::kSearchFailedMessage},
        {"a page that is no JSON",
         [&] {
             // Status 200 alone is not enough: a page that is no JSON fails like the server errors
             // above.
             server.replaceReply(
                 path, booking::ScriptedReply{200, "<html>busy</html>", "text/html;charset=utf-8", {}});
             root->selSearchButton();
             settleApp();
         },
         RootViewController::kSearchFailedMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes the reply scripted by the case before off the path, so each case sets up its own
        // failure from a plain server.
        server.clearScript(path);
        const std::size_t before = searches().size();
        c.fail();
        // At least one new request, not exactly one: how often a failed request is sent is left
        // open.
        EXPECT_GT(searches().size(), before);
        ASSERT_EQ(ui::test::alerts().size(), 1u);
        EXPECT_EQ(ui::test::alerts()[0].message, c.alert);
        EXPECT_EQ(ui::test::alerts()[0].buttons, std::vector<std::string>{"确定"});
        // Closes the alert, because the next case again expects to find exactly one.
        ui::Popup::resetForTesting();
        EXPECT_FALSE(loadingAnimation::isLoadingAnimationShown());
        EXPECT_EQ(stack->topViewController(), root) << "nothing pushed";
        EXPECT_EQ(root->cityButton().cityId(), "0101");
    }
    server.clearScript(path);
}

TEST_F(RootViewControllerTest, ACancelledSearchPushesNothingWhenItsReplyComesLater) {
    server.holdReplies("/v20/search.php");
    root->selSearchButton();
    // The reply is still held when the search is given up. That order is the point of the test:
    // the reply arrives at a screen that no longer waits for it and must not open a list.
    ASSERT_TRUE(waitPastTheBusyHold("/v20/search.php", 1));
    ui::test::settle();
    EXPECT_TRUE(loadingAnimation::isLoadingAnimationShown());
    // A finger dragged across the overlay gives the search up.
    ASSERT_TRUE(ui::test::panAt({160, 300}, {0, 120}, 3));
    ui::test::settle();
    EXPECT_FALSE(loadingAnimation::isLoadingAnimationShown());
    server.releaseReplies("/v20/search.php");
    settleApp();
    EXPECT_EQ(stack->topViewController(), root);
}

// The banner: the promotion's picture over the built-in one, a tap opens
// the promotion's page; an empty promotion keeps the built-in picture and a
// tap opens nothing.
TEST_F(RootViewControllerTest, ThePromotionBannerShowsItsPictureAndOpensItsPage) {
    // Finds the banner by its action, since the shake button lies in the same area. Gives null if
    // no control has the action or if it is no UrlImageButton.
    auto banner = [](ui::View& view) -> std::shared_ptr<UrlImageButton> {
        for (const auto& control : ui::test::findViews<ui::Control>(view)) {
            auto actions = control->actionsForControlEvent(ui::controlEvent::kTouchUpInside);
            if (std::find(actions.begin(), actions.end(), "adViewClicked:") != actions.end())
                return std::dynamic_pointer_cast<UrlImageButton>(control);
        }
        return nullptr;
    };
    auto pictureAsked = [&] {
        for (const auto& request : server.requests("/interface/hotelpic.php"))
            if (request.rawQuery.find("banner_spring") != std::string::npos)
                return true;
        return false;
    };
    // The picture is asked for after the promotion's reply has been read, so one settle may not be
    // enough. The condition settles again on each round until the request appears or 10 seconds
    // are over.
    ASSERT_TRUE(support::spinMainUntil(
        [&] {
            settleApp();
            return pictureAsked();
        },
        10));
    auto shown = banner(*root->view());
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(support::spinMainUntil(
        [&] {
            settleApp();
            return shown->imageForState(ui::controlState::kNormal) != nullptr;
        },
        10));
    root->adViewClicked();
    settleApp();
    auto page = std::dynamic_pointer_cast<PlaceholderScreen>(stack->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->className(), "AppListActivityViewController");
    EXPECT_EQ(valuesOf(*page).at("title"), "春季住店返现活动");
    EXPECT_EQ(valuesOf(*page).at("url"), server.baseAddress() + "/topic/spring.php");
    stack->popViewControllerAnimated(false);
    settleApp();

    // A promotion without a picture: the built-in banner stays, a tap opens nothing.
    server.replaceReply("/v20/AppActivity.php", R"({"isok":1,"msg":"","result":{"name":"","url":""}})");
    // Counted before the second screen is made, because the fixture's screen has asked for its
    // promotion too. Waiting for one more makes sure that the empty promotion was really
    // requested.
    const std::size_t asked = server.requests("/v20/AppActivity.php").size();
    auto plain = RootViewController::create();
    stack->pushViewController(plain, false);
    ASSERT_TRUE(server.waitForRequests("/v20/AppActivity.php", asked + 1, 5));
    settleApp();
    auto empty = banner(*plain->view());
    ASSERT_NE(empty, nullptr);
    // The built-in picture is the button's background and the promotion's picture its image on
    // top. Without a promotion the image is therefore null and the background still shows.
    EXPECT_EQ(empty->imageForState(ui::controlState::kNormal), nullptr);
    ASSERT_NE(empty->backgroundImageForState(ui::controlState::kNormal), nullptr);
    EXPECT_EQ(empty->backgroundImageForState(ui::controlState::kNormal)->name(), "home_ad_img.png");
    plain->adViewClicked();
    settleApp();
    EXPECT_EQ(stack->topViewController(), plain);
}

// The banner's shake button: every filter is dropped and the position is
// sought; the fix searches around it under the ordinary loading overlay.
TEST_F(RootViewControllerTest, TheShakeButtonClearsTheFiltersAndSearchesAroundThePosition) {
    auto sift = SiftObject::sharedSiftObject();
    sift->setStringStar("四星");
    sift->setStringTaype("2");
    sift->setStringJiuDianPinPai("如归连锁");
    const SiftObject fresh; // what "no filter" is
    // Turned to the opposite of a fresh object's value, whichever that is, so that a filter left
    // uncleared would be noticed.
    sift->setFull(!fresh.full());
    settleApp();
    server.holdReplies("/v20/search.php");
    // Compare the two flags after this call with those after a real shake: both set lactionBool,
    // but motionBool stays false for the button.
    root->shakeViewClicked();
    EXPECT_EQ(sift->stringStar(), "");
    EXPECT_EQ(sift->stringJiuDianPinPai(), "");
    EXPECT_EQ(sift->full(), fresh.full());
    EXPECT_TRUE(root->lactionBool());
    EXPECT_FALSE(root->motionBool());
    EXPECT_TRUE(root->locationManager()->isUpdating());
    // Given after the button was pressed, so this position answers the request for one and starts
    // the search.
    simulator().setPosition({39.9042, 116.4074});
    ASSERT_TRUE(waitPastTheBusyHold("/v20/search.php", 1));
    ui::test::settle();
    EXPECT_TRUE(loadingAnimation::isLoadingAnimationShown());
    // Coordinates are sent with six decimals, so 39.9042 becomes 39.904200.
    EXPECT_EQ(searchQueryOf(searches().back()).at("lat"), "39.904200");
    EXPECT_EQ(searchQueryOf(searches().back()).at("lng"), "116.407400");
    server.releaseReplies("/v20/search.php");
    settleApp();
    ui::test::advance(4);
    settleApp();
    auto list = std::dynamic_pointer_cast<PlaceholderScreen>(stack->topViewController());
    ASSERT_NE(list, nullptr);
    // A list found around a position has listType 2, a list from the form 1.
    EXPECT_EQ(valuesOf(*list).at("listType"), "2");
    EXPECT_FALSE(loadingAnimation::isLoadingAnimationShown());
}

TEST_F(RootViewControllerTest, AScreenGoneWithItsPromotionHeldIsNeverCalledBack) {
    // The fixture's own screen goes first, so the screen made below is the one whose reply is
    // held.
    stack.reset();
    window.reset();
    root.reset();
    ui::test::resetKit();
    server.holdReplies("/v20/AppActivity.php");
    {
        // Lives within this block and is gone before the reply is released. The view is asked for
        // just to have it built. A callback that still pointed at the screen would then run on a
        // destroyed object.
        auto screen = RootViewController::create();
        (void)screen->view();
        ASSERT_TRUE(server.waitForRequests("/v20/AppActivity.php", 1, 5));
    }
    server.releaseReplies("/v20/AppActivity.php");
    EXPECT_TRUE(settleApp());
}

TEST_F(RootViewControllerTest, TheScreenOwnsAnUpdatingManagerAndAFirstFixOnlyNamesThePlace) {
    const auto& manager = root->locationManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->isUpdating()) << "the first fix is sought as soon as the screen exists";
    EXPECT_DOUBLE_EQ(manager->desiredAccuracy(), 10);
    EXPECT_DOUBLE_EQ(manager->distanceFilter(), 1000);
    simulator().setPosition({39.9042, 116.4074});
    settleApp();
    // One position is enough: the manager stops, the place is remembered and looked up by name.
    // The search stays for a shake, because lactionBool was not set.
    EXPECT_FALSE(manager->isUpdating());
    ASSERT_TRUE(root->location().has_value());
    EXPECT_TRUE(searches().empty()) << "a fix without a shake searches nothing";
    // The lookup goes over the network, so the place's record is awaited for up to 5 seconds. It
    // names the city 0101, which the city button already shows.
    ASSERT_TRUE(
        support::spinMainUntil([] { return !CityObject::sharedCityObject()->lactionDic().isNull(); }, 5));
    EXPECT_EQ(CityObject::sharedCityObject()->lactionDic()["ecityid"].stringValue(), "0101");
    EXPECT_EQ(root->cityButton().cityId(), "0101");
    // A screen that is gone stops its manager.
    root->shakeViewClicked();
    EXPECT_EQ(simulator().updatingManagerCount(), 1u);
    stack.reset();
    window.reset();
    root.reset();
    EXPECT_EQ(simulator().updatingManagerCount(), 0u);
}

TEST_F(RootViewControllerTest, ShakesCountOnlyAtRest) {
    // Until it has its first position the manager runs anyway. It must be at rest before the
    // cases, which take a running manager as the sign of a counted shake.
    simulator().setPosition({39.9042, 116.4074});
    settleApp(); // the screen's first fix
    struct Case {
        const char* what;
        std::function<void()> before;
        std::function<void()> after;
        unsigned vibrations;
    };
    const std::vector<Case> cases = {
        {"pop-up open", [&] { root->loadPriceViewControllerHandler(); },
         [&] {
             root->closeMaskView();
             ui::test::advance(1);
         },
         0},
        {"another screen on top",
         [&] {
             root->loadDateViewControllerHandler();
             settleApp();
             // In a lambda a failed ASSERT leaves just the lambda, so the case itself still goes
             // on.
             ASSERT_NE(stack->topViewController(), root);
         },
         [&] {
             stack->popToRootViewControllerAnimated(false);
             settleApp();
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        ui::test::shake();
        settleApp();
        // The count runs from the start of the test. It stays 0 through both cases, so no earlier
        // shake is hidden in the 1 expected at the end.
        EXPECT_EQ(ui::Application::shared().vibrationCount(), c.vibrations);
        EXPECT_FALSE(root->locationManager()->isUpdating());
        EXPECT_TRUE(searches().empty());
        c.after();
    }
    // Back on top (appeared again: its shake subscription replaced, not doubled).
    ui::test::shake();
    EXPECT_EQ(ui::Application::shared().vibrationCount(), 1u) << "at rest, one vibration";
    EXPECT_TRUE(root->lactionBool());
    EXPECT_TRUE(root->motionBool());
    EXPECT_TRUE(root->locationManager()->isUpdating());
}

TEST_F(RootViewControllerTest, LocationFailuresAfterAShakeAlertAndALaterFixStartsNothing) {
    struct Case {
        const char* what;
        std::function<void()> fail;
        std::string alert;
    };
    const std::vector<Case> cases = {
        {"denied", [] { simulator().setAuthorizationStatus(location::AuthorizationStatus::Denied); },
         "访问被拒绝"},
        {"services turned off", [] { simulator().setServicesEnabled(false); }, "访问被拒绝"},
        {"no position (code 0)", [] { simulator().failWithCode(location::error::kLocationUnknown); },
         "获取位置信息失败"},
        {"unavailable (code 2)", [] { simulator().failWithCode(location::error::kNetwork); },
         "定位失败 当前位置不可用"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with a shake of its own, and the two assertions make sure it counted
        // before the failure is sent.
        ui::test::shake();
        ASSERT_TRUE(root->lactionBool());
        ASSERT_TRUE(root->locationManager()->isUpdating());
        c.fail();
        settleApp();
        // A refusal and switched-off services share one text, and the other two have their own.
        // Both flags and the manager must be reset, or the form would go on waiting.
        EXPECT_EQ(alertMessages(), std::vector<std::string>{c.alert});
        EXPECT_TRUE(screenShows("提示"));
        EXPECT_FALSE(root->lactionBool());
        EXPECT_FALSE(root->motionBool());
        EXPECT_FALSE(root->locationManager()->isUpdating());
        ui::Popup::resetForTesting();
        // Allowed again, the phone knows its position: nothing searches by itself.
        simulator().setServicesEnabled(true);
        simulator().setAuthorizationStatus(location::AuthorizationStatus::Authorized);
        simulator().setPosition({39.9042, 116.4074});
        settleApp();
        EXPECT_TRUE(searches().empty());
        EXPECT_EQ(stack->topViewController(), root);
        // Without this the next shake would find a position at once, and the failure of that case
        // would come too late.
        simulator().clearPosition();
    }
    // Still denied at a shake: the start itself is refused.
    simulator().setAuthorizationStatus(location::AuthorizationStatus::Denied);
    ui::test::shake();
    settleApp();
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"访问被拒绝"});
    EXPECT_FALSE(root->lactionBool());
}

// The search around the phone asks for tonight whatever the date button shows, and its list gets
// that stay: its further pages go on with the nights of its first.
TEST_F(RootViewControllerTest, APositionSearchAsksForTodayAndItsListGetsTheSameStay) {
    // Sets three nights in March 2014 on the date button. They must appear neither in the query
    // nor in the list's values, both of which use 1 and 2 May 2013.
    root->controller(*root, core::dates::Components{2014, 3, 1}, core::dates::Components{2014, 3, 4});
    ui::test::shake();
    EXPECT_EQ(ui::Application::shared().vibrationCount(), 1u);
    simulator().setPosition({39.9042, 116.4074});
    auto list = [&] {
        settleApp();
        ui::test::advance(4); // past the service's hold while the banner's reply is read
        settleApp();
        return std::dynamic_pointer_cast<PlaceholderScreen>(stack->topViewController());
    }();
    ASSERT_EQ(searches().size(), 1u);
    // The position takes the place of the city: neither cityid nor page is in this query, unlike
    // in a search from the form.
    EXPECT_EQ(searches().back().rawQuery,
              "lng=116.407400&lat=39.904200&tm1=2013-05-01&tm2=2013-05-02&os=ios&agent_id=182");
    EXPECT_TRUE(server.requests("/v20/getAddressByLatLng.php").empty())
        << "the fix searched, it was not looked up";
    ASSERT_NE(list, nullptr);
    const auto values = valuesOf(*list);
    EXPECT_EQ(values.at("listType"), "2");
    EXPECT_EQ(values.at("searchType"), "2");
    EXPECT_EQ(values.at("areaHotelKeyType"), "5");
    EXPECT_EQ(values.at("startTime"), "2013-05-01");
    EXPECT_EQ(values.at("endTime"), "2013-05-02");
    EXPECT_EQ(values.at("userLocation"), "<39.904200,116.407400>");
    // The text compared above is just the description. The list needs the location object, and
    // at() on the line for userLocation has already proved that the entry exists, so find can be
    // dereferenced.
    const auto* fix = std::any_cast<location::Location>(&list->values().find("userLocation")->object);
    ASSERT_NE(fix, nullptr) << "the list gets the fix itself";
    EXPECT_EQ(fix->coordinate(), (location::Coordinate{39.9042, 116.4074}));
    EXPECT_NE(values.at("totalHotels"), "0") << "hotels around the first city's centre";
    EXPECT_FALSE(root->motionBool());
}

TEST_F(RootViewControllerTest, TheFormsFramesFollowTheScreenAndTheSystem) {
    struct Case {
        bool tall;
        const char* system;
        // How far the whole form is moved down: 20 points on system 7.0 and none on 6.1, on both
        // screen heights.
        double top;
    };
    const std::vector<Case> cases = {
        {true, "7.0", 20}, {true, "6.1", 0}, {false, "7.0", 20}, {false, "6.1", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tall ? "tall " : "short ") + c.system);
        // Screen height and system are set before the screen is created, and each case makes a new
        // screen, since the frames are laid out for the values found then.
        c.tall ? ui::test::useTallScreen() : ui::test::useShortScreen();
        ui::test::useSystemVersion(c.system);
        auto screen = RootViewController::create();
        ui::View& view = *screen->view();
        auto at = [&](double x, double y, double w, double h) { return rectText({x, c.top + y, w, h}); };
        // On the short screen each of the four rows is 10 points lower in height and the gap above
        // the search button shrinks from 25 to 5. The button therefore moves up by 40 + 20 = 60,
        // from 416.5 to 356.5.
        const std::map<std::string, std::string> expected =
            c.tall ? std::map<std::string,
                              std::string>{{"adViewClicked:", at(0, 44, 320, 95)},
                                           {"loadCityListViewControllerHandler:", at(0, 138.5, 320, 64)},
                                           {"loadDateViewControllerHandler:", at(0, 202.5, 320, 63)},
                                           {"loadHotelViewControllerHandler:", at(0, 265.5, 320, 63)},
                                           {"loadPriceViewControllerHandler:", at(0, 328.5, 320, 63)},
                                           {"selSearchButton:", at(10, 416.5, 300, 48)}}
                   : std::map<std::string, std::string>{
                         {"adViewClicked:", at(0, 44, 320, 95)},
                         {"loadCityListViewControllerHandler:", at(0, 138.5, 320, 54)},
                         {"loadDateViewControllerHandler:", at(0, 192.5, 320, 53)},
                         {"loadHotelViewControllerHandler:", at(0, 245.5, 320, 53)},
                         {"loadPriceViewControllerHandler:", at(0, 298.5, 320, 53)},
                         {"selSearchButton:", at(10, 356.5, 300, 48)}};
        for (const auto& [action, frame] : expected)
            EXPECT_EQ(frameOfAction(view, action), frame) << action;
        // The same in all four cases and without the top offset, because the frame is relative to
        // the banner and not to the screen.
        EXPECT_EQ(frameOfAction(view, "shakeViewClicked:"), "(32, 44, 254, 43)") << "inside the banner";
    }
}

TEST_F(RootViewControllerTest, TheTelephoneSheetCallsTheHotline) {
    root->navRightItemClicked();
    ASSERT_EQ(ui::Popup::openPopups().size(), 1u);
    // The first button of the sheet is the call. The address opened carries an encoded blank
    // between "tel:" and the number.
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
        // Kept in a named variable, because a range-for over items() of a temporary need not keep
        // that temporary alive.
        const Value values = PriceViewController::getResultValue(c.type, c.labels);
        for (const Value& v : values.items())
            joined += (joined.empty() ? "" : ",") + v.stringValue();
        EXPECT_EQ(joined, c.values);
    }
}

// The test is itself the pop-up's delegate and writes each answer down as the type, a colon and
// the list, or as "cancel".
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
    // The view writes each click back into the list it was given, so the test reads the result
    // from its own variable.
    stars.setResultArray(list);
    for (std::size_t i = 0; i < 4; ++i)
        stars.buttonClicked(i);
    EXPECT_EQ(list, texts({"不限"})) << "all four classes become any";
    stars.buttonClicked(1);
    EXPECT_EQ(list, texts({"舒适型 三星"}));
    stars.buttonClicked(1);
    EXPECT_EQ(list, texts({"不限"})) << "deselecting the only class";
    // Two classes are chosen here so that "any", the button at 4, has something to clear.
    stars.buttonClicked(0);
    stars.buttonClicked(2);
    stars.buttonClicked(4);
    EXPECT_EQ(list, texts({"不限"}));
}

// The five stops are ￥0, ￥150, ￥300, ￥500 and 不限, numbered 0 to 4 and 65.75 apart. The handles may
// not meet: the lower one reaches at most stop 3 and the upper one at least stop 1.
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
    // The slider writes into the list it was given last, so from here on the drags show in preset.
    slider.setResultArray(preset);
    auto& lower = *slider.prevHandler();
    slider.gestureBegan(lower, 0);
    // The lower handle goes from stop 0 to 1, where the upper one stands, so the upper one moves
    // on to 2. Stops 1 and 2 are ￥150 and ￥300.
    slider.gestureChanged(lower, w);
    slider.gestureEnd(lower);
    EXPECT_EQ(preset, texts({"￥150", "￥300"}));
    // Neither handle reaches the far end.
    slider.gestureBegan(lower, 0);
    // Far more than the track is long. The lower handle stops at 3 and pushes the upper one to 4,
    // which is ￥500 without an upper end.
    slider.gestureChanged(lower, 10 * w);
    slider.gestureEnd(lower);
    EXPECT_EQ(preset, texts({"￥500", "不限"}));
    auto& upper = *slider.nextHandler();
    slider.gestureBegan(upper, 0);
    // The same towards the left: the upper handle stops at 1 and pushes the lower one to 0.
    slider.gestureChanged(upper, -10 * w);
    slider.gestureEnd(upper);
    EXPECT_EQ(preset, texts({"￥0", "￥150"}));
    // Exactly half way rounds away from stop 0.
    slider.gestureBegan(upper, 0);
    // The upper handle starts at stop 1 and ends at 1.5, which rounds to 2 and gives ￥300.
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
    // The deleter does nothing, because the test framework owns this object. An ordinary shared
    // pointer would delete it a second time.
    std::shared_ptr<PriceViewControllerDelegate> me(this, [](PriceViewControllerDelegate*) {});
    popup->setDelegate(me);
    Value stars = texts({"舒适型 三星"});
    Value prices = texts({"￥0", "￥150"});
    // The type has to be set before its list, since setResultArray fills the page of the current
    // type. Each page is connected to its own list here.
    popup->setType(2);
    popup->setResultArray(stars);
    popup->setType(1);
    popup->setResultArray(prices);
    // Price was set last, so this changes to the star page. Done must report the page that is
    // shown, which is type 2.
    popup->starButtonClicked();
    popup->doneButtonClick();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].substr(0, 2), "2:");
    popup->priceButtonClicked();
    auto& lower = *popup->rangeSlider().prevHandler();
    popup->rangeSlider().gestureBegan(lower, 0);
    // Two stops to the right take the lower handle from 0 to 2, which pushes the upper one from 1
    // to 3: ￥300 and ￥500.
    popup->rangeSlider().gestureChanged(lower, popup->rangeSlider().rangeWidth() * 2);
    popup->rangeSlider().gestureEnd(lower);
    // Cancel reports no list but takes nothing back either: the drag has already been written to
    // the caller's list. A caller that wants the old choice after a cancel must hand in a separate
    // copy.
    popup->cancelButtonClick();
    EXPECT_EQ(reported.back(), "cancel");
    EXPECT_EQ(prices, texts({"￥300", "￥500"})) << "the caller's list follows the drag";
}

} // namespace
} // namespace lirvo::testing
