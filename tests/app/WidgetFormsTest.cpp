/*
 * Checks how kit::visibleTexts turns the widgets on screen into a list of strings, and how
 * kit::tapText finds a widget by the string it reads as. The fixture puts the widgets into one
 * window; the tests change their state, compare the whole list again and tap by what it says. For
 * the done key they first tap into the number field, which brings up the keyboard, and then count
 * the handler's calls in `dones`.
 */
#include "launcher/WidgetForms.h"
#include "launcher/KitDriver.h"

#include "core/NotificationCenter.h"
#include "search/PricePanelView.h"
#include "shell/AddBadge.h"
#include "shell/CustomUITextField.h"
#include "shell/ToggleSwitch.h"
#include "support/WidgetTest.h"
#include "ui/Button.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/Window.h"
#include "uitest/Environment.h"
#include "uitest/TextInput.h"

#include <gtest/gtest.h>

namespace lirvo::launcher {
namespace {

// A settings-like screen: a row caption with its switch, a badged button,
// the radius panel and a number field whose form asks for the done key.
class WidgetFormsTest : public support::WidgetTest {
protected:
    void SetUp() override {
        support::WidgetTest::SetUp();
        auto caption = std::make_shared<ui::Label>(ui::Rect{15, 20, 200, 31});
        caption->setText("推送通知");
        window->addSubview(caption);
        toggle = ToggleSwitch::create({254, 20, 51, 31});
        window->addSubview(toggle);

        messages->setTitle(std::string("消息"), ui::controlState::kNormal);
        window->addSubview(messages);
        addbadge::setBadgeNum(*messages, 12);

        panel = PricePanelView::create({0, 130, 320, 72});
        window->addSubview(panel);

        field->setKeyboardType(ui::KeyboardType::NumberPad);
        window->addSubview(field);
        // The done key is set up when the keyboard announces itself, so a test has to tap into the
        // field before the key can be read or tapped.
        willShow = core::NotificationCenter::defaultCenter().addObserver(
            ui::Keyboard::kWillShowNotification, nullptr, [this](const core::Notification&) {
                field->updateKeyboardButtonFor(std::string("DONE"), form, "doneClicked:",
                                               [this](ui::Control&, const ui::Event*) { ++dones; });
            });
        ui::test::settle();
    }

    std::shared_ptr<ToggleSwitch> toggle;
    std::shared_ptr<ui::Button> messages = std::make_shared<ui::Button>(ui::Rect{0, 70, 160, 49});
    std::shared_ptr<PricePanelView> panel;
    std::shared_ptr<CustomUITextField> field =
        std::make_shared<CustomUITextField>(ui::Rect{10, 220, 300, 40});
    // Handed over as the form the key belongs to; its number is never read here.
    std::shared_ptr<int> form = std::make_shared<int>(0);
    std::shared_ptr<core::NotificationObserver> willShow;
    int dones{0};
};

TEST_F(WidgetFormsTest, WidgetsReadAsTheirFormsInReadingOrder) {
    // Rows go from top to bottom and a row from left to right: caption and switch share y 20, the
    // button with its badge starts at 70, the panel at 130. The empty number field adds nothing.
    EXPECT_EQ(kit::visibleTexts(), (std::vector<std::string>{"推送通知", "[off]", "消息", "12", "500米内"}))
        << "the slider reads as its chosen label only";

    ASSERT_TRUE(kit::tapText("[off]"));
    EXPECT_TRUE(toggle->isOn());
    panel->setValue("3000");
    addbadge::setBadgeNum(*messages, 12345);
    // The panel's 3000 metres read as 3 kilometres, and a badge of 12345 reads as 9999.
    EXPECT_EQ(kit::visibleTexts(), (std::vector<std::string>{"推送通知", "[on]", "消息", "9999", "3公里内"}));

    // What is hidden or covered does not read.
    toggle->setHidden(true);
    addbadge::setBadgeNum(*messages, 0);
    // The cover spans y 120 to 210 and so hides the panel (130 to 202), while the button ends at
    // 119 and still reads. A badge of 0 does not read at all.
    auto cover = ui::View::create({0, 120, 320, 90});
    cover->setBackgroundColor(ui::Color::whiteColor());
    window->addSubview(cover);
    EXPECT_EQ(kit::visibleTexts(), (std::vector<std::string>{"推送通知", "消息"}));
    EXPECT_FALSE(kit::tapText("[on]"));
}

TEST_F(WidgetFormsTest, TheDoneKeyReadsAndTapsAsItsTitle) {
    ASSERT_TRUE(ui::test::tapInto(*field));
    auto texts = kit::visibleTexts();
    // The key comes last in the list, and though it was asked for as DONE it reads as 完成.
    EXPECT_EQ(texts.back(), "完成");
    ASSERT_TRUE(kit::tapText("完成"));
    EXPECT_EQ(dones, 1);
}

TEST_F(WidgetFormsTest, BeforeSystemSevenThePictureKeyStillReadsAndTapsAsDone) {
    // Set before the tap, because the key is made ready as the keyboard comes up.
    ui::test::useSystemVersion("6.1");
    ASSERT_TRUE(ui::test::tapInto(*field));
    ASSERT_NE(CustomUITextField::doneKey(), nullptr);
    // The key has no title of its own, so the text read below cannot come from there.
    EXPECT_EQ(CustomUITextField::doneKey()->currentTitle(), "");
    EXPECT_EQ(kit::visibleTexts().back(), "完成");
    ASSERT_TRUE(kit::tapText("完成"));
    EXPECT_EQ(dones, 1);
}

} // namespace
} // namespace lirvo::launcher
