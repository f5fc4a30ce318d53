/*
 * Drives text fields and search bars the way a user would, with taps, typed characters and the
 * delete, return, search, clear and cancel keys, then checks the outcome. Two recording delegates
 * append a line for each call they get, and the tests compare whole lists, so both the order and
 * the number of calls matter. The fixture puts one field with its delegate in the window and
 * collects the names of the keyboard notifications. Keyboard animations end only as test time
 * moves, so a test calls test::advance before it expects a did-show or did-hide.
 */
#include "platform/ui/KitTest.h"

#include "core/NotificationCenter.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Keyboard.h"
#include "ui/SearchBar.h"
#include "ui/TextField.h"
#include "uitest/TextInput.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

#include <string>
#include <vector>

using namespace ui;

namespace {

// A form's field delegate: it records every question and refuses what it is told to.
class Form : public TextFieldDelegate {
public:
    std::vector<std::string> calls;
    std::string refusedCharacters; // characters should-change refuses
    bool allowBegin{true};
    bool allowEnd{true};

    bool textFieldShouldBeginEditing(TextField&) override {
        calls.push_back("shouldBegin");
        return allowBegin;
    }
    void textFieldDidBeginEditing(TextField&) override { calls.push_back("didBegin"); }
    bool textFieldShouldEndEditing(TextField&) override {
        calls.push_back("shouldEnd");
        return allowEnd;
    }
    void textFieldDidEndEditing(TextField&) override { calls.push_back("didEnd"); }
    // An empty replacement is a deletion and must be let through before the search: find("")
    // returns 0, not npos, so deletions would otherwise be refused even with nothing in
    // refusedCharacters.
    bool shouldChangeCharactersInRange(TextField&, TextRange range, const std::string& replacement) override {
        // Written as "change location,length 'replacement'": typing 'a' at the end of "13" gives
        // "change 2,0 'a'", a zero length meaning pure insertion.
        calls.push_back("change " + std::to_string(range.location) + "," + std::to_string(range.length) +
                        " '" + replacement + "'");
        return replacement.empty() || refusedCharacters.find(replacement) == std::string::npos;
    }
    bool textFieldShouldReturn(TextField&) override {
        calls.push_back("shouldReturn");
        return true;
    }
};

class Search : public SearchBarDelegate {
public:
    std::vector<std::string> calls;
    // The cancel button is switched on while the bar is still asking, so it is there to be pressed
    // once editing has begun.
    bool searchBarShouldBeginEditing(SearchBar& bar) override {
        calls.push_back("shouldBegin");
        bar.setShowsCancelButton(true);
        return true;
    }
    void textDidChange(SearchBar&, const std::string& text) override {
        calls.push_back("changed '" + text + "'");
    }
    void searchBarSearchButtonClicked(SearchBar& bar) override {
        calls.push_back("search '" + bar.text() + "'");
    }
    // "cancel" is recorded before the bar resigns, because resigning brings the didEnd call; the
    // other way round the two would swap places in calls.
    void searchBarCancelButtonClicked(SearchBar& bar) override {
        calls.push_back("cancel");
        bar.resignFirstResponder();
        bar.setShowsCancelButton(false);
    }
    void searchBarTextDidEndEditing(SearchBar&) override { calls.push_back("didEnd"); }
};

class TextInputTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        field->setDelegate(form);
        window->addSubview(field);
        for (const char* name : {Keyboard::kWillShowNotification, Keyboard::kDidShowNotification,
                                 Keyboard::kWillHideNotification, Keyboard::kDidHideNotification}) {
            // The callback writes to keyboardNews through this, so the observers are kept in the
            // fixture. They are declared after keyboardNews and therefore destroyed before it.
            observers.push_back(core::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this](const core::Notification& n) { keyboardNews.push_back(n.name); }));
        }
    }

    std::shared_ptr<Form> form = std::make_shared<Form>();
    std::shared_ptr<TextField> field = std::make_shared<TextField>(Rect{10, 100, 200, 30});
    std::vector<std::string> keyboardNews;
    std::vector<std::shared_ptr<core::NotificationObserver>> observers;
};

TEST_F(TextInputTest, TypingAsksShouldChangeForEveryCharacterAndARefusalKeepsTheText) {
    // The text set beforehand puts the first typed character at location 1 rather than 0.
    field->setText("1");
    ASSERT_TRUE(test::tapInto(*field));
    // The tap has already recorded the questions about beginning; only the typing should remain in
    // the list.
    form->calls.clear();
    form->refusedCharacters = "a";
    int changes = 0;
    field->addAction(
        "changed:", [&](Control&, const Event*) { ++changes; }, controlEvent::kEditingChanged);
    // Four characters are typed and 'a' is refused, so 3 are counted. The refusal leaves "13" as
    // it is, which is why both 'a' and '8' are asked about at location 2, and 北 then lands at 3. A
    // refused character sends no editing-changed event either.
    EXPECT_EQ(test::typeText(*field, "3a8北"), 3u);
    EXPECT_EQ(field->text(), "138北");
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(form->calls, (std::vector<std::string>{"change 1,0 '3'", "change 2,0 'a'", "change 2,0 '8'",
                                                     "change 3,0 '北'"}));
    form->calls.clear();
    // Deleting at the end of the four characters asks to replace the one at location 3 with
    // nothing.
    EXPECT_TRUE(test::pressDelete(*field));
    EXPECT_EQ(field->text(), "138");
    EXPECT_EQ(form->calls, std::vector<std::string>{"change 3,1 ''"});
}

TEST_F(TextInputTest, EditingBeginsAndEndsOnlyWhenTheDelegateAgrees) {
    form->allowBegin = false;
    EXPECT_FALSE(test::tapInto(*field));
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(test::typeText(*field, "x"), 0u) << "no typing without editing";
    form->allowBegin = true;
    ASSERT_TRUE(test::tapInto(*field));
    EXPECT_TRUE(field->isFirstResponder());

    // A plain resign asks the delegate and stays in editing when refused; the forced end below
    // skips the question but still reports didEnd.
    form->allowEnd = false;
    EXPECT_FALSE(field->resignFirstResponder());
    EXPECT_TRUE(field->isEditing());
    EXPECT_TRUE(window->endEditing(true)) << "forced, the delegate is not asked";
    EXPECT_FALSE(field->isEditing());
    // The two shouldBegin entries are the refused tap and the accepted one. Typing into the idle
    // field adds none, and the single shouldEnd comes from the plain resign.
    EXPECT_EQ(form->calls,
              (std::vector<std::string>{"shouldBegin", "shouldBegin", "didBegin", "shouldEnd", "didEnd"}));
}

TEST_F(TextInputTest, ReturnAndClearGoThroughTheDelegate) {
    field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    field->setText("abc");
    EXPECT_FALSE(test::clearText(*field)) << "the clear button shows only while editing";
    ASSERT_TRUE(test::tapInto(*field));
    EXPECT_TRUE(test::clearText(*field));
    EXPECT_EQ(field->text(), "");

    ASSERT_TRUE(test::pressReturn(*field));
    EXPECT_EQ(form->calls.back(), "shouldReturn");
    EXPECT_TRUE(field->isEditing()) << "nobody listens to end-on-exit";
    // The handler does nothing: having a listener for this event is enough for the return key to
    // end editing.
    field->addAction(
        "done:", [](Control&, const Event*) {}, controlEvent::kEditingDidEndOnExit);
    test::pressReturn(*field);
    EXPECT_FALSE(field->isEditing());
}

TEST_F(TextInputTest, TheKeyboardWindowAppearsWithTheHostViewScreensLookFor) {
    EXPECT_EQ(Application::shared().windows().size(), 1u);
    // Set before the tap, so that the keyboard comes up with this type.
    field->setKeyboardType(KeyboardType::NumberPad);
    ASSERT_TRUE(test::tapInto(*field));
    // This copy of the list is used again at the end, to reach the keyboard window after it has
    // gone down.
    auto windows = Application::shared().windows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[1], Keyboard::shared().window());
    EXPECT_FALSE(windows[1]->isHidden());
    EXPECT_TRUE(window->isKeyWindow()) << "the keyboard never takes the key window";
    ASSERT_EQ(windows[1]->subviews().size(), 1u);
    // rfind with start position 0 can match only at the beginning, so a result of 0 means the
    // description starts with this prefix.
    EXPECT_EQ(windows[1]->subviews()[0]->description().rfind("<UIPeripheralHost", 0), 0u);
    EXPECT_EQ(Keyboard::shared().keyboardType(), KeyboardType::NumberPad);
    // Only the will-show is out so far; the did-show waits for the animation's full duration.
    EXPECT_EQ(keyboardNews, std::vector<std::string>{Keyboard::kWillShowNotification});
    test::advance(Keyboard::kAnimationDurationSeconds);
    EXPECT_EQ(keyboardNews.back(), Keyboard::kDidShowNotification);
    // The keyboard is 216 high and sits on the bottom edge of a 480 point screen, so its top is at
    // 264.
    EXPECT_EQ(Keyboard::shared().hostView()->frame(), (Rect{0, 480 - 216, 320, 216}));

    // A done key added at the keyboard's bottom left can be tapped.
    auto done = Button::buttonWithType(ButtonType::Custom);
    // In the host view's coordinates: 163 + 53 = 216, so the button ends exactly at the keyboard's
    // lower edge.
    done->setFrame({0, 163, 106, 53});
    int taps = 0;
    done->addAction(
        "doneButtonPressed:", [&](Control&, const Event*) { ++taps; }, controlEvent::kTouchUpInside);
    Keyboard::shared().hostView()->addSubview(done);
    EXPECT_TRUE(test::tap(*done));
    EXPECT_EQ(taps, 1);

    field->resignFirstResponder();
    EXPECT_EQ(keyboardNews.back(), Keyboard::kWillHideNotification);
    test::advance(Keyboard::kAnimationDurationSeconds);
    EXPECT_EQ(keyboardNews.back(), Keyboard::kDidHideNotification);
    EXPECT_TRUE(windows[1]->isHidden());
    EXPECT_FALSE(test::tap(*done)) << "a keyboard that is down cannot be touched";
}

TEST_F(TextInputTest, BeforeSystemThreePointTwoTheHostIsTheKeyboardView) {
    // The version is set before the tap, because the kind of host is decided by the system in
    // force when the keyboard comes up.
    test::useSystemVersion("3.1");
    ASSERT_TRUE(test::tapInto(*field));
    EXPECT_EQ(Keyboard::shared().hostView()->description().rfind("<UIKeyboard", 0), 0u);
}

TEST_F(TextInputTest, PassingFromOneFieldToTheNextKeepsTheKeyboardUpAndRecordsItsType) {
    auto phone = std::make_shared<TextField>(Rect{10, 150, 200, 30});
    phone->setKeyboardType(KeyboardType::NumberPad);
    window->addSubview(phone);
    ASSERT_TRUE(test::tapInto(*field));
    ASSERT_TRUE(test::tapInto(*phone));
    EXPECT_FALSE(field->isEditing());
    // Two will-shows and one did-show, with no hide among them: moving the focus announces the
    // keyboard again without taking it down.
    EXPECT_EQ(keyboardNews,
              (std::vector<std::string>{Keyboard::kWillShowNotification, Keyboard::kWillShowNotification,
                                        Keyboard::kDidShowNotification}));
    EXPECT_EQ(Keyboard::shared().shownKeyboardTypes(),
              (std::vector<KeyboardType>{KeyboardType::Default, KeyboardType::NumberPad}));
    EXPECT_TRUE(Keyboard::shared().isVisible());

    // No resign is called here; leaving the view tree is what ends the editing and lowers the
    // keyboard.
    phone->removeFromSuperview();
    EXPECT_FALSE(phone->isEditing()) << "a field that leaves the screen stops editing";
    EXPECT_FALSE(Keyboard::shared().isVisible());
}

TEST_F(TextInputTest, ASearchBarTypesSearchesAndCancelsThroughItsDelegate) {
    auto bar = std::make_shared<SearchBar>(Rect{0, 64, 320, 40});
    auto search = std::make_shared<Search>();
    bar->setDelegate(search);
    bar->setPlaceholder("中文/拼音/首字母");
    window->addSubview(bar);
    // With no text typed, the placeholder is the only text the bar shows.
    EXPECT_EQ(test::visibleTexts(*bar), std::vector<std::string>{"中文/拼音/首字母"});

    ASSERT_TRUE(test::tapInto(*bar));
    EXPECT_TRUE(bar->isEditing());
    EXPECT_EQ(test::typeText(*bar, "bj"), 2u);
    EXPECT_TRUE(test::pressSearch(*bar));
    EXPECT_TRUE(bar->isEditing()) << "the search key leaves the keyboard up";
    EXPECT_TRUE(test::clearText(*bar));
    EXPECT_TRUE(test::pressCancel(*bar));
    EXPECT_FALSE(bar->isEditing());
    EXPECT_FALSE(test::pressCancel(*bar)) << "the cancel button is gone";
    // Each character reports the whole text so far, 'b' then 'bj'. Clearing reports an empty text,
    // and the second press of cancel adds nothing because the delegate has hidden the button.
    EXPECT_EQ(search->calls, (std::vector<std::string>{"shouldBegin", "changed 'b'", "changed 'bj'",
                                                       "search 'bj'", "changed ''", "cancel", "didEnd"}));
}

TEST_F(TextInputTest, ASearchBarsPartsAreFoundByClassName) {
    struct Case {
        const char* version;
        bool direct; // the parts are the bar's own subviews
    };
    for (const Case& c : {Case{"6.1", true}, Case{"7.0", false}}) {
        // The version must be set before the bar is made, since the layout of its parts depends on
        // it: own subviews on 6.1, one level deeper on 7.0.
        test::useSystemVersion(c.version);
        auto bar = std::make_shared<SearchBar>(Rect{0, 0, 320, 40});
        // Without this the third expected part, the cancel button, would not be there.
        bar->setShowsCancelButton(true);
        View& parts = c.direct ? static_cast<View&>(*bar) : *bar->subviews()[0];
        std::vector<std::string> names;
        for (const auto& part : parts.subviews()) {
            names.push_back(part->className());
        }
        EXPECT_EQ(names, (std::vector<std::string>{"UISearchBarBackground", "UISearchBarTextField",
                                                   "UINavigationButton"}))
            << c.version;
        // The class name alone is only a label; the cast checks that the part really is a
        // TextField that code can use as one.
        EXPECT_NE(dynamic_cast<TextField*>(test::findViewsByClassName(*bar, "UISearchBarTextField")[0].get()),
                  nullptr);
    }
}

TEST_F(TextInputTest, TextRectsAreOverridableAndTheLeftViewTakesItsRoom) {
    // Only the text rect is overridden. The editing rect is expected to follow it, so one override
    // moves both.
    struct InsetField : TextField {
        using TextField::TextField;
        Rect textRectForBounds(const Rect& bounds) const override { return bounds.insetBy(6, 0); }
    };
    InsetField inset({0, 0, 200, 30});
    // Six points go from each side: 200 - 12 = 188.
    EXPECT_EQ(inset.textRectForBounds(inset.bounds()), (Rect{6, 0, 188, 30}));
    EXPECT_EQ(inset.editingRectForBounds(inset.bounds()), (Rect{6, 0, 188, 30}));

    TextField plain({0, 0, 200, 30});
    plain.setLeftView(View::create({0, 0, 50, 28}));
    plain.setLeftViewMode(TextFieldViewMode::Always);
    // The left view's 50 points are taken from the text: 200 - 50 = 150.
    EXPECT_EQ(plain.textRectForBounds(plain.bounds()), (Rect{50, 0, 150, 30}));
    plain.layoutIfNeeded();
    // The 28 point view is centred in the 30 point height, (30 - 28) / 2 = 1 from the top. The
    // layout pass above has to run before the frame is read.
    EXPECT_EQ(plain.leftView()->frame(), (Rect{0, 1, 50, 28}));
    plain.setSecureTextEntry(true);
    plain.setText("abc");
    // One bullet is shown for each of the three characters.
    EXPECT_EQ(plain.shownTexts(), std::vector<std::string>{"\u2022\u2022\u2022"});
}

} // namespace
