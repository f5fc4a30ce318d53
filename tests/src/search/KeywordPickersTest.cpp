/*
 * Drives two keyword screens, the picker and the hotel list's search screen, through taps and
 * typing against a fake server. A test seeds the shared state and the stored histories first, then
 * opens a screen on the navigation stack and acts on it, letting the app settle after a step so
 * that replies and transitions are finished before anything is checked. The outcome is read from
 * the recorder, which is the screens' delegate and keeps its calls as text, from the stored
 * histories, from the logged requests and from the visible rows. Histories and shared objects
 * outlive a screen, so looped tests set them again in each round.
 */
#include "src/search/PickerTestSupport.h"

#include "search/CustomSearchBar.h"
#include "search/CustomSearchBar1.h"
#include "service/LactionService.h"
#include "uitest/Tables.h"
#include "uitest/TextInput.h"
#include "uitest/Touches.h"

#include <functional>

namespace lirvo::testing {
namespace {

using core::Value;
using Picker = LactionAndHotelNameViewController;

// Opens pickers on categories fetched for a given city and reads the lists back as plain values.
// Level 0 is the mode (0 location, 1 hotel name), level 1 the index of the category in that mode
// and level 2 the id of the chosen entry; the recorder prints them in that order, so 0/0/102 is
// entry 102 in the first location category.
class KeywordPickerTest : public PickerTest {
protected:
    // The categories of the city, as the home screen fetches them, and the
    // picker opened on them as the home screen opens it.
    std::shared_ptr<Picker> openPicker(const std::string& city, std::int32_t level0 = 0,
                                       std::int32_t level1 = 0, const std::string& level2 = "",
                                       Value record = Value()) {
        // The city goes both to the shared object and into the category request, while the screen
        // values below carry none. The two must name the same city.
        CityObject::sharedCityObject()->setCityId(city);
        categories = std::make_shared<LactionService>();
        categories->getJianChe(Value::dictionary({{"ecityid", city}}));
        // The category reply has to arrive before the picker is created, because the picker is
        // opened on a service that already holds its lists.
        settleRequests();
        auto screen = ScreenFactory::shared().create(
            Picker::kClassName,
            ScreenValues()
                .setObject("delegate", std::weak_ptr<LactionAndHotelNameDelegate>(recorder), "<recorder>")
                .set("operationLevel0", Value(level0))
                .set("operationLevel1", Value(level1))
                .set("operationLevel2", level2)
                .set("searchDicRecord", record)
                .setObject("lactionService", categories, "<LactionService>"));
        stack->pushViewController(screen);
        settleScreens();
        // Hands back the picker found on top of the stack rather than the object just created, so
        // a screen that failed to open shows up in the tests' null checks.
        return top<Picker>();
    }

    static std::vector<std::string> rightRows(Picker& picker) {
        return ui::test::rowTexts(*picker.right_table_view(), 0);
    }
    static std::vector<std::string> searchRows(Picker& picker) {
        return ui::test::rowTexts(*picker.search_table_view(), 0);
    }
    // One flag per button, in subview order; subviews of other types are skipped. The length
    // therefore also tells how many categories got a button.
    static std::vector<bool> selectedCategories(Picker& picker, int mode) {
        std::vector<bool> selected;
        for (const auto& view : picker.leftView(mode)->subviews())
            if (auto* button = dynamic_cast<ui::Button*>(view.get()))
                selected.push_back(button->isSelected());
        return selected;
    }
    // Finds the button by tag, so index 3 is the button tagged kFirstCategoryTag + 3. A failed
    // ASSERT leaves just this helper: the calling test runs on and fails at its own checks.
    void tapCategory(Picker& picker, int mode, int index) {
        auto button = picker.leftView(mode)->viewWithTag(Picker::kFirstCategoryTag + index);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(ui::test::tap(*button)) << ui::test::lastRefusal();
        settleApp();
    }
    // Focuses the bar first, as a user would, then waits for the suggestion replies, so the caller
    // can read the search rows at once. Text already in the bar is not cleared.
    void type(Picker& picker, const std::string& text) {
        ASSERT_TRUE(ui::test::tapInto(*picker.MySearchBar()));
        ui::test::typeText(*picker.MySearchBar(), text);
        settleRequests();
    }
    std::vector<booking::LoggedRequest> suggestionRequests() const {
        return server.requests("/v20/getSuggestKeyOrHotel.php");
    }

    // Replaced by each openPicker call, so a test that opens several pickers gives each one a
    // freshly loaded service. The fixture's reference keeps the latest service alive after its
    // picker has closed.
    std::shared_ptr<LactionService> categories;
};

TEST_F(KeywordPickerTest, AFreshOpeningShowsTheFirstLocationCategory) {
    auto picker = openPicker("0101");
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(ui::test::findVisibleViewWithText(*picker->view(), "关键词"));
    EXPECT_TRUE(picker->segmentBut1()->isSelected());
    EXPECT_FALSE(picker->segmentBut2()->isSelected());
    EXPECT_FALSE(picker->leftView(0)->isHidden());
    EXPECT_TRUE(picker->leftView(1)->isHidden());
    // The two modes keep separate button groups, four and two here, and each group starts with its
    // first button selected, even the hidden one.
    EXPECT_EQ(selectedCategories(*picker, 0), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(selectedCategories(*picker, 1), (std::vector<bool>{true, false}));
    EXPECT_EQ(picker->MySearchBar()->placeholder(), "请输入酒店位置关键词");
    EXPECT_TRUE(picker->search_table_view()->isHidden());
    EXPECT_EQ(rightRows(*picker),
              (std::vector<std::string>{"云岫商圈", "松涛商圈", "暮雪商圈", "归帆商圈", "揽月商圈"}));

    // Row 1 is the second of the five names, which has id 102. That id comes back as level 2 in
    // the call and after the # in the history.
    ASSERT_TRUE(ui::test::tapRow(*picker->right_table_view(), {0, 1}));
    settleScreens();
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"cell 松涛商圈 key=esdid 0/0/102"});
    EXPECT_EQ(top<RootViewController>(), root);
    EXPECT_EQ(historyOf("keywordsHistorySearch0"), "松涛商圈#102");
    EXPECT_EQ(historyOf("keywordsHistorySearch1"), "") << "made empty on view load";
}

// Categories the service sent without a name get no button; the others keep
// their order, lists and keys.
TEST_F(KeywordPickerTest, ACategoryWithoutANameIsLeftOut) {
    // Has to be in place before openPicker, which sends the category request. The reply covers
    // both ways a name can be lacking: the key is absent in the first location and first hotel
    // category, and null in the third location category.
    server.replaceReply(
        "/v20/checkByCity.php",
        R"({"isok":1,"msg":"","result":{)"
        R"("location":[{"key":"shangyequ","list":[{"id":"900","name":"无名之地"}]},)"
        R"({"name":"行政区","key":"xingzhengqu","list":[{"id":"201","name":"青萝区"}]},)"
        R"({"name":null,"key":"jingdianzhoubian","list":[]}],)"
        R"("hotels":[{"key":"hotelid","list":[]},{"name":"连锁","key":"hotelid","list":[]}]}})",
        1);
    auto picker = openPicker("0101");
    ASSERT_NE(picker, nullptr);
    auto titles = [&](int mode) {
        std::vector<std::string> shown;
        for (const auto& view : picker->leftView(mode)->subviews())
            if (auto* button = dynamic_cast<ui::Button*>(view.get()))
                shown.push_back(button->currentTitle());
        return shown;
    };
    EXPECT_EQ(titles(0), std::vector<std::string>{"行政区"});
    EXPECT_EQ(titles(1), std::vector<std::string>{"连锁"});
    // A missing string formatted into a title would read "(null)" on this platform.
    EXPECT_FALSE(ui::test::findVisibleViewWithText(*picker->view(), "(null)"));
    EXPECT_EQ(rightRows(*picker), std::vector<std::string>{"青萝区"});
    ASSERT_TRUE(ui::test::tapRow(*picker->right_table_view(), {0, 0}));
    settleScreens();
    // Level 1 is 0 although this category came second in the reply: the index counts the
    // categories that are shown. The key and the list still have to be the category's own, not
    // those of the nameless one before it.
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"cell 青萝区 key=xingzhengqu 0/0/201"});
}

TEST_F(KeywordPickerTest, TheChosenEntryChosenAgainIsDeselectedAndTheScreenStays) {
    // The record supplies the text of the bar and the id 102 marks the chosen entry, so the picker
    // opens as if that entry had been picked earlier.
    auto picker = openPicker("0101", 0, 0, "102", Value::dictionary({{"name", "松涛商圈"}, {"id", "102"}}));
    EXPECT_EQ(picker->MySearchBar()->text(), "松涛商圈");
    // The same tap closes a fresh picker and reports the entry. Here the row's id equals the
    // stored level 2, so the choice is undone and the delegate hears nothing.
    ASSERT_TRUE(ui::test::tapRow(*picker->right_table_view(), {0, 1}));
    settleScreens();
    EXPECT_EQ(top<Picker>(), picker);
    EXPECT_EQ(picker->operationLevel2(), "");
    EXPECT_EQ(picker->MySearchBar()->text(), "");
    EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(KeywordPickerTest, SwitchingTheModeClearsTheTextAndTheEntry) {
    // Starts on the third location category with an entry chosen, so that each level and the
    // record have something to lose when the mode changes.
    auto picker = openPicker("0101", 0, 2, "110", Value::dictionary({{"name", "晴川公园"}, {"id", "110"}}));
    EXPECT_EQ(selectedCategories(*picker, 0), (std::vector<bool>{false, false, true, false}));
    ASSERT_TRUE(ui::test::tap(*picker->segmentBut2()));
    settleApp();
    EXPECT_EQ(picker->operationLevel0(), 1);
    EXPECT_EQ(picker->operationLevel1(), 0);
    EXPECT_EQ(picker->operationLevel2(), "");
    EXPECT_TRUE(picker->searchDicRecord().isNull());
    EXPECT_EQ(picker->MySearchBar()->text(), "");
    EXPECT_EQ(picker->MySearchBar()->placeholder(), "请输入酒店名称关键词");
    EXPECT_TRUE(picker->leftView(0)->isHidden());
    EXPECT_FALSE(picker->leftView(1)->isHidden());
    EXPECT_TRUE(picker->segmentBut2()->isSelected());
    EXPECT_FALSE(picker->segmentBut1()->isSelected());
    // The right list must be filled again from the first category of the new mode, not left empty
    // after the reset.
    ASSERT_FALSE(rightRows(*picker).empty());
    EXPECT_EQ(selectedCategories(*picker, 1), (std::vector<bool>{true, false}));
}

TEST_F(KeywordPickerTest, OnlyTheLastCategoryChosenIsSelected) {
    auto picker = openPicker("0101");
    tapCategory(*picker, 0, 3);
    EXPECT_EQ(selectedCategories(*picker, 0), (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(rightRows(*picker), (std::vector<std::string>{"北京火车站", "北京东站", "北京机场"}));
    // Going back to the first category checks that the selection moves in both directions and that
    // the list follows it, with the same five rows as on a fresh opening.
    tapCategory(*picker, 0, 0);
    EXPECT_EQ(selectedCategories(*picker, 0), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(rightRows(*picker).size(), 5u);
}

TEST_F(KeywordPickerTest, ACategoryKeptFromAnotherCityGivesAnEmptyList) {
    // Mode 1 has two categories in this city, indexes 0 and 1, so the stored index 3 points past
    // the end. The picker must open without a selected button and without rows instead of reading
    // beyond the list.
    auto picker = openPicker("0101", 1, 3, "88");
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(rightRows(*picker).empty());
    EXPECT_EQ(selectedCategories(*picker, 1), (std::vector<bool>{false, false}));
}

// The two lists have different limits, both counted in characters and not in UTF-8 bytes. The
// right list cuts a name of 12 or more to 8 characters and "..."; the search list shows a name of
// 15 whole and cuts one of 16 to 12 and "...".
TEST_F(KeywordPickerTest, LongNamesAreShortenedInBothLists) {
    auto picker = openPicker("0201");
    tapCategory(*picker, 0, 2);
    const auto right = rightRows(*picker);
    ASSERT_EQ(right.size(), 5u);
    // The two names differ only after their eighth character, so they read the same once cut.
    EXPECT_EQ(right[3], "云溪湿地国家森林...") << "16 characters: 8 and \"...\"";
    EXPECT_EQ(right[4], "云溪湿地国家森林...") << "15 characters, still 12 or more";

    // Typing also swaps the tables: the suggestions take the place of the category's list.
    type(*picker, "湿地");
    EXPECT_FALSE(picker->search_table_view()->isHidden());
    EXPECT_TRUE(picker->right_table_view()->isHidden());
    EXPECT_EQ(searchRows(*picker),
              (std::vector<std::string>{"云溪湿地国家森林公园东门...", "云溪湿地国家森林公园西门游客站"}));
}

TEST_F(KeywordPickerTest, SuggestionRequestsCarryTheCityRowsTypeAndKey) {
    struct Case {
        std::int32_t mode;
        std::string type;
    };
    for (const Case& c : {Case{0, "1"}, Case{1, "2"}}) {
        SCOPED_TRACE(c.mode);
        // Without this the requests of the first mode would still be logged in the second round
        // and could satisfy the check that something was sent.
        server.clearRequests();
        auto picker = openPicker("0201", c.mode, 0, c.mode == 0 ? "" : "x");
        // One character at a time, each answered before the next: typed at
        // once, the second suggestion request waits out the service's hold
        // behind the first and, on a slow machine, is dropped.
        type(*picker, "云");
        type(*picker, "溪");
        // Each typed character may send its own request. The last one is checked because it alone
        // carries the complete text.
        const auto sent = suggestionRequests();
        ASSERT_FALSE(sent.empty());
        const auto query = queryOf(sent.back());
        EXPECT_EQ(query.at("ecityid"), "0201");
        EXPECT_EQ(query.at("row"), "20");
        EXPECT_EQ(query.at("type"), c.type);
        EXPECT_EQ(query.at("key"), "云溪");
        // The parsed query no longer shows how the key was encoded, so the raw text is searched as
        // well: each of the two characters is three percent-encoded UTF-8 bytes.
        EXPECT_NE(sent.back().rawQuery.find("key=%E4%BA%91%E6%BA%AA"), std::string::npos)
            << sent.back().rawQuery;
        ASSERT_FALSE(searchRows(*picker).empty());
        // Closes this picker so that the next round opens its own from the root screen again.
        picker->back();
        settleScreens();
    }
}

TEST_F(KeywordPickerTest, KeywordHistoriesFollowTheirRules) {
    // A round seeds the history with before, runs act on an open picker, then compares the stored
    // history, joined by commas with the newest first, and the single delegate call. An entry is a
    // name, or name#id when it has an id.
    struct Case {
        const char* what;
        std::vector<std::string> before;
        std::function<void(KeywordPickerTest&, Picker&)> act;
        std::string after;
        std::string call;
    };
    // Builds an action that types the word and presses the search key. The word is captured as a
    // pointer, which is fine for the string literals passed here because they live as long as the
    // program.
    auto typedWord = [this](const char* word) {
        return [this, word](KeywordPickerTest&, Picker& p) {
            type(p, word);
            ASSERT_TRUE(ui::test::pressSearch(*p.MySearchBar()));
        };
    };
    // A typed word is matched by name: stored as name#102, it keeps its id and gets no second
    // entry. A sixth word pushes out the oldest, so f added to a to e drops e. A suggestion is
    // matched by id and by name: the one with id 101 removes one old entry through its id and
    // another through its name, then goes to the front once.
    const std::vector<Case> cases = {
        {"a typed word already stored moves to the front",
         {"甲", "松涛", "乙"},
         typedWord("松涛"),
         "松涛,甲,乙",
         "typed 松涛 0"},
        {"never more than five", {"a", "b", "c", "d", "e"}, typedWord("f"), "f,a,b,c,d", "typed f 0"},
        {"a typed word stored with an id is kept once",
         {"松涛商圈#102"},
         typedWord("松涛商圈"),
         "松涛商圈#102",
         "typed 松涛商圈 0"},
        {"a remembered keyword moves to the front",
         {"a", "b#7", "c"},
         [](KeywordPickerTest&, Picker& p) {
             // Focusing the empty bar brings up the remembered keywords in the search table. They
             // stand in stored order, so row 1 is b#7.
             ASSERT_TRUE(ui::test::tapInto(*p.MySearchBar()));
             p.MySearchBar()->resignFirstResponder(); // the keyboard covers the list's middle
             ASSERT_TRUE(ui::test::tapRow(*p.search_table_view(), {0, 1})) << ui::test::lastRefusal();
         },
         "b#7,a,c",
         "back b 0"},
        {"a suggestion replaces the entries it matches",
         {"云岫旧名#101", "云岫商圈", "x"},
         [this](KeywordPickerTest&, Picker& p) {
             // The first suggestion for this text is the entry with id 101. The keyboard is put
             // away before the tap on the row.
             type(p, "云岫");
             p.MySearchBar()->resignFirstResponder();
             ASSERT_TRUE(ui::test::tapRow(*p.search_table_view(), {0, 0})) << ui::test::lastRefusal();
         },
         "云岫商圈#101,x",
         "back 云岫商圈 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorder serves the whole test, and the check below expects exactly one call per
        // round.
        recorder->calls.clear();
        // Written before the picker opens, so that the screen works from this list and not from
        // what the last round left. The trailing 0 of the key is the location mode, in which these
        // pickers open.
        writeHistory("keywordsHistorySearch0", c.before);
        auto picker = openPicker("0101");
        ASSERT_NE(picker, nullptr);
        c.act(*this, *picker);
        settleScreens();
        EXPECT_EQ(historyOf("keywordsHistorySearch0"), c.after);
        EXPECT_EQ(recorder->calls, std::vector<std::string>{c.call});
        EXPECT_EQ(top<RootViewController>(), root) << "the screen closed";
    }
}

// Three ways of leaving from 1/1/88. Back without a record falls back to 0/0 and no entry; back
// with a record returns the levels and the name; the drag returns the levels untouched although
// there is no record.
TEST_F(KeywordPickerTest, BackResetsAnEmptyStateAndADragHandsItBackAsItIs) {
    auto picker = openPicker("0101", 1, 1, "88");
    picker->back();
    settleScreens();
    picker = openPicker("0101", 1, 1, "88", Value::dictionary({{"name", "某酒店"}}));
    picker->back();
    settleScreens();
    picker = openPicker("0101", 1, 1, "88");
    // Nothing settles between this post and the check, so the picker has to call its delegate
    // while the notification is being delivered. The exact list of three calls also shows that the
    // two pickers closed before do not answer it.
    core::NotificationCenter::defaultCenter().post(AppNavigationController::kTouchBackNotification);
    EXPECT_EQ(recorder->calls,
              (std::vector<std::string>{"left 0/0/ none", "left 1/1/88 某酒店", "left 1/1/88 none"}));
}

TEST_F(KeywordPickerTest, APickerLeftWhileASuggestionIsHeldIsNeverCalledBack) {
    // Held before typing starts, so the suggestion request is still open when the picker goes
    // away.
    server.holdReplies("/v20/getSuggestKeyOrHotel.php");
    std::weak_ptr<Picker> weak;
    {
        // The inner block drops the test's own strong reference; from then on the weak one tells
        // whether something else keeps the picker alive.
        auto picker = openPicker("0101");
        weak = picker;
        ASSERT_TRUE(ui::test::tapInto(*picker->MySearchBar()));
        ui::test::typeText(*picker->MySearchBar(), "云");
        settleApp(1);
        picker->back();
    }
    settleScreens();
    // The fixture still holds the service and the request is still open, so this fails if either
    // of them owns the picker, for instance through a callback that captures it strongly.
    EXPECT_TRUE(weak.expired());
    // The reply now arrives for a picker that is gone. It must be dropped: no call beyond the one
    // made by back, and no access to the destroyed screen.
    server.releaseReplies("/v20/getSuggestKeyOrHotel.php");
    settleRequests();
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"left 0/0/ none"});
    EXPECT_EQ(top<RootViewController>(), root);
}

// ===================================================================
// The hotel list's keyword screen

class SearchWordTest : public PickerTest {
protected:
    // Passes neither a word nor a kind, so what a reopened screen shows comes from state kept
    // outside it. The delegate is handed over as a weak pointer; the fixture's recorder stays its
    // owner.
    std::shared_ptr<SearchWordViewController> openScreen() {
        auto screen = ScreenFactory::shared().create(
            SearchWordViewController::kClassName,
            ScreenValues()
                .setObject("delegate", std::weak_ptr<SearchWordDelegate>(recorder), "<recorder>")
                .set("inChannel", Value(0)));
        stack->pushViewController(screen);
        settleScreens();
        return top<SearchWordViewController>();
    }
    // History and suggestions share one table on this screen, so what these rows are depends on
    // whether something has been typed.
    static std::vector<std::string> rows(SearchWordViewController& screen) {
        return ui::test::rowTexts(*screen.table_view(), 0);
    }
    // Opens the small menu with the button left of the bar, picks a kind by tag and checks that
    // the menu closes again. It relies on the button belonging to MySearchBar0, which does not
    // hold before system 7; the test for that layout taps its own way through.
    void chooseKind(SearchWordViewController& screen, int kind) {
        ASSERT_TRUE(ui::test::tap(*screen.MySearchBar0()->customLeftButtom())) << ui::test::lastRefusal();
        settleApp();
        EXPECT_FALSE(screen.backLittleView()->isHidden());
        auto button = screen.backLittleView()->viewWithTag(SearchWordViewController::kFirstKindTag + kind);
        ASSERT_TRUE(ui::test::tap(*button)) << ui::test::lastRefusal();
        settleApp();
        EXPECT_TRUE(screen.backLittleView()->isHidden());
    }
    // The kind is read from the picture on its button: the laction image stands for kind 0, the
    // name image for kind 1.
    static std::string kindImage(SearchWordViewController& screen) {
        auto image =
            screen.MySearchBar0()->customLeftButtom()->backgroundImageForState(ui::controlState::kNormal);
        return image ? image->name() : "none";
    }
};

TEST_F(SearchWordTest, ReopeningShowsTheLastWordAndKind) {
    writeHistory("searchWord0", {"甲"});
    writeHistory("searchWord1", {"乙"});
    auto screen = openScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(rows(*screen), std::vector<std::string>{"甲"});
    EXPECT_EQ(kindImage(*screen), "7search_laction_27x143.png");

    ASSERT_TRUE(ui::test::tapInto(*screen->searchBar_()));
    chooseKind(*screen, 1);
    EXPECT_EQ(rows(*screen), std::vector<std::string>{"乙"}) << "the other kind's history";
    EXPECT_EQ(kindImage(*screen), "7search_name_27x143.png");
    ui::test::typeText(*screen->searchBar_(), "曦湾");
    settleRequests();
    const auto sent = server.requests("/v20/getSuggestKeyOrHotel.php");
    ASSERT_FALSE(sent.empty());
    // Kind 1 is sent as type 2, the same shift by one as between the picker's mode and its type.
    EXPECT_EQ(queryOf(sent.back()).at("type"), "2");
    EXPECT_EQ(queryOf(sent.back()).at("ecityid"), "0101");
    ASSERT_TRUE(ui::test::pressSearch(*screen->searchBar_()));
    settleScreens();
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"word 曦湾 1"});
    EXPECT_EQ(historyOf("searchWord1"), "曦湾,乙");
    EXPECT_EQ(top<RootViewController>(), root);

    // This second screen gets the same values as the first, so the word and the kind it shows must
    // have been remembered when the search was confirmed.
    screen = openScreen();
    EXPECT_EQ(screen->searchBar_()->text(), "曦湾");
    EXPECT_EQ(kindImage(*screen), "7search_name_27x143.png");
    EXPECT_EQ(rows(*screen), (std::vector<std::string>{"曦湾", "乙"}));
}

TEST_F(SearchWordTest, BeforeSystem7TheKindButtonSitsInTheBarsField) {
    // Set before the screen opens, because the layout under test is built for the version found
    // then.
    ui::test::useSystemVersion("6.1");
    writeHistory("searchWord1", {"乙"});
    auto screen = openScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->MySearchBar0()->frame(), (ui::Rect{0, 0, 320, 36}));
    EXPECT_EQ(screen->table_view()->frame().y(), 36);
    // In this layout the outer bar has no kind button. It sits inside the text field of searchBar_
    // as its left view, which is why chooseKind cannot be used here.
    EXPECT_EQ(screen->MySearchBar0()->customLeftButtom(), nullptr);
    auto left = screen->searchBar_()->customLeftButtom();
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(screen->searchBar_()->searchField().leftView(), left);
    ASSERT_TRUE(ui::test::tap(*left)) << ui::test::lastRefusal();
    settleApp();
    ASSERT_FALSE(screen->backLittleView()->isHidden());
    EXPECT_EQ(screen->backLittleView()->frame(), (ui::Rect{10, 35, 76, 66}));
    ASSERT_TRUE(
        ui::test::tap(*screen->backLittleView()->viewWithTag(SearchWordViewController::kFirstKindTag + 1)));
    settleApp();
    EXPECT_EQ(left->backgroundImageForState(ui::controlState::kNormal)->name(), "7search_name_27x143.png");
    EXPECT_EQ(rows(*screen), std::vector<std::string>{"乙"});
}

TEST_F(SearchWordTest, CancelHandsNothingBack) {
    // Seeds the remembered word, which fills the bar on opening and gives the test a value that
    // cancelling must leave alone.
    SearchWord::sharedSearchWord()->setSearchDic(Value::dictionary({{"name", "旧词"}}));
    auto screen = openScreen();
    EXPECT_EQ(screen->searchBar_()->text(), "旧词");
    ASSERT_TRUE(ui::test::tapInto(*screen->searchBar_()));
    ui::test::typeText(*screen->searchBar_(), "新");
    // Lets the suggestion reply come in first, so that cancel is tested with suggestions already
    // loaded.
    settleRequests();
    ASSERT_TRUE(ui::test::pressCancel(*screen->searchBar_()));
    settleScreens();
    EXPECT_TRUE(recorder->calls.empty());
    EXPECT_EQ(top<RootViewController>(), root);
    EXPECT_EQ(SearchWord::sharedSearchWord()->searchDic()["name"].stringValue(), "旧词");
}

// A suggestion answer whose result is no list of entries shows no rows: the screen showed one blank
// row per key of an object (or per character of a text) as if they were suggestions.
TEST_F(SearchWordTest, AnAnswerThatListsNoEntriesShowsNoRows) {
    // An object with two keys, a text of four characters, a number and null. Each is sent with
    // isok 1, so nothing but the shape of the result can keep the rows away.
    const char* const results[] = {R"({"a":{"id":"1","name":"曦湾"},"b":{"id":"2","name":"霁月"}})",
                                   R"("曦湾霁月")", "7", "null"};
    for (const char* result : results) {
        SCOPED_TRACE(result);
        auto screen = openScreen();
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(ui::test::tapInto(*screen->searchBar_()));
        server.replaceReply("/v20/getSuggestKeyOrHotel.php",
                            std::string(R"({"isok":1,"result":)") + result + "}", 1);
        ui::test::typeText(*screen->searchBar_(), "曦");
        settleRequests();
        EXPECT_EQ(rows(*screen), std::vector<std::string>{});
        // The table is asked for its count as well, since a blank row matters here even though it
        // has no text.
        EXPECT_EQ(screen->table_view()->numberOfRowsInSection(0), 0);
        // Cancelling stores nothing, so the typed character is not carried into the next round's
        // screen.
        ASSERT_TRUE(ui::test::pressCancel(*screen->searchBar_()));
        settleScreens();
    }
}

TEST_F(SearchWordTest, KeywordHistoriesFollowTheirRules) {
    // Same layout as the picker's table, but without a delegate call: these rounds compare the
    // stored history and check that the screen has closed.
    struct Case {
        const char* what;
        std::vector<std::string> before;
        std::function<void(SearchWordTest&, SearchWordViewController&)> act;
        std::string after;
    };
    auto typedWord = [this](const char* word) {
        return [this, word](SearchWordTest&, SearchWordViewController& s) {
            // A remembered word is put into the bar on opening, and typing would add to it, so the
            // bar is emptied first.
            s.searchBar_()->setText("");
            ASSERT_TRUE(ui::test::tapInto(*s.searchBar_()));
            ui::test::typeText(*s.searchBar_(), word);
            settleRequests();
            ASSERT_TRUE(ui::test::pressSearch(*s.searchBar_()));
        };
    };
    const std::vector<Case> cases = {
        {"a typed word already stored moves to the front",
         {"甲", "松涛", "乙"},
         typedWord("松涛"),
         "松涛,甲,乙"},
        {"never more than five", {"a", "b", "c", "d", "e"}, typedWord("f"), "f,a,b,c,d"},
        {"a typed word stored with an id is kept once",
         {"松涛商圈#102"},
         typedWord("松涛商圈"),
         "松涛商圈#102"},
        {"a remembered keyword moves to the front",
         {"a", "b#7", "c"},
         [](SearchWordTest&, SearchWordViewController& s) {
             // The remembered words are listed as soon as the screen opens, so unlike in the
             // picker no tap into the bar is needed. Row 1 is b#7.
             ASSERT_TRUE(ui::test::tapRow(*s.table_view(), {0, 1}));
         },
         "b#7,a,c"},
        {"a suggestion replaces the entries it matches",
         {"云岫旧名#101", "云岫商圈", "x"},
         [this](SearchWordTest&, SearchWordViewController& s) {
             s.searchBar_()->setText("");
             ASSERT_TRUE(ui::test::tapInto(*s.searchBar_()));
             // After the reply the same table holds suggestions instead of history, and row 0 is
             // the entry with id 101.
             ui::test::typeText(*s.searchBar_(), "云岫");
             settleRequests();
             ASSERT_TRUE(ui::test::tapRow(*s.table_view(), {0, 0}));
         },
         "云岫商圈#101,x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The shared object outlives the screens. Left alone, it would carry the word confirmed in
        // one round into the bar of the next.
        SearchWord::sharedSearchWord()->setSearchDic(Value());
        writeHistory("searchWord0", c.before);
        auto screen = openScreen();
        ASSERT_NE(screen, nullptr);
        c.act(*this, *screen);
        settleScreens();
        EXPECT_EQ(historyOf("searchWord0"), c.after);
        EXPECT_EQ(top<RootViewController>(), root) << "the screen closed";
    }
}

} // namespace
} // namespace lirvo::testing
