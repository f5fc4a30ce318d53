/*
 * Checks the guarantee decision of the hotel order form, the texts that go with it, the form's
 * phone number test, and the two pop-up lists for the room count and the arrival option. The rule
 * tests pass plain values to functions that need no panel and compare amounts and texts. The panel
 * tests set a panel's values, reload it, read its rows back through the table's data source calls,
 * then tap rows and press Done or Cancel. The fixture is the delegate of both panels, so their
 * answers land in one ordered list that is compared as a whole.
 */
#include "hotel/ArrivalTimeView.h"
#include "hotel/BookingGuarantee.h"
#include "hotel/OrderFormViewController.h"
#include "hotel/OrderPopViewCell.h"
#include "hotel/RoomNumberView.h"
#include "uitest/Environment.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lirvo::testing {
namespace {

using core::Value;

// The guarantee rule and its texts over every input it reads.
TEST(BookingGuaranteeTest, TheDecisionAndItsAmounts) {
    struct Case {
        const char* what;
        // The room count from which a guarantee is asked: with 2, one room needs none and two
        // rooms do. Zero or empty text switches this room rule off.
        std::string romms;
        int rooms;
        // "1" asks for a guarantee even when the room rule is off.
        std::string garantee;
        std::string moneyRule;
        std::string totalPrice;
        std::string fristDayPrice;
        std::string priceCode;
        // Decision and amount are worked out separately: the first case needs no guarantee and
        // still has an amount of 200.
        bool required;
        std::optional<std::int64_t> amount; // nullopt: the last amount stays
        std::string roomRow;                // "" when the room rule does not hold
    };
    // The amount is the room count times a price. Money rule 1 takes fristDayPrice, 2 x 200 = 400,
    // and money rule 2 takes totalPrice, 2 x 600 = 1200. With an empty money rule fristDayPrice is
    // used if the room rule holds, 3 x 200 = 600; otherwise there is no amount. Prices are cut to
    // whole units before the multiplication, so 599.90 for 2 rooms gives 1198, not 1199.
    const std::vector<Case> cases = {
        {"romms 2, one room", "2", 1, "0", "1", "600", "200", "RMB", false, 200, ""},
        {"romms 2, two rooms", "2", 2, "0", "1", "600", "200", "RMB", true, 400, "2间担保¥400"},
        {"romms 2, two rooms, whole stay", "2", 2, "0", "2", "600", "200", "RMB", true, 1200, "2间担保¥1200"},
        {"romms 2, other money rule", "2", 3, "0", "", "600", "200", "RMB", true, 600, "3间担保¥600"},
        {"an option that asks, first night", "0", 2, "1", "1", "600", "200", "RMB", true, 400, ""},
        {"an option that asks, whole stay", "0", 2, "1", "2", "600", "200", "RMB", true, 1200, ""},
        {"another currency", "2", 2, "0", "1", "600", "200", "HKD", true, 400, "2间担保HKD400"},
        {"romms 0 never", "0", 6, "0", "", "600", "200", "RMB", false, std::nullopt, ""},
        {"romms empty never", "", 6, "0", "", "600", "200", "RMB", false, std::nullopt, ""},
        {"decimals are truncated", "1", 2, "0", "2", "599.90", "199.5", "RMB", true, 1198, "2间担保¥1198"},
        {"no first night", "1", 1, "0", "1", "600", "", "RMB", true, 0, "1间担保¥0"},
        {"a price past the integer range is held to it", "1", 6, "0", "2", "99999999999999999999", "1", "RMB",
         true, INT64_MAX, "6间担保¥9223372036854775807"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int64_t romms = BookingGuarantee::amountOf(c.romms);
        EXPECT_EQ(BookingGuarantee::isRequired(c.garantee, romms, c.rooms), c.required);
        const auto amount =
            BookingGuarantee::decidedAmount(c.moneyRule, romms, c.rooms, c.totalPrice, c.fristDayPrice);
        EXPECT_EQ(amount, c.amount);
        // A case with a roomRow must also expect an amount, because the text is built from the
        // dereferenced optional.
        if (!c.roomRow.empty()) {
            ASSERT_TRUE(BookingGuarantee::roomRuleHolds(romms, c.rooms));
            EXPECT_EQ(BookingGuarantee::roomRowText(c.rooms, *amount, c.priceCode), c.roomRow);
        }
    }
    // For RMB the last argument chooses between the full-width and the ordinary currency sign; HKD
    // is written as its code either way.
    EXPECT_EQ(BookingGuarantee::arrivalRowText("20:00前", 400, "RMB", true), "20:00前担保￥400");
    EXPECT_EQ(BookingGuarantee::arrivalRowText("20:00前", 400, "RMB", false), "20:00前担保¥400");
    EXPECT_EQ(BookingGuarantee::arrivalRowText("20:00前", 400, "HKD", true), "20:00前担保HKD400");
    EXPECT_EQ(BookingGuarantee::mark("RMB"), "¥");
    EXPECT_EQ(BookingGuarantee::mark("HKD"), "HKD");
    // Cash back of 15 a room and night, 2 rooms, 3 nights.
    EXPECT_EQ(BookingGuarantee::cashBackText(2 * 15 * 3), "返 ¥90");
}

TEST(BookingGuaranteeTest, ThePhoneRule) {
    struct Case {
        const char* text;
        bool passes;
    };
    // Invented numbers that belong to nobody: a mobile is 11 characters starting 13, 15 or 18, the
    // other nine not examined (dashes pass for digits, so no whole number is written); a fixed line
    // starts with 0 and has 11 or 12 characters (the all-zero area code is no city's).
    const std::vector<Case> cases = {
        {"138-0000-00", true},  {"150-0000-00", true}, {"188-0000-00", true},   {"128-0000-00", false},
        {"138-0000-0", false},  {"00020138000", true}, {"000020138000", true},  {"0002013800", false},
        {"238-0000-00", false}, {"", false},           {"138-0000-000", false}, {"10012345601", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrderFormViewController::isPhoneNumber(c.text), c.passes) << c.text;
}

// Answers are kept as short texts in call order, so one comparison shows both what a panel sent
// and that it sent nothing extra.
class PanelTest : public ::testing::Test, public RoomNumberViewDelegate, public ArrivalTimeViewDelegate {
protected:
    void SetUp() override {
        ui::test::resetKit();
        ui::test::useSystemVersion("7.0");
    }
    void TearDown() override { ui::test::resetKit(); }

    void selRoomNumber(int count) override { reported.push_back("rooms " + std::to_string(count)); }
    void cancelRoomNumberView(RoomNumberView&) override { reported.push_back("cancel rooms"); }
    void timeViewBack(int index) override { reported.push_back("option " + std::to_string(index)); }
    void cancelArrivalTimeView(ArrivalTimeView&) override { reported.push_back("cancel arrival"); }

    // The panels hold their delegate weakly: this one lives as long as the test.
    std::shared_ptr<PanelTest> me() { return m_me; }
    // The test framework owns the fixture, so the deleter does nothing; a default one would delete
    // the object a second time.
    std::shared_ptr<PanelTest> m_me{this, [](PanelTest*) {}};

    // The row texts the list gives, top to bottom.
    static std::vector<std::string> rows(OrderPopPanel& panel) {
        // Cells are requested directly from the panel, so a row need not be scrolled into view to
        // be read.
        std::vector<std::string> texts;
        ui::TableView& table = panel.tableView();
        for (int row = 0; row < panel.numberOfRowsInSection(table, 0); ++row) {
            auto cell = panel.cellForRowAtIndexPath(table, ui::IndexPath::indexPathForRow(row, 0));
            if (auto pop = std::dynamic_pointer_cast<OrderPopViewCell>(cell)) {
                texts.push_back(pop->depositLabel().text());
            } else {
                // A plain cell adds one entry for each label directly in its content view. A
                // second label there would shift the later entries away from their row numbers,
                // which the at() checks rely on.
                for (const auto& view : cell->contentView().subviews())
                    if (auto label = std::dynamic_pointer_cast<ui::Label>(view))
                        texts.push_back(label->text());
            }
        }
        return texts;
    }

    std::vector<std::string> reported;
};

TEST_F(PanelTest, TheRoomCountListShowsTheAmountFromTheGuaranteeCountOn) {
    auto panel = RoomNumberView::create({0, 0, 320, 246});
    panel->setDelegate(std::weak_ptr<RoomNumberViewDelegate>(me()));
    // The guarantee starts at 3 rooms, so the first two rows show the bare count and the third
    // reads 3 x 200 = 600.
    panel->setRomms(3);
    panel->setPrice(200);
    panel->setPriceCode("RMB");
    panel->setRooms(2);
    panel->reloadView();
    EXPECT_EQ(rows(*panel),
              (std::vector<std::string>{"1间", "2间", "3间需要担保:¥600", "4间需要担保:¥800",
                                        "5间需要担保:¥1000", "6间需要担保:¥1200", "超过6间请电话预订"}));
    EXPECT_EQ(panel->tableView().frame().size.height, 246 - 70);

    // Done without a tap answers the count passed in; the telephone line is no choice.
    panel->doneClicked();
    panel->didSelectRowAtIndexPath(panel->tableView(), ui::IndexPath::indexPathForRow(6, 0));
    panel->doneClicked();
    // Rows count from 0, so row 4 is the choice of 5 rooms.
    panel->didSelectRowAtIndexPath(panel->tableView(), ui::IndexPath::indexPathForRow(4, 0));
    panel->doneClicked();
    panel->cancelClicked();
    EXPECT_EQ(reported, (std::vector<std::string>{"rooms 2", "rooms 2", "rooms 5", "cancel rooms"}));

    // With romms 0 the room rule is off, so even the row for 6 rooms shows no amount.
    panel->setRomms(0);
    panel->setPriceCode("HKD");
    panel->reloadView();
    EXPECT_EQ(rows(*panel).at(5), "6间");
    // No reload follows: a row's text is worked out from the current values when its cell is
    // requested.
    panel->setRomms(1);
    EXPECT_EQ(rows(*panel).at(0), "1间需要担保:HKD200");
}

TEST_F(PanelTest, TheArrivalListShowsEachOptionsGuaranteeAndAnEmptyListKeepsTheIndex) {
    auto panel = ArrivalTimeView::create({0, 0, 320, 202});
    panel->setDelegate(std::weak_ptr<ArrivalTimeViewDelegate>(me()));
    // A row starts with the option's key, not its value. Garantee 0 shows the key alone,
    // money_rule 1 adds 2 x 200 = 400 and money_rule 2 adds 2 x 600 = 1200. The last option asks
    // for a guarantee under money_rule 3, which has no amount here: its text is empty but the row
    // stays.
    panel->setGaranteeArray(Value::array({
        Value::dictionary({{"garantee", "0"}, {"key", "18:00前"}, {"value", "18:00"}, {"money_rule", "1"}}),
        Value::dictionary({{"garantee", "1"}, {"key", "20:00前"}, {"value", "20:00"}, {"money_rule", "1"}}),
        Value::dictionary({{"garantee", "1"}, {"key", "23:59前"}, {"value", "23:59"}, {"money_rule", "2"}}),
        Value::dictionary({{"garantee", "1"}, {"key", "次日前"}, {"value", "06:00"}, {"money_rule", "3"}}),
    }));
    panel->setRooms(2);
    panel->setTotlePrice("600");
    panel->setFristDayPrice("200");
    panel->setPriceCode("RMB");
    // Done answers this index until a row is tapped, hence option 1 first and option 2 after the
    // tap on row 2.
    panel->setIndexGarantee(1);
    panel->reloadView();
    EXPECT_EQ(rows(*panel),
              (std::vector<std::string>{"18:00前", "20:00前需担保¥400", "23:59前需担保¥1200", ""}));
    EXPECT_EQ(panel->tableView().frame().size.height, 202 - 50);
    panel->setPriceCode("HKD");
    EXPECT_EQ(rows(*panel).at(2), "23:59前需担保HKD1200");

    panel->doneClicked();
    panel->didSelectRowAtIndexPath(panel->tableView(), ui::IndexPath::indexPathForRow(2, 0));
    panel->doneClicked();
    // With no options there is no row 0 to choose, yet the tap on it must do no harm and Done
    // still answers the index set here.
    panel->setGaranteeArray(Value::array());
    panel->setIndexGarantee(0);
    panel->reloadView();
    EXPECT_TRUE(rows(*panel).empty());
    panel->didSelectRowAtIndexPath(panel->tableView(), ui::IndexPath::indexPathForRow(0, 0));
    panel->doneClicked();
    panel->cancelClicked();
    EXPECT_EQ(reported, (std::vector<std::string>{"option 1", "option 2", "option 0", "cancel arrival"}));
}

} // namespace
} // namespace lirvo::testing
