/*
 * Drives the bank picker, the card expiry picker, a form row and the safety screen through
 * simulated taps, drags and back presses, and checks what they show and report. Two fixtures
 * prepare the simulated UI: one builds a window with a navigation stack, the other needs a plain
 * window and a fixed time zone. Choices come back through recording delegates that the fixtures
 * hold, so a test can check a report's content and also that no report came. Taps and animations
 * take effect over simulated time, so a test has to let the UI settle before it reads the outcome.
 * The expiry tests set a manual clock before they build a panel, because the offered years and
 * months depend on the current date.
 */
#include "src/shell/ShellTestSupport.h"

#include "hotel/BankViewCell.h"
#include "hotel/BankViewController.h"
#include "hotel/BankViewControllerDelegate.h"
#include "hotel/DateStyleViewCell.h"
#include "hotel/ExpiryDateView.h"
#include "hotel/ExpiryDateViewDelegate.h"
#include "hotel/MyPickerView.h"
#include "hotel/SafetyViewController.h"
#include "shell/AppNavigationController.h"
#include "shell/CustomUITextField.h"
#include "shell/MyWindow.h"
#include "ui/ReadOnlyTextView.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "uitest/Tables.h"
#include "uitest/TextInput.h"
#include "uitest/ViewTree.h"

namespace lirvo::testing {
namespace {

using core::Value;

// The bank list as the service's codes name it, typed row by row.
struct Bank {
    const char* image;
    const char* name;
    const char* code;
};
// The order counts: entry i is compared with entry i of the built-in list, and the tests tap by
// row. Row 1 is ICBC and row 13, the fourteenth entry, is CMB.
constexpr Bank kBanks[] = {
    {"bank_bj", "北京银行", "BOB"},        {"bank_gs", "工商银行", "ICBC"},
    {"bank_gd", "光大银行", "CEB"},        {"bank_hx", "华夏银行", "HXB"},
    {"bank_js", "建设银行", "CCB"},        {"bank_jt", "交通银行", "BCOM"},
    {"bank_nb", "宁波银行", "NBCB"},       {"bank_ny", "农业银行", "ABC"},
    {"bank_pd", "上海浦东发展行", "SPDB"}, {"bank_sh", "上海银行", "SHB"},
    {"bank_fz", "深圳发展银行", "SDB"},    {"bank_xy", "兴业银行", "CIB"},
    {"bank_yz", "邮政银行", "POST"},       {"bank_zs", "招商银行", "CMB"},
    {"bank_zg", "中国银行", "BOC"},        {"bank_zx", "中信银行", "CITIC"},
    {"bank_pa", "平安银行", "PAB"},
};

// Keeps every report instead of the last one, so the size of results also proves that an action
// reported nothing.
struct BankRecorder final : BankViewControllerDelegate {
    std::vector<Value> results;
    void bankViewController(BankViewController&, const Value& result) override { results.push_back(result); }
};

// Builds saved cards that carry a bank code and an empty second value. Order and duplicates are
// kept, since the picker's list follows them card by card. An empty list is not the same as the
// null default of push(): it is still handed to the picker.
SharedItemList<UserCardsItem> cards(std::initializer_list<const char*> banks) {
    auto list = makeItemList<UserCardsItem>();
    for (const char* bank : banks)
        list->push_back(std::make_shared<UserCardsItem>(UserCardsItem{Value(bank), Value()}));
    return list;
}

// Holds a window and a navigation stack with a bare root controller beneath the screens under
// test. Comparing the top controller with root tells whether a screen has left. The form row and
// safety screen tests use it too, for its window and stack.
class BankPickerTest : public ShellTest {
protected:
    // Settles, moves simulated time on by 1, then settles again, so that work started by the time
    // step is finished as well. Call it after a push, pop or tap and before reading the stack or
    // the recorder.
    void idle() {
        settleApp();
        ui::test::advance(1);
        settleApp();
    }
    void SetUp() override {
        ShellTest::SetUp();
        BankViewController::registerScreen();
        open();
    }
    // Replaces window, root and stack with new ones, so pointers taken from the earlier ones no
    // longer describe the current UI. The window takes the screen's bounds here, so a test that
    // changes the screen size must call this again afterwards.
    void open() {
        window = std::make_shared<MyWindow>(ui::Screen::mainScreen().bounds());
        window->makeKeyAndVisible();
        root = std::make_shared<ui::ViewController>();
        stack = std::make_shared<AppNavigationController>(root);
        stack->setNavigationBarHidden(true);
        window->addSubview(stack->view());
        idle();
    }
    // Sets the delegate and the saved cards before the push, so the picker has its final list when
    // it is first shown. With a null list setBarkArrays is not called and the built-in banks stay.
    std::shared_ptr<BankViewController> push(SharedItemList<UserCardsItem> saved = nullptr) {
        auto picker = BankViewController::create();
        picker->setDelegate(recorder);
        if (saved)
            picker->setBarkArrays(saved);
        stack->pushViewController(picker);
        idle();
        return picker;
    }
    // Shows a picker that was already used and gives it the earlier choice, before the UI settles.
    // The index counts from 1, so index 2 stands for row 1.
    void again(const std::shared_ptr<BankViewController>& picker, int index) {
        stack->pushViewController(picker);
        picker->setIndex(index);
        idle();
    }
    static std::vector<std::string> names(const Value& banks) {
        std::vector<std::string> out;
        for (const Value& bank : banks.items())
            out.push_back(bank["name"].stringValue());
        return out;
    }
    // Gives null when the table has no cell for the row, as for a row out of sight, or when the
    // cell is of another type. The pointer does not own the cell; it is valid while something
    // else, such as the table, keeps it.
    static BankViewCell* cell(BankViewController& picker, int row) {
        return dynamic_cast<BankViewCell*>(picker.tableView().cellForRowAtIndexPath({0, row}).get());
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<AppNavigationController> stack;
    // Shared by every picker a test pushes, so results add up over the whole test.
    std::shared_ptr<BankRecorder> recorder = std::make_shared<BankRecorder>();
};

TEST_F(BankPickerTest, TheBuiltInListIsTheSeventeenIssuersInOrder) {
    const Value banks = BankViewController::builtInBanks();
    // Stops the test on a different length, so the loop below cannot index past the end of the
    // shorter list.
    ASSERT_EQ(banks.size(), std::size(kBanks));
    for (std::size_t i = 0; i < std::size(kBanks); ++i) {
        SCOPED_TRACE(kBanks[i].name);
        const Value& bank = banks.at(i);
        // Compares the keys as a sequence, so their order is checked as well as their names.
        EXPECT_EQ(bank.keys(), (std::vector<std::string>{"image", "name", "type", "code"}));
        EXPECT_EQ(bank["image"].stringValue(), kBanks[i].image);
        EXPECT_EQ(bank["name"].stringValue(), kBanks[i].name);
        EXPECT_EQ(bank["type"].stringValue(), "信用卡");
        EXPECT_EQ(bank["code"].stringValue(), kBanks[i].code);
    }
    // One line without blanks.
    EXPECT_EQ(std::string(BankViewController::kBankListText).find_first_of(" \n"), std::string::npos);
}

TEST_F(BankPickerTest, ChoosingABankReportsItsCodeAndPlaceAndLeaves) {
    auto picker = push();
    EXPECT_EQ(ui::test::visibleTexts(*picker->view()).front(), "所属银行");
    // Row 13 is the fourteenth bank. The reported index is that place counted from 1, and it is
    // text: "14".
    ASSERT_TRUE(ui::test::tapRow(picker->tableView(), {0, 13}));
    idle();
    ASSERT_EQ(recorder->results.size(), 1u);
    EXPECT_EQ(recorder->results[0]["name"].stringValue(), "招商银行");
    EXPECT_EQ(recorder->results[0]["code"].stringValue(), "CMB");
    EXPECT_EQ(recorder->results[0]["index"].stringValue(), "14");
    EXPECT_EQ(stack->topViewController(), root);
    // The built-in entry is not changed by the report.
    EXPECT_FALSE(picker->banks().at(13).contains("index"));
}

// The shown list follows the saved cards, not the built-in order: CMB then ICBC gives 招商银行 before
// 工商银行. Two cards of one bank give two rows. Codes match by exact case, so "cmb" finds nothing and
// the list is empty, while having no cards at all brings back all the banks.
TEST_F(BankPickerTest, SavedCardsCutTheListCardByCard) {
    struct Case {
        const char* what;
        SharedItemList<UserCardsItem> saved;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"CMB then ICBC", cards({"CMB", "ICBC"}), {"招商银行", "工商银行"}},
        {"one CMB card", cards({"CMB"}), {"招商银行"}},
        {"two cards of one bank", cards({"ICBC", "ICBC"}), {"工商银行", "工商银行"}},
        {"codes the list does not know", cards({"XYZ", "cmb"}), {}},
        {"no cards: the whole list", cards({}), names(BankViewController::builtInBanks())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto picker = push(c.saved);
        EXPECT_EQ(names(picker->banks()), c.shown);
        EXPECT_EQ(picker->tableView().numberOfRowsInSection(0), static_cast<int>(c.shown.size()));
        // Leaves without a choice, so the recorder is still empty when the tap after the loop
        // expects exactly one result.
        stack->popToRootViewControllerAnimated(false);
        idle();
    }
    auto picker = push(cards({"CMB", "ICBC"}));
    // Row 1 of the cut list is the second card, ICBC, and its place counted from 1 is "2".
    ASSERT_TRUE(ui::test::tapRow(picker->tableView(), {0, 1}));
    idle();
    ASSERT_EQ(recorder->results.size(), 1u);
    EXPECT_EQ(recorder->results[0]["code"].stringValue(), "ICBC");
    EXPECT_EQ(recorder->results[0]["index"].stringValue(), "2");
}

TEST_F(BankPickerTest, TheChoiceBeforeIsMarkedAndTappingItAgainOnlyUnmarksIt) {
    auto picker = push();
    ASSERT_TRUE(ui::test::tapRow(picker->tableView(), {0, 1}));
    idle();
    ASSERT_EQ(recorder->results.size(), 1u);
    EXPECT_EQ(recorder->results[0]["index"].stringValue(), "2");

    // The tap has popped the picker, so the same object can be pushed again. Index 2 is the value
    // it reported for row 1.
    again(picker, 2);
    BankViewCell* marked = cell(*picker, 1);
    ASSERT_NE(marked, nullptr);
    EXPECT_TRUE(marked->status());
    EXPECT_TRUE(marked->isSelected());
    EXPECT_TRUE(marked->button().isSelected());
    EXPECT_EQ(marked->textLabel().textColor(), ui::Color::colorWithRGB255(31, 108, 3));

    // Tapping the marked row clears the mark and nothing more: the picker stays on top and the
    // result count stays at 1. The checks read the cell fetched before the tap, so they rely on
    // the table keeping that same cell.
    ASSERT_TRUE(ui::test::tapRow(picker->tableView(), {0, 1}));
    idle();
    EXPECT_FALSE(marked->status());
    EXPECT_FALSE(marked->isSelected());
    EXPECT_EQ(marked->textLabel().textColor(), ui::Color::colorWithRGB255(102, 102, 102));
    EXPECT_EQ(stack->topViewController(), picker);
    EXPECT_EQ(recorder->results.size(), 1u);

    // Back without a choice reports nothing.
    picker->navLeftItemClicked();
    idle();
    EXPECT_EQ(stack->topViewController(), root);
    EXPECT_EQ(recorder->results.size(), 1u);
}

// Setting the index marks a cell that exists at that moment. Row 13 has none on the short screen,
// so the number 14 is kept but nothing is marked, and the cell that scrolling brings in starts
// unmarked. A tap on it therefore counts as a fresh choice and is reported, instead of clearing a
// mark.
TEST_F(BankPickerTest, OnASmallScreenAChoiceScrolledOutOfSightIsNotMarked) {
    ui::test::useShortScreen();
    // SetUp has already built a window with the earlier screen size, so the UI is built anew for
    // the short one.
    open();
    ASSERT_EQ(ui::Screen::mainScreen().bounds().size.height, 480);
    auto picker = push();
    EXPECT_EQ(cell(*picker, 13), nullptr); // below the fold
    picker->setIndex(14);
    EXPECT_EQ(picker->index(), 14);
    picker->tableView().scrollToRowAtIndexPath({0, 13}, ui::TableViewScrollPosition::Bottom, false);
    BankViewCell* chosen = cell(*picker, 13);
    ASSERT_NE(chosen, nullptr);
    EXPECT_FALSE(chosen->status());
    EXPECT_FALSE(chosen->isSelected());
    // Tapped now it is chosen again, as any other row.
    ASSERT_TRUE(ui::test::tapRow(picker->tableView(), {0, 13}));
    idle();
    ASSERT_EQ(recorder->results.size(), 1u);
    EXPECT_EQ(recorder->results[0]["index"].stringValue(), "14");
}

// ---- the expiry picker ----

struct ExpiryRecorder final : ExpiryDateViewDelegate {
    // Year first, then month. The month arrives as a bare number without the 月 that the picker
    // shows, for example {"2014", "5"}.
    std::vector<std::pair<std::string, std::string>> done;
    int cancelled{0};
    void donePicker(ExpiryDateView&, const std::string& year, const std::string& month) override {
        done.emplace_back(year, month);
    }
    void cancelPicker(ExpiryDateView&) override { ++cancelled; }
};

std::vector<std::string> texts(const Value& list) {
    std::vector<std::string> out;
    for (const Value& item : list.items())
        out.push_back(item.stringValue());
    return out;
}

// Runs from the given month to December, as the picker labels them: months(5) gives the eight
// entries 5月 to 12月.
std::vector<std::string> months(int from) {
    std::vector<std::string> out;
    for (int m = from; m <= 12; ++m)
        out.push_back(std::to_string(m) + "月");
    return out;
}

// Both ends are included; the result is empty when from is greater than to.
std::vector<std::string> years(int from, int to) {
    std::vector<std::string> out;
    for (int y = from; y <= to; ++y)
        out.push_back(std::to_string(y));
    return out;
}

// Derives from the plain test class, not from ShellTest, so SetUp resets the UI kit itself. The
// panel needs no navigation stack.
class ExpiryPickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::resetKit();
        ui::test::useTallScreen();
        ui::test::useSystemVersion("7.0");
        // day() reads its text in this zone and the Python check uses the same one. With different
        // zones the two could disagree about the date.
        core::dates::setTimeZone("Asia/Shanghai");
    }
    // Ten in the morning in Shanghai is 02:00 UTC, so the date is the same in both. The parse
    // result is dereferenced directly, so text must be a real yyyy-MM-dd date.
    static core::Date day(const std::string& text) {
        return *core::dates::parse(text + " 10:00", "yyyy-MM-dd HH:mm");
    }
    // Year and month of the moment as python's datetime has them in Shanghai.
    static std::string pythonYearMonth(core::Date moment) {
        int status = -1;
        // Passes the moment as seconds since 1970 and gets the year and month back without
        // padding, such as "2014 3". This is a second reading of the date that does not depend on
        // the code under test.
        std::string out = support::runCommand(
            "python3 -c 'import datetime,sys,zoneinfo; d=datetime.datetime.fromtimestamp(float(sys.argv[1]), "
            "zoneinfo.ZoneInfo(\"Asia/Shanghai\")); print(d.year, d.month)' " +
                std::to_string(moment.timeIntervalSince1970()),
            &status);
        return out.substr(0, out.find('\n'));
    }
    // The panel's bottom edge is at 322 + 246 = 568. Create the manual clock before calling this,
    // since the panel takes its years and months from the current date.
    std::shared_ptr<ExpiryDateView> panelInWindow() {
        window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
        window->makeKeyAndVisible();
        auto panel = ExpiryDateView::create({0, 322, 320, 246});
        panel->setDelegate(recorder);
        window->addSubview(panel);
        ui::test::settle();
        return panel;
    }
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ExpiryRecorder> recorder = std::make_shared<ExpiryRecorder>();
};

// The first month on offer is two after the current one, whatever the day: March gives May, and 31
// October gives December. November and December run over the year's end, 11 + 2 = 13 and 12 + 2 =
// 14, so the list starts with January or February 2015. The years end at 2018.
TEST_F(ExpiryPickerTest, YearsAndMonthsFollowTheClock) {
    struct Case {
        const char* today;
        const char* pythonToday;
        int startYear;
        std::vector<std::string> firstYearMonths;
    };
    const std::vector<Case> cases = {
        {"2014-03-15", "2014 3", 2014, months(5)},
        {"2014-10-31", "2014 10", 2014, months(12)},
        {"2014-11-10", "2014 11", 2015, months(1)},
        {"2014-12-03", "2014 12", 2015, months(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today);
        // Lives for one pass of the loop, so each case sees its own date.
        support::ManualClock clock{day(c.today)};
        ASSERT_EQ(pythonYearMonth(clock.now()), c.pythonToday);
        EXPECT_EQ(ExpiryDateView::getStartYear(), c.startYear);
        EXPECT_EQ(texts(ExpiryDateView::getYear(c.startYear)), years(c.startYear, 2018));
        EXPECT_EQ(texts(ExpiryDateView::getMonth(c.startYear)), c.firstYearMonths);
        for (int later = c.startYear + 1; later <= 2018; ++later)
            EXPECT_EQ(texts(ExpiryDateView::getMonth(later)), months(1)) << later;
        // Years outside the offered range give empty lists: 2013 lies before every start year
        // here, and 2019 lies past the last year.
        EXPECT_TRUE(ExpiryDateView::getMonth(2013).empty());
        EXPECT_TRUE(ExpiryDateView::getYear(2019).empty());
        // The panel shows the same: the first year and its months.
        auto panel = ExpiryDateView::create({0, 0, 320, 246});
        EXPECT_EQ(texts(panel->picker().prevArray()), years(c.startYear, 2018));
        EXPECT_EQ(texts(panel->picker().nextArray()), c.firstYearMonths);
    }
    // In December the first year is already 2015, so the current year 2014 has no months left to
    // offer.
    support::ManualClock clock{day("2014-12-03")};
    EXPECT_TRUE(ExpiryDateView::getMonth(2014).empty());
}

TEST_F(ExpiryPickerTest, DoneAtOnceGivesTheFirstYearAndItsFirstMonth) {
    support::ManualClock clock{day("2014-03-15")};
    auto panel = panelInWindow();
    EXPECT_NE(ui::test::findVisibleViewWithText(*panel, "信用卡有效期"), nullptr);
    // Nothing was touched, so both columns stand on their first entry; in March 2014 that is 2014
    // and May.
    panel->doneButtonClicked();
    ASSERT_EQ(recorder->done.size(), 1u);
    EXPECT_EQ(recorder->done[0], (std::pair<std::string, std::string>{"2014", "5"}));
    panel->cancelButtonClicked();
    EXPECT_EQ(recorder->cancelled, 1);
}

TEST_F(ExpiryPickerTest, DragsSnapToTheNearestRowAndANewYearResetsTheMonths) {
    support::ManualClock clock{day("2014-03-15")};
    auto panel = panelInWindow();
    MyPickerView& picker = panel->picker();
    struct Case {
        const char* what;
        double endOffset;
        int index;
    };
    // Rows are 44 points high and the offset is rounded to the nearest row, with an exact half
    // going up. 30 / 44 is about 0.68 and gives 1; 65 / 44 is about 1.48 and gives 1; 66 / 44 is
    // 1.5 and gives 2. A negative offset ends at 0.
    for (const Case& c : {Case{"30 points into the first row: the next one", 30, 1},
                          Case{"21 points into the second row: back to it", 44 + 21, 1},
                          Case{"22 points into the second row: the third", 44 + 22, 2},
                          Case{"pulled above the top: the first", -15, 0}}) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ui::test::dragTo(picker.nextTableView(), {0, c.endOffset}));
        // Lets the snap finish; the offset read below must already rest on a whole row.
        ui::test::advance(1);
        EXPECT_EQ(picker.currentNextIndex(), c.index);
        EXPECT_EQ(picker.nextTableView().contentOffset().y, 44.0 * c.index);
        EXPECT_EQ(picker.currentNextValue().stringValue(), months(5).at(static_cast<std::size_t>(c.index)));
    }
    // The month sits in the band, in white.
    auto inBand = picker.nextTableView().cellForRowAtIndexPath({0, 2 + picker.currentNextIndex()});
    ASSERT_NE(inBand, nullptr);
    EXPECT_EQ(inBand->textLabel().textColor(), ui::Color::whiteColor());

    // A later year: all twelve months, the first one chosen.
    ASSERT_TRUE(ui::test::dragTo(picker.prevTableView(), {0, 44}, true));
    ASSERT_TRUE(ui::test::endDecelerating(picker.prevTableView()));
    ui::test::advance(1);
    EXPECT_EQ(picker.currentPrevValue().stringValue(), "2015");
    EXPECT_EQ(texts(picker.nextArray()), months(1));
    EXPECT_EQ(picker.currentNextIndex(), 0);
    panel->doneButtonClicked();
    ASSERT_EQ(recorder->done.size(), 1u);
    EXPECT_EQ(recorder->done[0], (std::pair<std::string, std::string>{"2015", "1"}));
}

TEST_F(ExpiryPickerTest, TapsChooseRealRowsAndTheBlankEndsDoNothing) {
    support::ManualClock clock{day("2014-03-15")};
    auto panel = panelInWindow();
    MyPickerView& picker = panel->picker();
    // Eight months, May to December, plus two blank rows at each end, which let the first and last
    // months reach the band.
    ASSERT_EQ(picker.nextTableView().numberOfRowsInSection(0), 8 + 4);
    // Row 3 less the two blank rows is index 1, the second month, 6月.
    ASSERT_TRUE(ui::test::tapRow(picker.nextTableView(), {0, 3}));
    ui::test::advance(1);
    EXPECT_EQ(picker.currentNextValue().stringValue(), "6月");
    // The real rows are 2 to 9, so these are the two blank rows at each end. The handler is called
    // directly, without a simulated tap, and the earlier choice of 6月 must stay.
    for (int blank : {0, 1, 10, 11}) {
        SCOPED_TRACE(blank);
        picker.didSelectRowAtIndexPath(picker.nextTableView(), {0, blank});
        ui::test::advance(1);
        EXPECT_EQ(picker.currentNextValue().stringValue(), "6月");
    }
    // A dictionary entry is shown by its key, not its value; a plain number gives an empty string.
    EXPECT_EQ(MyPickerView::getString(Value::dictionary({{"2014", Value(1)}})), "2014");
    EXPECT_EQ(MyPickerView::getString(Value(7)), "");
}

TEST_F(ExpiryPickerTest, AShorterListTakesItsFirstEntryWhenTheIndexIsPastItsEnd) {
    auto picker = MyPickerView::create({0, 0, 320, 196});
    picker->setNextArray(Value::array({Value("1月"), Value("2月"), Value("3月"), Value("4月")}));
    picker->setCurrentNextIndex(3);
    EXPECT_EQ(picker->currentNextValue().stringValue(), "4月");
    const Value shorter = Value::array({Value("11月"), Value("12月")});
    // The index is still 3 and the new list has two entries, so the picker falls back to the
    // first, 11月, and not to the last.
    picker->setNextArray(shorter);
    EXPECT_EQ(picker->currentNextValue().stringValue(), "11月");
    EXPECT_EQ(picker->nextTableView().numberOfRowsInSection(0), 2 + 4);
    // The same list again changes nothing.
    picker->setCurrentNextIndex(1);
    picker->setNextArray(shorter);
    EXPECT_EQ(picker->currentNextValue().stringValue(), "12月");
}

// ---- the form row ----

TEST_F(BankPickerTest, TheFormRowHasAllItsPartsAndItsReturnKeyClosesTheKeyboard) {
    auto cell = DateStyleViewCell::create("AssureIdentifier");
    EXPECT_EQ(cell->reuseIdentifier(), "AssureIdentifier");
    EXPECT_EQ(cell->titleLabel().frame(), (ui::Rect{10, 15, 160, 15}));
    EXPECT_EQ(cell->valueLabel().frame(), (ui::Rect{160, 15, 115, 15}));
    EXPECT_EQ(cell->valueTextField().frame(), (ui::Rect{90, 13, 210, 20}));
    // 17.5 plus half of 9 is 22, the middle of the 44-point row height used below.
    EXPECT_EQ(cell->arrowView().frame(), (ui::Rect{284, 17.5, 6, 9}));
    EXPECT_EQ(cell->messageView().numberOfLines(), 0);
    EXPECT_EQ(cell->valueTextField().clearButtonMode(), ui::TextFieldViewMode::WhileEditing);
    cell->setFrame({0, 100, 320, 44});
    // The row goes into the fixture's window before the tap, so that its text field can take the
    // keyboard.
    window->addSubview(cell);
    ASSERT_TRUE(ui::test::tapInto(cell->valueTextField()));
    EXPECT_EQ(ui::test::editingField(), &cell->valueTextField());
    ASSERT_TRUE(ui::test::pressReturn(cell->valueTextField()));
    EXPECT_EQ(ui::test::editingField(), nullptr);
}

// ---- the safety screen ----

TEST_F(BankPickerTest, TheSafetyScreenShowsItsFivePointsOnOneShortScreen) {
    ui::test::useShortScreen();
    open();
    // Needed before the factory can create the screen by its name.
    SafetyViewController::registerScreen();
    auto safety = ScreenFactory::shared().create("SafetyViewController");
    // Proves the type once, which makes the static casts further down valid.
    ASSERT_NE(std::dynamic_pointer_cast<SafetyViewController>(safety), nullptr);
    stack->pushViewController(safety);
    idle();
    auto& table = std::static_pointer_cast<SafetyViewController>(safety)->tableView();
    // The content is no taller than the table, so all the points can be read without scrolling.
    EXPECT_LE(table.contentSize().height, table.bounds().size.height);
    const auto rows = ui::test::rowTexts(table, 0);
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], SafetyViewController::kPoints[i]);
    const auto textViews = ui::test::findViews<ui::ReadOnlyTextView>(table);
    ASSERT_EQ(textViews.size(), 5u);
    EXPECT_FALSE(textViews[0]->isEditable());
    EXPECT_NE(ui::test::findVisibleViewWithText(*safety->view(), "信用卡安全说明"), nullptr);
    // Passes when the row refuses the tap, and also when the tap is taken but the safety screen
    // stays on top. It fails only if the tap leads to another screen.
    EXPECT_FALSE(ui::test::tapRow(table, {0, 0}) && stack->topViewController() != safety);
    std::static_pointer_cast<SafetyViewController>(safety)->navLeftItemClicked();
    idle();
    EXPECT_EQ(stack->topViewController(), root);
}

} // namespace
} // namespace lirvo::testing
