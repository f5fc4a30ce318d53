/*
 * Drives a form of two text fields with simulated touches to check the done key on the keyboard,
 * the search for the field being edited and the inset of its text. Tapping into a field brings up
 * the keyboard, which posts the will-show notification; the fixture's observer then asks the
 * mobile field for the key. That key is shared state reached through the class, not through one
 * field, so it has to be removed or reused when the keyboard changes.
 */
#include "support/WidgetTest.h"

#include "core/NotificationCenter.h"
#include "shell/CustomUITextField.h"
#include "shell/TextFieldEditing.h"
#include "shell/WindowEditing.h"
#include "ui/Application.h"
#include "ui/Keyboard.h"
#include "ui/TableViewCell.h"
#include "uitest/TextInput.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

#include <optional>

namespace lirvo::testing {
namespace {

// A form as the form screens are: two fields (a mobile number on the number
// pad and a name on the standard keyboard) and a keyboard-will-show handler
// that asks for the done key, with or without a title.
class FormFieldsTest : public support::WidgetTest {
protected:
    void SetUp() override {
        support::WidgetTest::SetUp();
        mobile->setKeyboardType(ui::KeyboardType::NumberPad);
        window->addSubview(mobile);
        window->addSubview(name);
        // Serves as the owner whose lifetime the key's action is tied to; the number in it means
        // nothing.
        form = std::make_shared<int>(0);
        // The request goes through the mobile field even while the name is being edited, so
        // updateKeyboardButtonFor itself has to look at which keyboard is up. The title is read at
        // each notification, and a test can still change it after SetUp.
        willShow = core::NotificationCenter::defaultCenter().addObserver(
            ui::Keyboard::kWillShowNotification, nullptr, [this](const core::Notification&) {
                mobile->updateKeyboardButtonFor(
                    title, form, "doneClicked:", [this](ui::Control&, const ui::Event*) { ++doneTaps; });
            });
    }

    // Returns an empty list while the keyboard has no window, so callers can count without a null
    // check. It searches by tag and would therefore also find a second key, which doneKey() could
    // not show.
    std::vector<std::shared_ptr<ui::View>> doneKeys() {
        auto keyboardWindow = ui::Keyboard::shared().window();
        return keyboardWindow ? ui::test::findViewsWithTag(*keyboardWindow, CustomUITextField::kDoneKeyTag)
                              : std::vector<std::shared_ptr<ui::View>>{};
    }

    std::shared_ptr<CustomUITextField> mobile =
        std::make_shared<CustomUITextField>(ui::Rect{10, 80, 300, 40});
    std::shared_ptr<CustomUITextField> name = std::make_shared<CustomUITextField>(ui::Rect{10, 130, 300, 40});
    // With a value the key goes on the number pad and is taken off the standard keyboard; with no
    // value it goes on the standard keyboard too.
    std::optional<std::string> title{"DONE"};
    std::shared_ptr<int> form;
    std::shared_ptr<core::NotificationObserver> willShow;
    int doneTaps{0};
};

TEST_F(FormFieldsTest, TheNumberPadGetsADoneKeyThatCallsTheForm) {
    ASSERT_TRUE(ui::test::tapInto(*mobile));
    // Lets the keyboard finish sliding in, since the position on screen is checked below.
    ui::test::advance(ui::Keyboard::kAnimationDurationSeconds);
    auto keys = doneKeys();
    ASSERT_EQ(keys.size(), 1u);
    auto key = std::dynamic_pointer_cast<ui::Button>(keys[0]);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key, CustomUITextField::doneKey());
    EXPECT_EQ(key->superview(), ui::Keyboard::shared().hostView().get()) << "on the keys' own view";
    EXPECT_EQ(key->frame(), (ui::Rect{0, 163, 106, 53}));
    EXPECT_EQ(key->currentTitle(), "完成") << "the title asked for is never shown";
    EXPECT_EQ(key->titleLabel().font(), ui::Font::boldSystemFontOfSize(17));
    EXPECT_EQ(key->titleColorForState(ui::controlState::kNormal), ui::Color::darkGrayColor());
    EXPECT_EQ(key->titleColorForState(ui::controlState::kHighlighted), ui::Color::blackColor());
    // 163 within the host view and 427 on screen put the top of that view at 264. The key ends at
    // 427 + 53 = 480.
    EXPECT_EQ(ui::test::rectOnScreen(*key, key->bounds()), (ui::Rect{0, 427, 106, 53}));

    ASSERT_TRUE(ui::test::tapText("完成")) << ui::test::lastRefusal();
    EXPECT_EQ(doneTaps, 1);

    // Once the form is gone, its key calls nothing.
    form.reset();
    // The key outlives the form and still takes the tap, so its action must not keep the form
    // alive or run without it.
    ASSERT_TRUE(ui::test::tap(*key));
    EXPECT_EQ(doneTaps, 1);
}

TEST_F(FormFieldsTest, TheStandardKeyboardLosesTheKeyWhenATitleIsGiven) {
    ASSERT_TRUE(ui::test::tapInto(*mobile));
    ASSERT_EQ(doneKeys().size(), 1u);
    ASSERT_TRUE(ui::test::tapInto(*name)); // the keyboard stays up and shows again
    EXPECT_EQ(ui::Keyboard::shared().keyboardType(), ui::KeyboardType::Default);
    EXPECT_TRUE(doneKeys().empty());
    // The shared pointer has to be cleared along with the view, or a removed key would look as if
    // it were still up.
    EXPECT_EQ(CustomUITextField::doneKey(), nullptr);

    // Back to the number pad: one key again, never two.
    ASSERT_TRUE(ui::test::tapInto(*mobile));
    ASSERT_TRUE(ui::test::tapInto(*mobile));
    EXPECT_EQ(doneKeys().size(), 1u);
    // Takes the key off at once, with the number pad still showing.
    mobile->updatedeleteDonn();
    EXPECT_TRUE(doneKeys().empty());
}

TEST_F(FormFieldsTest, WithoutATitleTheKeyGoesOnAnyKeyboard) {
    title.reset();
    ASSERT_TRUE(ui::test::tapInto(*name));
    EXPECT_EQ(doneKeys().size(), 1u);
}

TEST_F(FormFieldsTest, BeforeSystemSevenTheKeyIsPictures) {
    // Has to come before the tap, because the key gets its look when the keyboard appears. Here it
    // has one picture for each state and an empty title.
    ui::test::useSystemVersion("6.1");
    ASSERT_TRUE(ui::test::tapInto(*mobile));
    auto key = CustomUITextField::doneKey();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->currentTitle(), "");
    EXPECT_EQ(key->imageForState(ui::controlState::kNormal)->name(), "btn_done_up@2x.png");
    EXPECT_EQ(key->imageForState(ui::controlState::kHighlighted)->name(), "btn_done_down@2x.png");
    EXPECT_TRUE(ui::Keyboard::shared().hostView()->description().starts_with("<UIPeripheralHost"));
    EXPECT_TRUE(key->adjustsImageWhenHighlighted());
}

TEST_F(FormFieldsTest, OnTheOldestSystemsTheKeysViewHasItsOldName) {
    ui::test::useSystemVersion("3.1");
    ASSERT_TRUE(ui::test::tapInto(*mobile));
    auto key = CustomUITextField::doneKey();
    ASSERT_NE(key, nullptr);
    // The view that holds the keys goes by another name on 3.1 than on 6.1, and the key has to
    // find its place on both.
    EXPECT_TRUE(key->superview()->description().starts_with("<UIKeyboard"));
}

TEST_F(FormFieldsTest, NoKeyboardYetMeansNoKey) {
    ASSERT_EQ(ui::Keyboard::shared().window(), nullptr);
    // Called directly, as no notification has been posted. Without a title the kind of keyboard
    // would not matter, so it is the lack of a keyboard window that keeps the key away.
    mobile->updateKeyboardButtonFor(std::nullopt, form, "doneClicked:", {});
    EXPECT_EQ(CustomUITextField::doneKey(), nullptr);
    // Just the form's own window: asking for the key must not bring a keyboard window into being.
    EXPECT_EQ(ui::Application::shared().windows().size(), 1u);
}

TEST_F(FormFieldsTest, TheFieldBeingEditedIsFoundEvenInsideACell) {
    EXPECT_EQ(windowEditing::findFirstResponder(*window), nullptr);
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "form");
    cell->setFrame({0, 200, 320, 44});
    auto inCell = std::make_shared<CustomUITextField>(ui::Rect{10, 2, 300, 40});
    inCell->setRow(3);
    // The field lies in the content view, two levels below the cell, so the search has to go down
    // the tree.
    cell->contentView().addSubview(inCell);
    window->addSubview(cell);
    ASSERT_TRUE(ui::test::tapInto(*inCell));
    EXPECT_EQ(windowEditing::findFirstResponder(*window), inCell);
    EXPECT_EQ(windowEditing::findFirstResponderInView(*cell), inCell);
    // The search includes the view it starts from, not just the views below it.
    EXPECT_EQ(windowEditing::findFirstResponderInView(*inCell), inCell);
    EXPECT_EQ(windowEditing::findFirstResponderInView(*mobile), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<CustomUITextField>(windowEditing::findFirstResponder(*window))->row(),
              3);
}

TEST_F(FormFieldsTest, TextStartsSixPointsInWhileShownAndWhileEdited) {
    const ui::Rect bounds{0, 0, 300, 40};
    // Six points come off both sides, 300 - 6 - 6 = 288, and the height stays as it is.
    EXPECT_EQ(mobile->textRectForBounds(bounds), (ui::Rect{6, 0, 288, 40}));
    EXPECT_EQ(mobile->editingRectForBounds(bounds), (ui::Rect{6, 0, 288, 40}));

    mobile->setText("10020138000");
    ui::test::settle();
    // Gives the x of the first text drawn, or -1 if there is none, so missing text cannot pass for
    // an inset of 6.
    auto drawnAt = [&] {
        for (const auto& op : mobile->drawnOperations()) {
            if (op.kind == "drawText") {
                return op.rect.x();
            }
        }
        return -1.0;
    };
    EXPECT_EQ(drawnAt(), 6);
    ASSERT_TRUE(ui::test::tapInto(*mobile));
    // Forces a new drawing, so that the next reading comes from the editing state and not from the
    // earlier one.
    mobile->setNeedsDisplay();
    ui::test::settle();
    EXPECT_EQ(drawnAt(), 6);

    // Both fields start from an alignment other than centre, so the centre found afterwards must
    // come from initBackground, be it the method or the free function for a plain field.
    mobile->setContentVerticalAlignment(ui::ContentVerticalAlignment::Top);
    mobile->initBackground();
    EXPECT_EQ(mobile->contentVerticalAlignment(), ui::ContentVerticalAlignment::Center);
    ui::TextField plain;
    plain.setContentVerticalAlignment(ui::ContentVerticalAlignment::Bottom);
    textFieldEditing::initBackground(plain);
    EXPECT_EQ(plain.contentVerticalAlignment(), ui::ContentVerticalAlignment::Center);
}

} // namespace
} // namespace lirvo::testing
