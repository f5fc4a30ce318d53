/*
 * Drives the contact picker screen from the access question to the moment a contact is handed to
 * its delegate. A fake address book supplies people and access answers, and the global queue is
 * held so that background work runs when a test says so. The fixture pushes the picker on a
 * navigation stack above a root screen, and finish() carries a pending load or pick through to the
 * screen. The tests then look at rows, sections, search results, the recorder and the top of the
 * stack. The address book and queue are shared by the whole process, so they are put back around
 * each test.
 */
#include "src/shell/ShellTestSupport.h"

#include "contacts/AddressBook.h"
#include "core/GlobalQueue.h"
#include "device/DeviceFacts.h"
#include "hotel/AddressBookViewController.h"
#include "shell/AppNavigationController.h"
#include "shell/MyWindow.h"
#include "ui/Label.h"
#include "ui/Screen.h"
#include "ui/SearchBar.h"
#include "ui/SearchDisplayController.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "uitest/Alerts.h"
#include "uitest/Tables.h"
#include "uitest/TextInput.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

#include <thread>

namespace lirvo::testing {
namespace {

using contacts::AddressBook;
using contacts::AuthorizationStatus;
using contacts::Person;

// The booking form's side: the contacts it was handed.
struct ContactRecorder : AddressBookViewControllerDelegate {
    std::vector<core::Value> picked;
    void contactsSinglePickerController(ui::ViewController&, const core::Value& person) override {
        picked.push_back(person);
    }
};

// Invented people: Latin, accented and Chinese names, numbers written in several ways.
std::vector<Person> people() {
    // Deliberately not in display order. Contact 14 has no full name, so its row is built from
    // "Anna" and "Berg"; contact 15 has no name at all and shows as "No Name". Contact 12 starts
    // with a small letter and has an accent, to test sorting and search. The expected rows,
    // sections and searches below depend on these entries.
    return {
        {11, "Zhang San", "San", "Zhang", {"(000) 1234-5678"}, {"zs@example.test"}},
        {12, "zhōu Mei", "Mei", "zhōu", {"+86 100-2013-8000"}, {}},
        {13, "Ozhan", "Ozhan", std::nullopt, {"111", "(000) 555-0101"}, {"a@example.test", "b@example.test"}},
        {14, std::nullopt, "Anna", "Berg", {}, {}},
        {15, std::nullopt, std::nullopt, std::nullopt, {}, {}},
        {16, "王小明", "小明", "王", {"100 2000 1111"}, {}},
    };
}

// Each test starts with the root screen alone on the stack and the picker not yet made. A test
// sets the people and the access state it needs before it opens the picker, since opening starts
// the load.
class ContactPickerTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        AddressBook::resetForTesting();
        // Queued work now waits until finish() runs it, so a test can look at the screen between
        // the request and the read.
        core::GlobalQueue::holdForTesting(true);
        AddressBook::setPeople(people());
        AddressBookViewController::registerScreen();
        window = std::make_shared<MyWindow>(ui::Screen::mainScreen().bounds());
        window->makeKeyAndVisible();
        root = ScreenFactory::shared().create("OrderFormViewController");
        stack = std::make_shared<AppNavigationController>(root);
        stack->setNavigationBarHidden(true);
        window->addSubview(stack->view());
        settleApp();
    }
    void TearDown() override {
        // Order matters: an access answer can still queue a read, so answers are awaited first.
        // The held work is then dropped before holding ends, which keeps this test's leftovers
        // from running in the next one.
        AddressBook::waitForAnswers();
        core::GlobalQueue::discardHeldWork();
        core::GlobalQueue::holdForTesting(false);
        settleApp();
        AddressBook::resetForTesting();
        ui::Popup::resetForTesting();
        ShellTest::TearDown();
    }

    std::shared_ptr<AddressBookViewController> openPicker() {
        // The delegate travels as a weak pointer, so the fixture's recorder member is what keeps
        // it alive. The cast gives null if the factory made another kind of screen.
        auto picker = std::dynamic_pointer_cast<AddressBookViewController>(ScreenFactory::shared().create(
            AddressBookViewController::kClassName,
            ScreenValues().setObject("delegate", std::weak_ptr<AddressBookViewControllerDelegate>(recorder),
                                     "<form>")));
        // An ASSERT cannot be used here, because it returns without a value and this method
        // returns the picker.
        EXPECT_NE(picker, nullptr);
        stack->pushViewController(picker);
        finish();
        return picker;
    }

    // The access answer, the background read and the hand-back to the main thread, run to their end.
    void finish() {
        // The steps follow the load: the answer must be in before the read is on the queue, the
        // read must run before its result is posted, and the last two calls let the main thread
        // take that result and finish its animations.
        AddressBook::waitForAnswers();
        core::GlobalQueue::runHeldWork();
        ui::test::advance(1);
        settleApp();
    }

    std::shared_ptr<AddressBookViewController> openAuthorisedPicker() {
        // Access is settled before the picker opens, so no request is left waiting for an answer.
        AddressBook::setAuthorizationStatus(AuthorizationStatus::Authorized);
        return openPicker();
    }

    static std::vector<std::string> allRows(ui::TableView& table) {
        std::vector<std::string> rows;
        for (int section = 0; section < table.numberOfSections(); ++section)
            for (int row = 0; row < table.numberOfRowsInSection(section); ++row) {
                auto cell = table.cellForRowAtIndexPath({section, row});
                // The table gives no cell for a row that is out of view, so the row is scrolled
                // in, laid out and asked for again. If that fails too, "<no cell>" keeps its place
                // in the list and the comparison shows which row was lost.
                if (!cell) {
                    table.scrollToRowAtIndexPath({section, row}, ui::TableViewScrollPosition::Top, false);
                    ui::test::settle();
                    cell = table.cellForRowAtIndexPath({section, row});
                }
                rows.push_back(cell ? cell->textLabel().text() + " | " + cell->detailTextLabel()->text()
                                    : "<no cell>");
            }
        return rows;
    }

    std::shared_ptr<ContactRecorder> recorder = std::make_shared<ContactRecorder>();
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<AppNavigationController> stack;
};

TEST_F(ContactPickerTest, SectionsRowsAndNumbersAsThePhoneHoldsThem) {
    auto picker = openAuthorisedPicker();
    ui::TableView& table = picker->tableView();
    // Sections 0 to 25 stand for A to Z and section 26 for "#". The last one, 27, adds no row to
    // the list below.
    ASSERT_EQ(table.numberOfSections(), 28);
    // Rows come in section order, so Anna Berg is filed under A by her first name and not under B.
    // Within Z, neither the small letter nor the accent puts zhōu Mei before Zhang San.
    EXPECT_EQ(allRows(table), (std::vector<std::string>{
                                  "Anna Berg | No Phone",
                                  "Ozhan | 0005550101",        // the second of two numbers
                                  "王小明 | 10020001111",      // "wang"
                                  "Zhang San | 00012345678",   // brackets, blanks and dashes gone
                                  "zhōu Mei | +8610020138000", // the "+" stays
                                  "No Name | No Phone",        // under "#"
                              }));
    // A section without contacts has no title and is skipped, so five titles remain out of 28
    // sections.
    auto headers = [&] {
        std::vector<std::string> titles;
        for (int section = 0; section < table.numberOfSections(); ++section)
            if (auto title = picker->titleForHeaderInSection(table, section))
                titles.push_back(*title);
        return titles;
    };
    EXPECT_EQ(headers(), (std::vector<std::string>{"A", "O", "W", "Z", "#"}));
    // Section 1 is B, which has no contacts, so its header takes up no space.
    EXPECT_EQ(picker->heightForHeaderInSection(table, 1), 0.0);
    // A name that is missing shows in italics.
    auto nameless = table.cellForRowAtIndexPath({26, 0});
    ASSERT_NE(nameless, nullptr);
    EXPECT_EQ(nameless->textLabel().font().fontName(), "System-Italic");
    EXPECT_EQ(nameless->detailTextLabel()->font().fontName(), "System-Italic");
}

TEST_F(ContactPickerTest, PickingHandsTheContactBackAndLeaves) {
    auto picker = openAuthorisedPicker();
    // Section 25 is Z, and its first row is Zhang San.
    ASSERT_TRUE(ui::test::tapRow(picker->tableView(), {25, 0})) << ui::test::lastRefusal();
    finish();
    ASSERT_EQ(recorder->picked.size(), 1u);
    EXPECT_EQ(recorder->picked[0]["tel"].stringValue(), "00012345678");
    EXPECT_EQ(recorder->picked[0]["name"].stringValue(), "Zhang San");
    EXPECT_EQ(recorder->picked[0]["email"].stringValue(), "zs@example.test");
    EXPECT_EQ(stack->topViewController(), root);
    // The picked contact stays marked in the picker's own list after the screen has left the
    // stack.
    EXPECT_TRUE(picker->listContent()[25][0]->rowSelected);

    // The form keeps the picker: the next visit shows the same list, read once.
    stack->pushViewController(picker);
    finish();
    EXPECT_EQ(AddressBook::peopleReadCount(), 1u);
    // Section 0 is A, where Anna Berg has no number. The row's "No Phone" is display text and must
    // not reach the delegate as a number.
    ASSERT_TRUE(ui::test::tapRow(picker->tableView(), {0, 0})) << ui::test::lastRefusal();
    finish();
    ASSERT_EQ(recorder->picked.size(), 2u);
    EXPECT_TRUE(recorder->picked[1]["tel"].isNull()); // "No Phone" hands back no number
}

TEST_F(ContactPickerTest, TheIndexStartsWithTheSearchSymbolWhichShowsTheSearchBar) {
    std::vector<Person> many = people();
    // Thirty more rows make the table taller than the screen, so a jump to "#" has somewhere to
    // scroll. The ids start at 100 to stay clear of 11 to 16.
    for (int i = 0; i < 30; ++i)
        many.push_back({100 + i,
                        "Yu " + std::to_string(i),
                        std::nullopt,
                        std::nullopt,
                        {"1380000" + std::to_string(1000 + i)},
                        {}});
    AddressBook::setPeople(many);
    auto picker = openAuthorisedPicker();
    ui::TableView& table = picker->tableView();
    const auto& titles = table.sectionIndexTitles();
    // The search symbol, 26 letters and "#" make 28 titles.
    ASSERT_EQ(titles.size(), 28u);
    EXPECT_EQ(titles.front(), ui::TableView::kIndexSearch);
    EXPECT_EQ(titles[1], "A");
    EXPECT_EQ(titles.back(), "#");
    // The symbol takes index 0, so titles run one ahead of sections: Z is title 26 and section 26
    // - 1 = 25.
    EXPECT_EQ(picker->sectionForSectionIndexTitle(table, "Z", 26), 25);

    ASSERT_TRUE(ui::test::tapSectionIndexTitle(table, "#"));
    // Without this check the return to the top could pass on a table that never moved.
    ASSERT_GT(table.contentOffset().y, 0);
    ASSERT_TRUE(ui::test::tapSectionIndexTitle(table, ui::TableView::kIndexSearch));
    EXPECT_EQ(table.contentOffset().y, 0);
    EXPECT_TRUE(picker->searchBar().isEffectivelyVisible());
}

TEST_F(ContactPickerTest, SearchIsAPrefixMatchWithoutCaseOrAccents) {
    auto picker = openAuthorisedPicker();
    ui::SearchDisplayController& search = picker->searchDisplayController();
    ASSERT_TRUE(ui::test::tapInto(picker->searchBar()));
    EXPECT_FALSE(picker->searchBar().showsCancelButton());
    // Typed in small letters, this finds both "Zhang San" and "zhōu Mei", so case does not count.
    ui::test::typeText(picker->searchBar(), "zh");
    ui::TableView& results = search.searchResultsTableView();
    EXPECT_TRUE(search.isActive());
    EXPECT_TRUE(results.isEffectivelyVisible());
    EXPECT_EQ(ui::test::rowTexts(results, 0),
              (std::vector<std::string>{"Zhang San 00012345678", "zhōu Mei +8610020138000"}));

    // A text longer than a name never matches it; nameless contacts match nothing.
    const struct {
        std::string text;
        std::vector<std::string> names;
    } cases[] = {
        {"ZHO", {"zhōu Mei"}}, {"ozhan", {"Ozhan"}}, {"Ozhan Kaya", {}},
        {"wang", {}},          {"王", {"王小明"}},   {"a", {"Anna Berg"}},
    };
    // "ZHO" finds "zhōu Mei" despite case and accent. "a" finds Anna Berg but not Zhang San, since
    // only the start of a name counts. "wang" finds nothing, although 王小明 is listed under W: the
    // filter compares the name as written, not its reading.
    for (const auto& c : cases) {
        picker->searchBar().setText(c.text);
        search.userSelectedScope(0); // a scope change runs the filter on the bar's text
        std::vector<std::string> names;
        // Reads the filter's own list, so these cases do not depend on the results table being
        // drawn.
        for (const auto& contact : picker->filteredListContent())
            names.push_back(contact->name.value_or("<none>"));
        EXPECT_EQ(names, c.names) << c.text;
    }

    // Picking from the results hands that contact back.
    picker->searchBar().setText("");
    // The bar still held "a" from the last case and was emptied first, so "Oz" is the whole search
    // text. It leaves Ozhan in row 0.
    ui::test::typeText(picker->searchBar(), "Oz");
    ASSERT_TRUE(ui::test::tapRow(results, {0, 0})) << ui::test::lastRefusal();
    finish();
    ASSERT_EQ(recorder->picked.size(), 1u);
    EXPECT_EQ(recorder->picked[0]["tel"].stringValue(), "0005550101");
}

TEST_F(ContactPickerTest, TheSearchKeyEndsTheSearch) {
    auto picker = openAuthorisedPicker();
    ASSERT_TRUE(ui::test::tapInto(picker->searchBar()));
    ui::test::typeText(picker->searchBar(), "zh");
    // The key does more than hide the keyboard: the search closes, its results disappear and the
    // typed text is cleared.
    ASSERT_TRUE(ui::test::pressSearch(picker->searchBar()));
    EXPECT_FALSE(picker->searchDisplayController().isActive());
    EXPECT_FALSE(picker->searchDisplayController().searchResultsTableView().isEffectivelyVisible());
    EXPECT_EQ(picker->searchBar().text(), "");
}

// Three ways into the picker, each in its own block. Between them the picker is popped and the
// address book reset, so the request and read counts start again from zero.
TEST_F(ContactPickerTest, AccessDecidesWhetherThePeopleAreRead) {
    {
        SCOPED_TRACE("not determined, then granted from another thread");
        auto picker = openPicker();
        // Nothing has been answered yet, so the request is pending and the loading label is still
        // up.
        EXPECT_EQ(AddressBook::waitingAccessRequests(), 1u);
        EXPECT_TRUE(picker->loadingLabel().isEffectivelyVisible());
        std::thread user([] { AddressBook::answerAccessRequests(true); });
        // Joining makes sure the answer has been given before finish() waits for it and runs the
        // read.
        user.join();
        finish();
        // Zhang San and zhōu Mei are the two rows under Z, which proves that the read reached the
        // table.
        EXPECT_EQ(picker->tableView().numberOfRowsInSection(25), 2);
        stack->popViewControllerAnimated(false);
    }
    AddressBook::resetForTesting();
    AddressBook::setPeople(people());
    {
        SCOPED_TRACE("denied");
        AddressBook::setAccessAnswer(false);
        auto picker = openPicker();
        // A refusal stops before the read, so the table gets no sections at all and the loading
        // text stays up.
        EXPECT_EQ(AddressBook::peopleReadCount(), 0u);
        EXPECT_EQ(picker->tableView().numberOfSections(), 0);
        EXPECT_TRUE(ui::test::findVisibleViewWithText(*picker->view(), "加载中...") != nullptr);
        stack->popViewControllerAnimated(false);
    }
    AddressBook::resetForTesting();
    AddressBook::setPeople(people());
    {
        SCOPED_TRACE("system 5.1: nothing to ask");
        ui::test::useSystemVersion("5.1");
        auto picker = openPicker();
        // On this system version the picker goes straight to the read without asking for access.
        EXPECT_EQ(AddressBook::accessRequestCount(), 0u);
        EXPECT_EQ(picker->tableView().numberOfRowsInSection(25), 2);
        EXPECT_EQ(picker->tableView().frame().origin.y, 44);
    }
}

TEST_F(ContactPickerTest, AnEmptyAddressBookLeavesTheLoadingText) {
    AddressBook::setPeople({});
    auto picker = openAuthorisedPicker();
    // The read did take place, unlike in the denied case, but an empty result leaves the screen
    // looking the same.
    EXPECT_EQ(AddressBook::peopleReadCount(), 1u);
    EXPECT_TRUE(ui::test::findVisibleViewWithText(*picker->view(), "加载中...") != nullptr);
}

// The picker leaves while its access request is still open, and the answer comes once it has been
// destroyed.
TEST_F(ContactPickerTest, AnAnswerAfterThePickerLeftTouchesNothing) {
    std::weak_ptr<AddressBookViewController> gone;
    {
        auto picker = openPicker();
        ASSERT_EQ(AddressBook::waitingAccessRequests(), 1u);
        stack->popViewControllerAnimated(false);
        // Lets the pop run to its end, so that the stack gives up its hold on the picker before
        // the block drops the last one.
        ui::test::advance(1);
        settleApp();
        gone = picker;
    }
    // Shows that the waiting request does not keep the picker alive. The answer below therefore
    // finds no screen to update, and the recorder and the stack must stay as they were.
    EXPECT_TRUE(gone.expired());
    AddressBook::answerAccessRequests(true);
    finish();
    EXPECT_TRUE(recorder->picked.empty());
    EXPECT_EQ(stack->topViewController(), root);
}

} // namespace
} // namespace lirvo::testing
