/*
 * Checks the verdicts reached when a change was sent, its outcome stayed unknown and the data was
 * read again. Both tests are tables of plain values without app or server: they build the state
 * before the change and the state read afterwards, pass both to the judging functions, and compare
 * the verdict and the text it picks from an outcome table. For guests, the result also depends on
 * whether the earlier list was complete; for orders, it depends on the status and on the name that
 * comes with it.
 */
#include "shell/CancelReadAgain.h"
#include "shell/GuestReadAgain.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lirvo::testing {
namespace {

using core::Value;
using Found = GuestReadAgain::Found;

// A guest change's table as the guest screens write theirs: the done row says nothing of its own
// after a read (it reads again), the others name what the read found.
static constexpr ChangeOutcomeTable kGuestTable{{
    .path = "/v20/userModifyCommonGuest.php",
    .done = {.text = "修改成功", .replyFirst = true, .then = OutcomeStep::kCloses},
    .refused = {.text = "修改失败", .replyFirst = true, .then = OutcomeStep::kStays},
    .notSent = {.then = OutcomeStep::kStays},
    .unknown = {.text = "可能已修改", .then = OutcomeStep::kReadsAgain},
    .notThere = "未能保存",
    .alreadyThere = "已是此姓名",
}};

// The alreadyThere text is left at its default, since none of the verdicts on a cancel below tells
// it. The text for unknown serves whenever the read does not settle the matter.
static constexpr ChangeOutcomeTable kCancelTable{{
    .path = "/v20/CancelOrder.php",
    .done = {.text = "订单已取消", .replyFirst = true, .then = OutcomeStep::kShowsChange},
    .refused = {.text = "取消订单失败", .replyFirst = true, .then = OutcomeStep::kStays},
    .notSent = {.then = OutcomeStep::kStays},
    .unknown = {.text = "订单可能已取消", .then = OutcomeStep::kReadsAgain},
    .notThere = "订单未能取消",
}};

// The phone is the same unless given, so that two guests in these lists differ only by id and
// name.
Value guest(const char* id, const char* name, const char* phone = "13800000001") {
    return Value::dictionary({{"id", Value(id)}, {"name", Value(name)}, {"phone", Value(phone)}});
}

Value guestWithoutId(const char* name) {
    return Value::dictionary({{"name", Value(name)}, {"phone", Value("13800000009")}});
}

// What the guests read again show of an add, a change and a delete, against the list the change was
// sent over: read whole, not read whole, or read whole but holding a guest without an id (which no
// whole list holds). Only a whole list shows that a change found is this press's doing.
TEST(ReadAgainJudgements, GuestChangesAgainstTheListTheyWereSentOver) {
    enum class Change { kAdd, kRename, kDelete };
    // The third kind is passed on as whole and must be found out by its content, see the call of
    // before() below.
    enum class Listed { kWhole, kNotWhole, kWholeButAGuestWithoutAnId };
    struct Case {
        const char* what;
        Change change;
        Listed listed;
        Value read;
        Found found;
        const char* told; // the text the table gives for it
    };
    // This list plays two parts: it is what was on show before each change, and it is also what is
    // read when the change was not carried out.
    const Value shown = Value::array({guest("1", "张三"), guest("2", "李四")});
    const Value withAdded = Value::array({guest("1", "张三"), guest("2", "李四"), guest("3", "赵六")});
    const Value withRenamed = Value::array({guest("1", "张伟"), guest("2", "李四")});
    const Value withoutFirst = Value::array({guest("2", "李四")});
    // A change that is found gives kMade over a whole list and kThere over the other two kinds. A
    // change that is not found gives kNotThere whatever the list was. Renaming guest 1 when only
    // guest 2 is left counts as not found, since there is no guest to carry the new name.
    const std::vector<Case> cases = {
        {"an add found, over a whole list", Change::kAdd, Listed::kWhole, withAdded, Found::kMade,
         "修改成功"},
        {"an add found, over a list not whole", Change::kAdd, Listed::kNotWhole, withAdded, Found::kThere,
         "已是此姓名"},
        {"an add found, over a list with a guest without an id", Change::kAdd,
         Listed::kWholeButAGuestWithoutAnId, withAdded, Found::kThere, "已是此姓名"},
        {"an add not found", Change::kAdd, Listed::kWhole, shown, Found::kNotThere, "未能保存"},
        {"an add not found, over a list not whole", Change::kAdd, Listed::kNotWhole, shown, Found::kNotThere,
         "未能保存"},
        {"a rename found, over a whole list", Change::kRename, Listed::kWhole, withRenamed, Found::kMade,
         "修改成功"},
        {"a rename found, over a list not whole", Change::kRename, Listed::kNotWhole, withRenamed,
         Found::kThere, "已是此姓名"},
        {"a rename found, over a list with a guest without an id", Change::kRename,
         Listed::kWholeButAGuestWithoutAnId, withRenamed, Found::kThere, "已是此姓名"},
        {"a rename not found", Change::kRename, Listed::kWhole, shown, Found::kNotThere, "未能保存"},
        {"a rename of a guest gone", Change::kRename, Listed::kWhole, withoutFirst, Found::kNotThere,
         "未能保存"},
        {"a delete found, over a whole list", Change::kDelete, Listed::kWhole, withoutFirst, Found::kMade,
         "修改成功"},
        {"a delete found, over a list not whole", Change::kDelete, Listed::kNotWhole, withoutFirst,
         Found::kThere, "已是此姓名"},
        {"a delete found, over a list with a guest without an id", Change::kDelete,
         Listed::kWholeButAGuestWithoutAnId, withoutFirst, Found::kThere, "已是此姓名"},
        {"a delete not found", Change::kDelete, Listed::kWhole, shown, Found::kNotThere, "未能保存"},
        {"a delete not found, over a list not whole", Change::kDelete, Listed::kNotWhole, shown,
         Found::kNotThere, "未能保存"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy, because the append below would otherwise also change the list that other cases
        // read.
        Value list = shown.mutableCopy();
        if (c.listed == Listed::kWholeButAGuestWithoutAnId)
            list.append(guestWithoutId("王五"));
        // True is passed for the list holding a guest without an id as well, so before() has to
        // lower whole by itself; the next check makes sure that it does.
        const GuestReadAgain::Before before = GuestReadAgain::before(list, c.listed != Listed::kNotWhole);
        EXPECT_EQ(before.whole, c.listed == Listed::kWhole);
        Found found = Found::kNotThere;
        switch (c.change) {
        case Change::kAdd:
            // The new guest has no id yet at the time of sending, so the add is looked for by its
            // name.
            found = GuestReadAgain::added(before, c.read, "赵六", std::nullopt);
            break;
        case Change::kRename:
            // Guest 1 is looked up by id, with the old values first and the new ones after them:
            // 张三 before, 张伟 if the change went through.
            found =
                GuestReadAgain::changed(before, c.read, "1", {"张三", std::nullopt}, {"张伟", std::nullopt});
            break;
        case Change::kDelete:
            // Only the id is needed: the delete is found when guest 1 is missing from the list
            // read.
            found = GuestReadAgain::deleted(before, c.read, "1");
            break;
        }
        EXPECT_EQ(found, c.found);
        // kMade takes the text of the done row, kThere takes alreadyThere and kNotThere takes
        // notThere.
        EXPECT_EQ(GuestReadAgain::textFor(kGuestTable, found), c.told);
    }
}

// What the order read again after a cancel whose outcome was unknown shows, against the order on show
// when the cancel went out (order 13030100013, status 2, 已确认): a state is told by the name the read
// gives it, never as a cancel made; a state without the cancel button loses the button, and only a
// named one goes into the phone's record.
TEST(ReadAgainJudgements, TheCancelByWhatTheOrderReadAgainShows) {
    using Kind = CancelReadAgain::Found;
    // The change is applied to a copy of the order on show, so a case states only what differs in
    // the read. The remaining fields are the expected verdict, with kept empty when no state goes
    // into the record.
    struct Case {
        const char* what;
        std::function<void(Value&)> change; // null: the read failed
        Kind found;
        const char* told;
        bool showsRead;
        bool buttonGoes;
        const char* kept;
    };
    // The pointers are captured by value; they point to string literals, so they stay valid for as
    // long as the stored functions do.
    const auto both = [](const char* status, const char* state) {
        return [status, state](Value& record) {
            record.set("status", Value(status));
            record.set("orderstatus", Value(state));
        };
    };
    // Statuses 1, 2 and 3 keep the cancel button, 4 and 6 lose it. Status 6 with 已入住 is told and
    // kept by that name, while 6 without a name only removes the button. A number counts like its
    // text, so 2 equals "2" and is unchanged, but "4.5" is no status at all. A read with a missing
    // or different order id, or without a usable status, is not shown.
    const std::vector<Case> cases = {
        {"status 4 with 已取消", both("4", "已取消"), Kind::kLeftNamed, "订单当前状态：已取消", true, true,
         "已取消"},
        {"status 6 with 已入住", both("6", "已入住"), Kind::kLeftNamed, "订单当前状态：已入住", true, true,
         "已入住"},
        {"status 6 as a number with 已入住",
         [](Value& record) {
             record.set("status", Value(6));
             record.set("orderstatus", Value("已入住"));
         },
         Kind::kLeftNamed, "订单当前状态：已入住", true, true, "已入住"},
        {"status 6 without an orderstatus",
         [](Value& record) {
             record.set("status", Value("6"));
             record.remove("orderstatus");
         },
         Kind::kLeftUnnamed, "订单可能已取消", true, true, ""},
        {"status 6 with an empty orderstatus", both("6", ""), Kind::kLeftUnnamed, "订单可能已取消", true,
         true, ""},
        {"status 3 (keeps the button)", both("3", "已取消"), Kind::kStillCancellable, "订单可能已取消", true,
         false, ""},
        {"status 1, another cancellable status", both("1", "待确认"), Kind::kStillCancellable,
         "订单可能已取消", true, false, ""},
        {"only the state text changed", both("2", "已取消"), Kind::kStillCancellable, "订单可能已取消", true,
         false, ""},
        {"unchanged", [](Value&) {}, Kind::kUnchanged, "订单未能取消", true, false, ""},
        {"unchanged, the status a number", [](Value& record) { record.set("status", Value(2)); },
         Kind::kUnchanged, "订单未能取消", true, false, ""},
        {"no orderid", [](Value& record) { record.remove("orderid"); }, Kind::kNothing, "订单可能已取消",
         false, false, ""},
        {"another order's id", [](Value& record) { record.set("orderid", Value("13030100012")); },
         Kind::kNothing, "订单可能已取消", false, false, ""},
        {"no status", [](Value& record) { record.remove("status"); }, Kind::kNothing, "订单可能已取消", false,
         false, ""},
        {"a status that is no whole number", both("4.5", "已取消"), Kind::kNothing, "订单可能已取消", false,
         false, ""},
        {"the read failing", nullptr, Kind::kNothing, "订单可能已取消", false, false, ""},
    };
    const Value before = Value::dictionary(
        {{"orderid", Value("13030100013")}, {"status", Value("2")}, {"orderstatus", Value("已确认")}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stays null when the case has no function, which stands for a failed read.
        Value read;
        if (c.change) {
            // Copied so that the change of one case does not reach the order all the others start
            // from.
            read = before.mutableCopy();
            c.change(read);
        }
        const CancelReadAgain::Verdict verdict = CancelReadAgain::judge(kCancelTable, before, read);
        EXPECT_EQ(verdict.found, c.found);
        EXPECT_EQ(verdict.text, c.told);
        // Holds for every case, even when the order reads 已取消: the read shows a state, not that
        // this cancel brought it about.
        EXPECT_NE(verdict.text, kCancelTable.done.text);
        EXPECT_EQ(verdict.showsRead, c.showsRead);
        EXPECT_EQ(verdict.buttonGoes, c.buttonGoes);
        EXPECT_EQ(verdict.stateKept, c.kept);
    }
}

} // namespace
} // namespace lirvo::testing
