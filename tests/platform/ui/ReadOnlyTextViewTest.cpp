/*
 * Checks how a text view wraps its text, sizes its content and appears in the test dump. The first
 * test feeds one view several texts in turn and compares line count, content height and visible
 * text; the wrapped lines of the last, longest text are then measured against the width. The
 * second test checks the mark left by switching editing off.
 */
#include "platform/ui/KitTest.h"

#include "ui/ReadOnlyTextView.h"
#include "uitest/Tables.h"
#include "uitest/ViewTree.h"

#include <memory>

using namespace ui;

namespace {

class ReadOnlyTextViewTest : public KitTest {};

TEST_F(ReadOnlyTextViewTest, ShowsItsTextWrappedWithinItsInsetsAndScrollsWhenLonger) {
    auto view = std::make_shared<ReadOnlyTextView>(Rect{0, 0, 100, 40});
    view->setFont(Font::systemFontOfSize(10));
    window->addSubview(view);
    struct Case {
        const char* what;
        std::string text;
        std::size_t lines;
        bool scrolls;
    };
    // The longest text comes last on purpose: the width check after the loop reads the lines it
    // leaves in the view.
    for (const Case& c :
         {Case{"nothing", "", 0, false}, Case{"one short line", "安全", 1, false},
          Case{"longer than the view", "安全安全安全 安全安全安全 安全安全安全 安全安全安全", 4, true}}) {
        SCOPED_TRACE(c.what);
        view->setText(c.text);
        EXPECT_EQ(view->shownLines().size(), c.lines);
        const double lineHeight = TextMetrics::sizeOfText("x", view->font()).height;
        // The content is as wide as the view, so it can scroll down but not sideways.
        EXPECT_EQ(view->contentSize().width, 100);
        EXPECT_EQ(view->contentSize().height,
                  c.lines == 0 ? 40
                               : std::max(40.0, c.lines * lineHeight + 2 * ReadOnlyTextView::kTextInset));
        EXPECT_EQ(view->contentSize().height > view->bounds().size.height, c.scrolls);
        // However many lines it wraps to, the text is reported as one string, and an empty text
        // adds no entry.
        EXPECT_EQ(test::visibleTexts(*view),
                  c.text.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.text});
    }
    // Each line fits within the width less both insets.
    for (const std::string& line : view->shownLines())
        EXPECT_LE(TextMetrics::lineWidth(line, view->font()), 100 - 2 * ReadOnlyTextView::kTextInset) << line;
}

TEST_F(ReadOnlyTextViewTest, AReadOnlyViewSaysSoInTheDump) {
    auto view = std::make_shared<ReadOnlyTextView>(Rect{40, -3, 270, 57});
    view->setText("先进的技术保障");
    // Despite the class name a new view is editable; the dump says readOnly after
    // setEditable(false).
    EXPECT_TRUE(view->isEditable());
    view->setEditable(false);
    window->addSubview(view);
    const std::string dump = test::describeLine(*view);
    EXPECT_NE(dump.find("text=\"先进的技术保障\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("readOnly"), std::string::npos) << dump;
}

} // namespace
