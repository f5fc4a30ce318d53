/*
 * Checks how a multi-line text view edits, asks its delegate and measures its content. Simulated
 * taps and keys act on one view in the window, while the delegate records each question and each
 * change for comparison as an ordered list. Ranges in those questions count UTF-16 units, so a
 * character outside the basic plane moves the location by two. The height tests rely on the line
 * metrics of a 10 point font.
 */
#include "platform/ui/KitTest.h"

#include "ui/Keyboard.h"
#include "ui/TextView.h"
#include "uitest/TextInput.h"
#include "uitest/ViewTree.h"

#include <string>
#include <vector>

using namespace ui;

namespace {

// Records what a text view asks and tells; refuses the characters it is told to.
class Notes : public TextViewDelegate {
public:
    std::vector<std::string> calls;
    std::string refused;
    bool allowBegin{true};

    bool textViewShouldBeginEditing(TextView&) override {
        calls.push_back("shouldBegin");
        return allowBegin;
    }
    void textViewDidBeginEditing(TextView&) override { calls.push_back("didBegin"); }
    bool textViewShouldEndEditing(TextView&) override {
        calls.push_back("shouldEnd");
        return true;
    }
    void textViewDidEndEditing(TextView&) override { calls.push_back("didEnd"); }
    bool shouldChangeTextInRange(TextView&, TextRange range, const std::string& text) override {
        // A line break is written as a visible backslash and n, so that one call stays on one line
        // in a failure message.
        calls.push_back("change " + std::to_string(range.location) + "," + std::to_string(range.length) +
                        " '" + (text == "\n" ? std::string("\\n") : text) + "'");
        // Deletions arrive with empty text and must pass first: find on an empty string returns 0,
        // which would read as a refusal.
        return text.empty() || refused.find(text) == std::string::npos;
    }
    void textViewDidChange(TextView& view) override { calls.push_back("changed '" + view.text() + "'"); }
};

class TextViewTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        notes = std::make_shared<Notes>();
        textView = std::make_shared<TextView>(Rect{10, 40, 110, 60});
        textView->setTextViewDelegate(notes);
        window->addSubview(textView);
    }
    std::shared_ptr<Notes> notes;
    std::shared_ptr<TextView> textView;
};

TEST_F(TextViewTest, TypingGoesThroughTheDelegateInUtf16Units) {
    ASSERT_TRUE(test::tapInto(*textView));
    EXPECT_TRUE(Keyboard::shared().isVisible());
    EXPECT_EQ(notes->calls, (std::vector<std::string>{"shouldBegin", "didBegin"}));
    notes->calls.clear();
    notes->refused = "x";
    // Counts characters, not units: a, the emoji and 北 are accepted, x is refused.
    EXPECT_EQ(test::typeText(*textView, "a\U0001F600x北"), 3u);
    EXPECT_EQ(textView->text(), "a\U0001F600北");
    // The emoji goes in at 1 and takes two units, so the next location is 3. The refused x leaves
    // it there, has no "changed" entry after it, and 北 is asked about at 3 as well.
    EXPECT_EQ(notes->calls,
              (std::vector<std::string>{"change 0,0 'a'", "changed 'a'", "change 1,0 '\U0001F600'",
                                        "changed 'a\U0001F600'", "change 3,0 'x'", "change 3,0 '北'",
                                        "changed 'a\U0001F600北'"}));
    notes->calls.clear();
    EXPECT_TRUE(test::pressDelete(*textView));
    EXPECT_TRUE(test::pressDelete(*textView));
    EXPECT_EQ(textView->text(), "a");
    // The second delete covers range 1,2, so both halves of the emoji go together and no lone
    // surrogate is left.
    EXPECT_EQ(notes->calls, (std::vector<std::string>{"change 3,1 ''", "changed 'a\U0001F600'",
                                                      "change 1,2 ''", "changed 'a'"}));
    // The return key types a line break through the same question.
    notes->calls.clear();
    EXPECT_TRUE(test::pressReturn(*textView));
    EXPECT_EQ(textView->text(), "a\n");
    EXPECT_EQ(notes->calls.front(), "change 1,0 '\\n'");
    // The program's text asks nothing.
    notes->calls.clear();
    textView->setText("set");
    EXPECT_TRUE(notes->calls.empty());
    EXPECT_EQ(test::visibleTexts(*window), std::vector<std::string>{"set"});
}

TEST_F(TextViewTest, ContentHeightFollowsTheKitsMetrics) {
    textView->setFont(Font::systemFontOfSize(10));
    // Empty: one line of 12 and the inset of 8 above and below.
    EXPECT_EQ(textView->contentHeight(), 12 + 16);
    // 100 points of room: ten wide characters a line.
    textView->setText("一二三四五六七八九十一");
    // Eleven characters of 10 points fill one line of ten and leave one over, giving two lines of
    // 12.
    EXPECT_EQ(textView->textLines().size(), 2u);
    EXPECT_EQ(textView->contentHeight(), 24 + 16);
    EXPECT_EQ(textView->contentSize().height, 40);
    textView->setText("一\n二\n三");
    // Each newline starts a line, so three short lines make 36.
    EXPECT_EQ(textView->contentHeight(), 36 + 16);
}

TEST_F(TextViewTest, AViewNotEditableNeverEdits) {
    textView->setEditable(false);
    EXPECT_FALSE(test::tapInto(*textView));
    EXPECT_EQ(test::typeText(*textView, "x"), 0u);
    // A view that is not editable refuses before the delegate is asked, unlike the refusal below,
    // which comes from the delegate.
    EXPECT_TRUE(notes->calls.empty());
    textView->setEditable(true);
    notes->allowBegin = false;
    EXPECT_FALSE(test::tapInto(*textView));
    notes->allowBegin = true;
    ASSERT_TRUE(test::tapInto(*textView));
    // Typing into whatever is editing reaches the text view too.
    EXPECT_EQ(test::typeText("好"), 1u);
    EXPECT_EQ(textView->text(), "好");
    textView->resignFirstResponder();
    EXPECT_FALSE(textView->isEditing());
    EXPECT_EQ(notes->calls.back(), "didEnd");
}

} // namespace
