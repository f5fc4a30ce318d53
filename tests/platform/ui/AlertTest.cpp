/*
 * Checks button order, delegate calls and stacking of alerts and action sheets. Showing one
 * returns at once and puts it on a list of open alerts; the test helpers read that list and press
 * a button on the topmost entry. The delegate writes every call into one log, which the tests
 * compare as a whole to fix the order of the calls.
 */
#include "platform/ui/KitTest.h"

#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "uitest/Alerts.h"

using namespace ui;

namespace {

using AlertTest = KitTest;

// Alerts and sheets share this log, so the entries also show which of the two was pressed.
class Delegate : public AlertViewDelegate, public ActionSheetDelegate {
public:
    void alertViewClickedButtonAtIndex(AlertView& alert, int index) override {
        log.push_back("clicked " + std::to_string(index) + " tag " + std::to_string(alert.tag()));
    }
    void alertViewWillDismissWithButtonIndex(AlertView&, int index) override {
        log.push_back("willDismiss " + std::to_string(index));
    }
    void alertViewDidDismissWithButtonIndex(AlertView& alert, int index) override {
        // The expected logs have no " visible", so an alert must already count as hidden when this
        // call is made.
        log.push_back("didDismiss " + std::to_string(index) + (alert.isVisible() ? " visible" : ""));
    }
    void actionSheetDidDismissWithButtonIndex(ActionSheet& sheet, int index) override {
        // The title is looked up inside the callback, so the sheet must still have its buttons
        // after it is dismissed.
        log.push_back("sheet " + sheet.buttonTitleAtIndex(index));
    }
    std::vector<std::string> log;
};

struct IndexCase {
    std::optional<std::string> cancel;
    std::vector<std::string> others;
    std::vector<std::string> buttons;
    int cancelIndex;
    int firstOtherIndex;
};

TEST_F(AlertTest, ButtonIndicesWithAndWithoutACancelButton) {
    // A cancel button takes index 0 and the others start at 1. Without one, cancel is -1 and the
    // others start at 0; with nothing but cancel, the first other index is -1. The last row shows
    // that a button called "取消" among the others is an ordinary one: the parameter decides, not
    // the title.
    const IndexCase cases[] = {
        {"稍后", {"现在更新"}, {"稍后", "现在更新"}, 0, 1},
        {std::nullopt, {"现在更新"}, {"现在更新"}, -1, 0},
        {"取消", {"查看"}, {"取消", "查看"}, 0, 1},
        {"确定", {}, {"确定"}, 0, -1},
        {std::nullopt, {"取消", "重新加载"}, {"取消", "重新加载"}, -1, 0},
    };
    for (const auto& c : cases) {
        auto alert = AlertView::create("", "m", {}, c.cancel, c.others);
        EXPECT_EQ(alert->buttonTitles(), c.buttons);
        EXPECT_EQ(alert->cancelButtonIndex(), c.cancelIndex);
        EXPECT_EQ(alert->firstOtherButtonIndex(), c.firstOtherIndex);
        EXPECT_EQ(alert->numberOfButtons(), static_cast<int>(c.buttons.size()));
    }
    auto alert = AlertView::create("t", "m", {}, "取消");
    // The cancel button already holds index 0, so the added one gets 1.
    EXPECT_EQ(alert->addButtonWithTitle("再试"), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "再试");
    // An index past the end gives an empty title and no failure.
    EXPECT_EQ(alert->buttonTitleAtIndex(5), "");
}

TEST_F(AlertTest, SheetsPutTheDestructiveButtonFirstAndCancelLast) {
    auto sheet = ActionSheet::create("电话预订", {}, "取消", "4008-123-123", {"其他"});
    // Destructive, others, cancel: the indices are 0, 1 and 2. An alert, in contrast, puts its
    // cancel button first.
    EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"4008-123-123", "其他", "取消"}));
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
    auto plain = ActionSheet::create("", {}, "取消", std::nullopt);
    // With no destructive button its index is -1 and cancel moves up to 0.
    EXPECT_EQ(plain->destructiveButtonIndex(), -1);
    EXPECT_EQ(plain->cancelButtonIndex(), 0);
}

TEST_F(AlertTest, PressingTellsTheDelegateThenDismissesWithoutBlocking) {
    auto delegate = std::make_shared<Delegate>();
    {
        auto alert = AlertView::create("发现新版本2.1", "修复了问题", delegate, "稍后", {"现在更新"});
        alert->setTag(2223);
        alert->show();
        EXPECT_TRUE(alert->isVisible());
    } // the screen lets go; the open alert stays alive, as on the phone

    auto open = test::alerts();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].kind, "alert");
    EXPECT_EQ(open[0].title, "发现新版本2.1");
    EXPECT_EQ(open[0].message, "修复了问题");
    EXPECT_EQ(open[0].tag, 2223);
    EXPECT_EQ(open[0].cancelButtonIndex, 0);

    // No button has this title, so the press is refused and the alert stays open for the next one.
    EXPECT_FALSE(test::pressAlertButton("以后再说"));
    EXPECT_TRUE(test::pressAlertButton("现在更新"));
    // The click is reported before the alert starts to go, so the delegate can still read its tag.
    EXPECT_EQ(delegate->log,
              (std::vector<std::string>{"clicked 1 tag 2223", "willDismiss 1", "didDismiss 1"}));
    EXPECT_TRUE(test::alerts().empty());
    EXPECT_FALSE(test::pressAlertButtonAtIndex(0)) << "nothing is open any more";
}

TEST_F(AlertTest, OpenAlertsAreListedInOrderAndTheTopOneIsPressed) {
    auto delegate = std::make_shared<Delegate>();
    auto first = AlertView::create("提示", "网络连接超时", delegate, "确定");
    auto sheet = ActionSheet::create("电话预订", delegate, "取消", "4008-123-123");
    first->show();
    sheet->showInView(*window);
    EXPECT_EQ(sheet->shownInView(), window);
    auto open = test::alerts();
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0].title, "提示");
    EXPECT_EQ(open[1].kind, "sheet");
    EXPECT_EQ(open[1].destructiveButtonIndex, 0);

    // Index 0 belongs to the sheet, which was shown last; the alert's own button 0 is not touched.
    EXPECT_TRUE(test::pressAlertButtonAtIndex(0));
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"sheet 4008-123-123"}));
    EXPECT_EQ(test::topAlert(), first);
    first->show(); // showing again adds nothing
    EXPECT_EQ(test::alerts().size(), 1u);
    EXPECT_TRUE(test::pressAlertButton("确定"));
}

TEST_F(AlertTest, AGoneDelegateIsNotCalledAndDismissingByCodeTellsTheDelegate) {
    auto delegate = std::make_shared<Delegate>();
    auto alert = AlertView::create("", "查看订单", delegate, "关闭", {"查看"});
    alert->show();
    // Nobody pressed a button, so the delegate hears of the dismissal but gets no "clicked" entry.
    alert->dismissWithClickedButtonIndex(0, true);
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"willDismiss 0", "didDismiss 0"}));
    EXPECT_FALSE(alert->pressButtonAtIndex(0)) << "a dismissed alert has no buttons to press";

    auto orphan = AlertView::create("", "m", delegate, "确定");
    orphan->show();
    // The alert is already on screen when the test lets go of the delegate, so the press has to
    // check whether it still exists.
    delegate.reset();
    EXPECT_TRUE(test::pressAlertButton("确定")); // nobody to tell, and no crash
    EXPECT_TRUE(test::alerts().empty());
}

} // namespace
