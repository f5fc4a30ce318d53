/*
 * Drives the city picker as a user would, from the home screen's button through scrolling,
 * searching, locating and tapping, and checks both the rows shown and what the choice leaves
 * behind. A chosen city reaches the home screen's button, the shared CityObject and the stored
 * history. The location tests set a simulated position, let the home screen finish its own lookup,
 * clear the request log and only then count what the picker asks for. The last test fills a picker
 * by hand with railway stations, where a choice just closes it.
 */
#include "src/search/PickerTestSupport.h"
#include "src/shell/ReadFaults.h"

#include "location/LocationManager.h"
#include "location/LocationSimulator.h"
#include "search/CustomSearchBar1.h"
#include "service/LactionService.h"
#include "uitest/Alerts.h"
#include "uitest/Tables.h"
#include "uitest/TextInput.h"
#include "uitest/Touches.h"

namespace lirvo::testing {
namespace {

using core::Value;

class CityPickerTest : public PickerTest {
protected:
    // The home screen's city button opens the picker.
    std::shared_ptr<CityListViewController> openPicker() {
        root->loadCityListViewControllerHandler();
        settleScreens();
        return top<CityListViewController>();
    }

    // Section 0 is the current city in the normal list and the results during a search, hence the
    // default.
    std::vector<std::string> rows(CityListViewController& picker, int section = 0) {
        return ui::test::rowTexts(*picker.tableview(), section);
    }

    // Chooses the city of that name from its letter section.
    void chooseCity(CityListViewController& picker, const std::string& name) {
        // Tries the rows from the top and taps the first that shows the name. Section 0 is passed
        // over, so a located city is not taken from there, but a name that also stands in the
        // history or among the hot cities is tapped there, before its letter section is reached.
        auto& table = *picker.tableview();
        for (int s = 0; s < table.numberOfSections(); ++s)
            for (int r = 0; r < table.numberOfRowsInSection(s); ++r) {
                // Each row is scrolled into view first, since the table may have no cell for a row
                // that is off screen; the null check below covers that.
                table.scrollToRowAtIndexPath({s, r}, ui::TableViewScrollPosition::Middle, false);
                settleApp();
                auto cell = table.cellForRowAtIndexPath({s, r});
                if (s > 0 && cell && !ui::test::findVisibleViewsWithText(*cell, name).empty()) {
                    ASSERT_TRUE(ui::test::tapRow(table, {s, r})) << ui::test::lastRefusal();
                    settleScreens();
                    return;
                }
            }
        // Ends only this helper, as would a failed tap above; the calling test runs on and fails
        // in its later checks too.
        FAIL() << name << " not listed";
    }

    std::vector<booking::LoggedRequest> lookups() const {
        return server.requests("/v20/getAddressByLatLng.php");
    }
};

TEST_F(CityPickerTest, SectionsIndexAndTheChoiceReachTheHomeScreen) {
    auto picker = openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(ui::test::findVisibleViewWithText(*picker->view(), "城市选择"));
    EXPECT_EQ(picker->MySearchBar()->placeholder(), "中文/拼音/首字母");
    const std::vector<std::string> index = picker->tableview()->sectionIndexTitles();
    // There is no "历史" section yet, because nothing has been chosen; it appears below once 云溪 has
    // been.
    const std::vector<std::string> expected = {"当前", "热门", "B", "J", "L", "M", "X", "Y", "Z"};
    EXPECT_EQ(index, expected);
    EXPECT_EQ(rows(*picker, 0), std::vector<std::string>{"定位失败,点击重新定位"}) << "no position yet";

    chooseCity(*picker, "云溪");
    EXPECT_EQ(top<RootViewController>(), root);
    // The choice is kept in two places, the button and the shared CityObject, and both have to
    // agree.
    EXPECT_EQ(root->cityButton().value(), "云溪");
    EXPECT_EQ(root->cityButton().cityId(), "0201");
    EXPECT_EQ(CityObject::sharedCityObject()->cityId(), "0201");

    picker = openPicker();
    const std::vector<std::string> withHistory = {"当前", "历史", "热门", "B", "J", "L", "M", "X", "Y", "Z"};
    EXPECT_EQ(picker->tableview()->sectionIndexTitles(), withHistory);
    // The history takes section 1 and moves the hot cities and the letters down by one.
    EXPECT_EQ(rows(*picker, 1), std::vector<std::string>{"云溪"});
    ASSERT_TRUE(ui::test::tapSectionIndexTitle(*picker->tableview(), "Z"));
}

TEST_F(CityPickerTest, TheHistoryKeepsThreeCitiesNewestFirstEachOnce) {
    struct Step {
        const char* city;
        const char* history; // as python's plistlib reads it: cname#ecityid
    };
    // The steps build on each other. The second 云溪 moves to the front instead of being added
    // again, 墨林 as a fourth city pushes out the oldest, 霁川, and the last 云溪 comes up from third
    // place while the other two keep their order.
    const Step steps[] = {
        {"云溪", "云溪#0201"},
        {"霁川", "霁川#0301,云溪#0201"},
        {"云溪", "云溪#0201,霁川#0301"},
        {"枕流", "枕流#0801,云溪#0201,霁川#0301"},
        {"墨林", "墨林#0501,枕流#0801,云溪#0201"},
        {"云溪", "云溪#0201,墨林#0501,枕流#0801"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.city);
        auto picker = openPicker();
        ASSERT_NE(picker, nullptr);
        chooseCity(*picker, step.city);
        EXPECT_EQ(historyOf("historyCity", "cname", "ecityid"), step.history);
    }
    // The entries carry their keys in the order abcd, cname, ecityid.
    const Value stored = LocalFileTool::loadMutableArrayFromFile("historyCity", "sav");
    // Entry 0 is the newest, the 云溪 of the last step.
    EXPECT_EQ(stored.at(0).keys(), (std::vector<std::string>{"abcd", "cname", "ecityid"}));
    EXPECT_EQ(stored.at(0)["abcd"].stringValue(), "Y");
}

TEST_F(CityPickerTest, SearchTriesPinyinThenNamesThenAbbreviations) {
    struct Case {
        const char* typed;
        std::vector<std::string> found; // empty: the no-result layout
    };
    // Each field is tried over the whole list, and the next one only when nothing matched. A match
    // starts at the front of the field: "x" does not find 云溪, although its pinyin yunxi has an x
    // inside. "jc" starts neither a pinyin nor a name, so it gets as far as the abbreviations.
    const std::vector<Case> cases = {
        {"y", {"云溪", "雁回"}}, // pinyin, in list order
        {"YUN", {"云溪"}},       // ASCII case ignored
        {"x", {"星垣"}},         // pinyin only, though "yx" and "xy" are abbreviations
        {"霁", {"霁川"}},        // no pinyin matches: names
        {"jc", {"霁川"}},        // neither pinyin nor name: abbreviations
        {"yunxii", {}},          // longer than every field
        {"beijingbeijing", {}},  //
        {"墨林墨", {}},          // longer than the name
    };
    auto picker = openPicker();
    ASSERT_NE(picker, nullptr);
    auto& bar = *picker->MySearchBar();
    ASSERT_TRUE(ui::test::tapInto(bar));
    EXPECT_TRUE(bar.showsCancelButton());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Typing adds to the text already there, so each case starts from an empty bar.
        bar.setText("");
        ui::test::typeText(bar, c.typed);
        settleApp();
        EXPECT_TRUE(picker->tableview()->sectionIndexTitles().empty());
        if (c.found.empty()) {
            // The message stands in the second row, so the layout needs at least two. Selection is
            // turned off, or these rows could be tapped like cities.
            const auto shown = rows(*picker);
            ASSERT_GE(shown.size(), 2u);
            EXPECT_EQ(shown[1], "无结果");
            EXPECT_FALSE(picker->tableview()->allowsSelection());
        } else {
            EXPECT_EQ(rows(*picker), c.found);
            EXPECT_TRUE(picker->tableview()->allowsSelection());
        }
    }
}

TEST_F(CityPickerTest, TheClearButtonShowsNoResultAndCancelRestoresTheList) {
    auto picker = openPicker();
    auto& bar = *picker->MySearchBar();
    ASSERT_TRUE(ui::test::tapInto(bar));
    ui::test::typeText(bar, "yun");
    settleApp();
    EXPECT_EQ(rows(*picker), std::vector<std::string>{"云溪"});
    // Clearing the text does not end the search: an empty search counts as one without a result.
    // Only cancel brings back the full list with its index and selection.
    ASSERT_TRUE(ui::test::clearText(bar));
    settleApp();
    ASSERT_GE(rows(*picker).size(), 2u);
    EXPECT_EQ(rows(*picker)[1], "无结果");
    EXPECT_FALSE(ui::test::tapRow(*picker->tableview(), {0, 1})) << "selection is off";
    ASSERT_TRUE(ui::test::pressCancel(bar));
    settleApp();
    EXPECT_FALSE(picker->search_bool());
    EXPECT_EQ(bar.text(), "");
    EXPECT_FALSE(bar.showsCancelButton());
    EXPECT_TRUE(picker->tableview()->allowsSelection());
    EXPECT_EQ(picker->tableview()->sectionIndexTitles().front(), "当前");
}

TEST_F(CityPickerTest, TheLookupAsksTheServiceOnceAndShowsItsCity) {
    location::LocationSimulator::shared().setPosition({30.2741, 120.1552}); // 云溪
    // The home screen must be done with its lookup before the log is cleared, or that request
    // would be counted as the picker's.
    settleRequests(); // the home screen's own first fix and its lookup
    server.clearRequests();
    // Without a known city the first row offers the locate button, which the test needs to tap.
    CityObject::sharedCityObject()->setLactionDic(Value()); // the picker finds out for itself
    auto picker = openPicker();
    auto button = picker->tableview()->cellForRowAtIndexPath({0, 0})->contentView().viewWithTag(
        CityListViewController::kLocateButtonTag);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(ui::test::tap(*button));
    // Read before the requests are settled, while the lookup is still under way.
    EXPECT_EQ(rows(*picker), std::vector<std::string>{"正在定位当前城市...."});
    EXPECT_EQ(picker->locationManager()->desiredAccuracy(),
              location::LocationManager::kAccuracyBestForNavigation);
    EXPECT_EQ(picker->locationManager()->distanceFilter(), 1000);
    settleRequests();
    ASSERT_EQ(lookups().size(), 1u);
    const auto query = queryOf(lookups()[0]);
    // Coordinates are sent with six decimals, so 30.2741 becomes 30.274100.
    EXPECT_EQ(query.at("lat"), "30.274100");
    EXPECT_EQ(query.at("lng"), "120.155200");
    EXPECT_EQ(location::LocationSimulator::shared().updatingManagerCount(), 0u)
        << "updates stop at the first position";
    EXPECT_EQ(rows(*picker), std::vector<std::string>{"云溪"});
    // The city found is stored with the home screen's service and in the shared CityObject.
    EXPECT_EQ(root->lactionService()->loction_city_dic()["ecityid"].stringValue(), "0201");
    EXPECT_EQ(CityObject::sharedCityObject()->lactionDic()["name"].stringValue(), "云溪");

    // The located row now chooses its city.
    ASSERT_TRUE(ui::test::tapRow(*picker->tableview(), {0, 0}));
    settleScreens();
    EXPECT_EQ(root->cityButton().cityId(), "0201");
}

TEST_F(CityPickerTest, FailuresAndPlacesOutsideTheListLeaveTheRowAsItWas) {
    struct Case {
        const char* what;
        std::function<void()> place;
        bool cityOutsideList;
        std::size_t lookups;
        std::string row;
    };
    // Without a position there is nothing to look up, so 0 requests; the other two places are
    // looked up once and then yield no city that can be chosen. Both grant the authorization
    // again, which the first case took away and which lasts from one case to the next.
    const std::vector<Case> cases = {
        {"no position",
         [] {
             location::LocationSimulator::shared().setAuthorizationStatus(
                 location::AuthorizationStatus::Denied);
         },
         false, 0, "定位失败,点击重新定位"},
        {"outside every city",
         [] {
             location::LocationSimulator::shared().setAuthorizationStatus(
                 location::AuthorizationStatus::Authorized);
             location::LocationSimulator::shared().setPosition({0.5, 0.5});
         },
         false, 1, "定位失败,点击重新定位"},
        {"a city the list lacks",
         [] {
             location::LocationSimulator::shared().setAuthorizationStatus(
                 location::AuthorizationStatus::Authorized);
             location::LocationSimulator::shared().setPosition({36.0671, 120.3826});
         },
         true, 1, "定位失败,点击重新定位"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.clearRequests();
        // The list is shortened before the phone is moved, so the home screen's lookup already
        // meets the list without the city.
        if (c.cityOutsideList) {
            Value cities = standInCities();
            cities.removeAt(6); // 雁回
            LocalFileStorage::sharedLocalFileStorage()->setCityList(cities);
        }
        c.place();
        settleRequests(); // the home screen hears it first (a denial alerts)
        if (ui::test::topAlert())
            ui::test::pressAlertButton("确定");
        // Drops what the home screen asked for after the move, leaving only the picker's requests
        // to be counted.
        server.clearRequests();
        auto picker = openPicker();
        ASSERT_NE(picker, nullptr);
        // A tap on the row itself while it shows the failure looks again.
        ASSERT_TRUE(ui::test::tapRow(*picker->tableview(), {0, 0}));
        EXPECT_EQ(top<CityListViewController>(), picker) << "nothing handed back";
        settleRequests();
        EXPECT_EQ(lookups().size(), c.lookups);
        EXPECT_EQ(rows(*picker), std::vector<std::string>{c.row});
        // The home screen keeps the city it started with.
        EXPECT_EQ(root->cityButton().cityId(), "0101");
        EXPECT_EQ(historyOf("historyCity", "cname", "ecityid"), "") << "no entry without a city";
        picker->back();
        settleScreens();
    }
}

// A lookup of the current city that fails is a failed lookup: the row says
// so and looks again on a tap, rather than "locating" for ever; a refusal
// with a reason tells it.
TEST_F(CityPickerTest, AFailedLookupSaysTheLocationFailedAndLooksAgain) {
    location::LocationSimulator::shared().setPosition({30.2741, 120.1552}); // 云溪
    settleRequests();
    for (const ReadFault& fault : readFaults()) {
        SCOPED_TRACE(fault.what);
        server.clearRequests();
        // Forgets the city found in the round before; otherwise the picker would open with 云溪 in
        // the row and no locate button.
        CityObject::sharedCityObject()->setLactionDic(Value());
        auto picker = openPicker();
        ASSERT_NE(picker, nullptr);
        // The fault is set after the home screen's lookup and the opening of the picker, so it
        // meets the lookup started by the tap.
        scriptFault(server, "/v20/getAddressByLatLng.php", fault);
        auto button = picker->tableview()->cellForRowAtIndexPath({0, 0})->contentView().viewWithTag(
            CityListViewController::kLocateButtonTag);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(ui::test::tap(*button));
        settleRequests();
        // Has to go before the retry below, which is meant to get a proper reply.
        server.clearScript("/v20/getAddressByLatLng.php");
        EXPECT_GE(lookups().size(), 1u);
        EXPECT_EQ(rows(*picker), std::vector<std::string>{"定位失败,点击重新定位"});
        if (fault.toldByReason) {
            // Exactly one alert also shows that none is left from the round before, since each
            // round closes its own.
            ASSERT_EQ(ui::test::alerts().size(), 1u);
            EXPECT_EQ(ui::test::alerts()[0].message, kRefusalReason);
        }
        while (ui::test::topAlert())
            ui::test::pressAlertButton("确定");
        // The row looks again, and this time finds the city.
        ASSERT_TRUE(ui::test::tapRow(*picker->tableview(), {0, 0}));
        settleRequests();
        EXPECT_EQ(rows(*picker), std::vector<std::string>{"云溪"});
        picker->back();
        settleScreens();
    }
}

// The phone was placed in a city the list does not hold: the current
// section offers the retry row instead of standing empty, and it looks again.
TEST_F(CityPickerTest, ALocatedCityOutsideTheListOffersTheRetryRow) {
    location::LocationSimulator::shared().setPosition({30.2741, 120.1552}); // 云溪
    settleRequests();
    server.clearRequests();
    // The position stays at 云溪 while the remembered city has an id the list lacks, so a new lookup
    // can replace it with one that is listed.
    CityObject::sharedCityObject()->setLactionDic(Value::dictionary({{"ecityid", "9901"}, {"name", "远方"}}));
    auto picker = openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(rows(*picker), std::vector<std::string>{"定位失败,点击重新定位"});
    ASSERT_TRUE(ui::test::tapRow(*picker->tableview(), {0, 0}));
    EXPECT_EQ(top<CityListViewController>(), picker) << "nothing handed back";
    settleRequests();
    EXPECT_EQ(lookups().size(), 1u);
    EXPECT_EQ(rows(*picker), std::vector<std::string>{"云溪"});
}

TEST_F(CityPickerTest, APickerLeftWhileItsPositionIsHeldIsNeverCalledBack) {
    // The phone does not know where it is yet: the picker waits for a fix
    // (and so does the home screen, which asked at its start).
    location::LocationSimulator::shared().clearPosition();
    // The home screen may have managers of its own waiting for a fix. Their number is the base for
    // the checks below, which then need no fixed count.
    const std::size_t homeUpdating = location::LocationSimulator::shared().updatingManagerCount();
    std::weak_ptr<CityListViewController> weak;
    {
        // The block ends the test's own hold on the picker. After it, weak can expire only if
        // neither the stack nor the location code keeps the picker alive.
        auto picker = openPicker();
        weak = picker;
        // Starts the search for a position directly, without the button; it adds one updating
        // manager, which stays since no fix comes.
        picker->lactionAction();
        EXPECT_EQ(location::LocationSimulator::shared().updatingManagerCount(), homeUpdating + 1);
        picker->back();
    }
    settleScreens();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(location::LocationSimulator::shared().updatingManagerCount(), homeUpdating)
        << "the picker's updates stopped";
    server.clearRequests();
    location::LocationSimulator::shared().setPosition({30.2741, 120.1552});
    settleRequests();
    // Each waiting manager of the home screen makes one lookup when the fix arrives. A picker
    // still listening would make it one more.
    EXPECT_EQ(lookups().size(), homeUpdating) << "only the home screen looks its fix up";
    EXPECT_EQ(top<RootViewController>(), root);
}

TEST_F(CityPickerTest, RailwayStationsListAndSearchAndAChoiceOnlyCloses) {
    Value rowsValue = Value::array();
    for (auto [name, pinyin, abbreviation] :
         {std::tuple{"云溪站", "yunxizhan", "yxz"}, {"霁川南站", "jichuannanzhan", "jcnz"}})
        rowsValue.append(
            Value::dictionary({{"stationName", name}, {"pinyin", pinyin}, {"suoxie", abbreviation}}));
    auto picker = CityListViewController::create();
    // The stations are grouped by letter here, while the list array below sets the order of the
    // sections. J comes first and Y second, so 云溪站 is in section 1 and no current-city section
    // stands before the letters.
    picker->setKeyDic(
        Value::dictionary({{"Y", Value::array({rowsValue.at(0)})}, {"J", Value::array({rowsValue.at(1)})}}));
    // The flat list is given as well as the grouped one.
    picker->setTotleArray(rowsValue);
    picker->setListarray(Value::array({Value("J"), Value("Y")}));
    picker->setState(2);
    // Set only so that a call would be noticed: the check at the end expects none.
    picker->setDelegate(recorder);
    stack->pushViewController(picker);
    settleScreens();
    EXPECT_EQ(ui::test::rowTexts(*picker->tableview(), 1), std::vector<std::string>{"云溪站"});
    ASSERT_TRUE(ui::test::tapInto(*picker->MySearchBar()));
    // "jcn" does not begin jichuannanzhan or the station's name, so it is found by the
    // abbreviation jcnz.
    ui::test::typeText(*picker->MySearchBar(), "jcn");
    settleApp();
    EXPECT_EQ(ui::test::rowTexts(*picker->tableview(), 0), std::vector<std::string>{"霁川南站"});
    ASSERT_TRUE(ui::test::tapRow(*picker->tableview(), {0, 0}));
    settleScreens();
    EXPECT_EQ(top<RootViewController>(), root);
    EXPECT_TRUE(recorder->calls.empty());
    // Not the empty text that the failure cases above expect from a history without entries.
    EXPECT_EQ(historyOf("historyCity", "cname", "ecityid"), "unreadable") << "no history written";
}

} // namespace
} // namespace lirvo::testing
