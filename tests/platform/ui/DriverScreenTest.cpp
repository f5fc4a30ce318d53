/*
 * Checks what a user could read and press on the screen: which texts show and in what order, and
 * which taps arrive when views, an alert or the keyboard lie in front. Buttons count their presses
 * in local integers, so a tap's return value can be compared with its real effect. Refused taps
 * are checked through test::lastRefusal, whose text names the obstacle. The last tests cover the
 * text form of the view tree and a table of covers that either hide a label or leave it readable.
 */
#include "platform/ui/KitTest.h"

#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "uitest/Alerts.h"
#include "uitest/TextInput.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

#include <algorithm>
#include <functional>

using namespace ui;

namespace {

using DriverScreenTest = KitTest;

std::shared_ptr<Label> label(const std::string& text, Rect frame) {
    auto l = std::make_shared<Label>(frame);
    l->setText(text);
    return l;
}

// The counter is borrowed through a plain pointer that the action keeps, so it must outlive every
// press of the button.
std::shared_ptr<Button> button(const std::string& title, Rect frame, int* presses) {
    auto b = Button::buttonWithType(ButtonType::Custom);
    b->setFrame(frame);
    b->setTitle(title, controlState::kNormal);
    b->addAction(
        "press:", [presses](Control&, const Event*) { ++*presses; }, controlEvent::kTouchUpInside);
    return b;
}

TEST_F(DriverScreenTest, TextsReadTopToBottomThenLeftToRightAndOnlyWhatShows) {
    auto page = View::create({0, 0, 320, 480});
    window->addSubview(page);
    // Added before its neighbour and 2 points higher, yet expected after it: the two overlap in
    // height and count as one line, where the smaller x comes first.
    page->addSubview(label("价格", {200, 100, 100, 20}));
    page->addSubview(label("栖云酒店", {10, 102, 150, 16})); // the same line, further left
    page->addSubview(label("全部（25）", {10, 40, 300, 20}));
    page->addSubview(label("屏幕外", {330, 40, 100, 20})); // right of the screen

    auto hiddenBox = View::create({0, 200, 320, 40});
    hiddenBox->setHidden(true);
    hiddenBox->addSubview(label("藏起来的", {0, 0, 100, 20})); // a hidden superview hides it
    page->addSubview(hiddenBox);

    auto list = std::make_shared<ScrollView>(Rect{0, 300, 320, 100});
    list->setContentSize({320, 300});
    list->addSubview(label("第一行", {0, 0, 320, 20}));
    // The list shows 100 points of its 300, so content at y 200 is out of view until the offset
    // moves.
    list->addSubview(label("第十行", {0, 200, 320, 20})); // below what the list shows
    page->addSubview(list);

    auto cover = View::create({0, 400, 320, 80});
    // Subviews added later lie in front, so this label must go in before the cover to be hidden by
    // it. The one at y 445 is added after the cover and has only the dimmed layer over it.
    page->addSubview(label("被盖住", {0, 420, 100, 20}));
    cover->setBackgroundColor(Color::whiteColor()); // opaque, in front of the text
    page->addSubview(cover);
    auto glass = View::create({0, 440, 320, 40});
    glass->setBackgroundColor(Color::colorWithWhite(0, 0.4)); // a dimmed layer lets the eye through
    page->addSubview(label("半透明下", {200, 445, 100, 20}));
    page->addSubview(glass);

    EXPECT_EQ(test::visibleTexts(*window),
              (std::vector<std::string>{"全部（25）", "栖云酒店", "价格", "第一行", "半透明下"}))
        << "not: off the screen, in a hidden box, scrolled out, under the opaque cover";

    // With the offset at 200 the tenth row sits at the list's top edge, and the first row has
    // moved out above it.
    list->setContentOffset({0, 200}); // the scroll position decides what shows
    EXPECT_EQ(test::visibleTexts(*list), std::vector<std::string>{"第十行"});

    cover->removeFromSuperview();
    EXPECT_EQ(test::visibleTexts(*window),
              (std::vector<std::string>{"全部（25）", "栖云酒店", "价格", "第十行", "被盖住", "半透明下"}));
    EXPECT_EQ(test::findVisibleViewWithText(*window, "藏起来的"), nullptr);
}

TEST_F(DriverScreenTest, ACoveredTextIsRefusedWithTheReasonAndTheNthMatchCanBePicked) {
    int first = 0;
    int second = 0;
    window->addSubview(button("预订", {10, 100, 300, 44}, &first));
    window->addSubview(button("预订", {10, 200, 300, 44}, &second));

    // Matches are counted from 0, so 1 is the second button and 2 asks for a third that does not
    // exist.
    EXPECT_TRUE(test::tapText("预订", 1));
    EXPECT_EQ(second, 1) << "the second in reading order";
    EXPECT_TRUE(test::lastRefusal().empty());
    EXPECT_FALSE(test::tapText("预订", 2));
    EXPECT_EQ(test::lastRefusal(), "\"预订\" shows only 2 times");

    // A clear overlay that takes touches lies over the first one: its text
    // still shows, but a finger there reaches the overlay.
    auto overlay = View::create({0, 90, 320, 64});
    window->addSubview(overlay);
    EXPECT_EQ(test::visibleTexts(*window), (std::vector<std::string>{"预订", "预订"}));
    // The overlay spans y 90 to 154 and covers the first button, at 100 to 144, but not the
    // second, at 200 to 244. Without an index the first match is meant, and the refusal does not
    // fall back to the other one.
    EXPECT_FALSE(test::tapText("预订"));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(test::lastRefusal().rfind("\"预订\" is covered by <UIView", 0), 0u) << test::lastRefusal();
    EXPECT_FALSE(test::tap(*window->subviews()[0]));
    EXPECT_TRUE(test::tapText("预订", 1));
    EXPECT_EQ(second, 2);
}

TEST_F(DriverScreenTest, AnOpenAlertTakesEveryTouchUntilItsButtonIsPressed) {
    int presses = 0;
    auto search = button("搜索", {10, 356, 300, 48}, &presses);
    window->addSubview(search);
    auto alert = AlertView::create("提示", "网络不可用", {}, std::string("确定"));
    alert->show();

    EXPECT_FALSE(test::tap(*search));
    EXPECT_EQ(test::lastRefusal(), "an alert is open: \"提示\"");
    // The point lies inside the search button, which spans y 356 to 404, so only the alert keeps
    // the tap from it.
    EXPECT_FALSE(test::tapAt({160, 380}));
    EXPECT_FALSE(test::tapText("搜索"));
    EXPECT_EQ(presses, 0) << "a tap beneath the alert reaches nothing";
    EXPECT_EQ(test::visibleTexts(), (std::vector<std::string>{"搜索", "提示", "网络不可用", "确定"}))
        << "the screen beneath still shows; the alert is in front";

    EXPECT_TRUE(test::tapText("确定")) << "the alert's own button";
    EXPECT_TRUE(test::alerts().empty());
    EXPECT_TRUE(test::tapText("搜索"));
    EXPECT_EQ(presses, 1);
}

TEST_F(DriverScreenTest, TheKeyboardsKeysCanBeTappedAndTouchesBesideThemGoThrough) {
    auto field = std::make_shared<TextField>(Rect{10, 100, 300, 31});
    window->addSubview(field);
    int presses = 0;
    auto back = button("返回", {10, 20, 60, 44}, &presses);
    window->addSubview(back);
    window->addSubview(label("键盘下", {10, 400, 200, 20}));
    ASSERT_TRUE(test::tapInto(*field));
    // Lets the keyboard's slide-in finish, so that the checks below run with the keys in their
    // final place.
    test::advance(Keyboard::kAnimationDurationSeconds);

    // A done key that a screen puts on the keyboard.
    int done = 0;
    auto doneKey = button("完成", {0, 163, 106, 53}, &done);
    doneKey->setTag(10001);
    // The key goes into the keyboard's own view, not the test window, and its frame is relative to
    // that view. Texts there are read after the window's, which is why this title comes last
    // below.
    Keyboard::shared().hostView()->addSubview(doneKey);
    EXPECT_TRUE(test::tap(*doneKey));
    EXPECT_TRUE(test::tapText("完成"));
    EXPECT_EQ(done, 2);

    EXPECT_TRUE(test::tap(*back)) << "above the keys, the window behind takes the touch";
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(test::findVisibleViewWithText(*window, "键盘下"), nullptr)
        << "the keys hide what lies under them";
    EXPECT_EQ(test::visibleTexts().back(), "完成");
}

TEST_F(DriverScreenTest, AWindowThatGoesAwayTakesTheKeyboardDown) {
    auto field = std::make_shared<TextField>(Rect{10, 100, 300, 31});
    {
        // The block's end drops this pointer to the window, while the field lives on through the
        // outer one and can still be asked about its state.
        auto sheet = std::make_shared<Window>();
        sheet->addSubview(field);
        sheet->makeKeyAndVisible();
        ASSERT_TRUE(test::tapInto(*field));
        EXPECT_TRUE(Keyboard::shared().isVisible());
    }
    EXPECT_FALSE(field->isEditing()) << "the field left the screen with its window";
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(Keyboard::shared().isVisible());
    EXPECT_EQ(field->window(), nullptr);
}

TEST_F(DriverScreenTest, ADumpKeepsEveryViewOnOneLine) {
    int presses = 0;
    auto twoLines = button("确认\n预订", {10, 10, 100, 60}, &presses);
    window->addSubview(twoLines);
    window->addSubview(label("他说\"好\"\\", {0, 80, 100, 20}));
    auto field = std::make_shared<TextField>(Rect{0, 100, 100, 30});
    field->setPlaceholder("第一行\r\n第二行");
    window->addSubview(field);

    std::string dump = test::dump(*window);
    // One line each for the window and its three subviews makes 4. A raw line break from a title
    // or placeholder would raise the count.
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 4) << dump;
    // The dump holds a backslash and the letter n here, not a line break; quotes and backslashes
    // in a text get a backslash in front as well.
    EXPECT_NE(dump.find("title=\"确认\\n预订\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("text=\"他说\\\"好\\\"\\\\\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("placeholder=\"第一行\\r\\n第二行\""), std::string::npos) << dump;
}

TEST_F(DriverScreenTest, AnAlertsNilAndEmptyTitlesAreToldApart) {
    auto untitled = AlertView::create(std::nullopt, "网络连接超时", {}, std::string("确定"));
    auto empty = AlertView::create("", "网络连接超时", {}, std::string("确定"));
    EXPECT_FALSE(untitled->hasTitle());
    EXPECT_TRUE(empty->hasTitle());
    // A missing title also reads as an empty string, so hasTitle is the only one of the two calls
    // that tells them apart.
    EXPECT_EQ(untitled->title(), "");
    EXPECT_NE(test::describeLine(*untitled).find(" title=nil "), std::string::npos);
    EXPECT_NE(test::describeLine(*empty).find(" title=\"\" "), std::string::npos);
    untitled->show();
    EXPECT_FALSE(test::tapAt({10, 10}));
    EXPECT_EQ(test::lastRefusal(), "an alert is open: (no title)");
}

} // namespace

// What the phone paints by default hides what lies beneath as a colour does:
// a table (white when plain, the grey pattern when grouped) and a picture
// that fills its view (a navigation bar's background). A view with no
// colour and no picture lets the label show and take its tap.
TEST_F(DriverScreenTest, TablesAndFillingPicturesHideWhatLiesBeneathAndAClearViewDoesNot) {
    // One kind of cover: make builds it for a given frame, and hides says whether the label
    // beneath is lost to both reading and tapping.
    struct Case {
        const char* name;
        std::function<std::shared_ptr<View>(Rect)> make;
        bool hides;
    };
    const std::vector<Case> cases = {
        {"plain table", [](Rect frame) { return std::make_shared<TableView>(frame, TableViewStyle::Plain); },
         true},
        {"grouped table",
         [](Rect frame) { return std::make_shared<TableView>(frame, TableViewStyle::Grouped); }, true},
        {"navigation-bar picture",
         [](Rect frame) {
             auto bar = std::make_shared<ImageView>(frame);
             bar->setImage(Image::imageNamed("nav_bar_7.png"));
             return bar;
         },
         true},
        {"picture smaller than its centred view",
         [](Rect frame) {
             auto icon = std::make_shared<ImageView>(frame);
             icon->setImage(Image::imageNamed("number_bg.png"));
             // Center draws the picture at its own size instead of stretching it, so the view
             // stays clear around a small one.
             icon->setContentMode(ContentMode::Center);
             return icon;
         },
         false},
        {"image view without a picture", [](Rect frame) { return std::make_shared<ImageView>(frame); },
         false},
        {"clear view",
         [](Rect frame) {
             auto clear = View::create(frame);
             clear->setUserInteractionEnabled(false);
             return clear;
         },
         false},
    };
    for (const Case& c : cases) {
        // Adds the case's name to a failure message, since all cases run through the same checks.
        SCOPED_TRACE(c.name);
        // Every case gets a page of its own, removed at the end, so that no earlier button or
        // cover affects the next one.
        auto page = View::create({0, 0, 320, 480});
        window->addSubview(page);
        int presses = 0;
        page->addSubview(button("消息中心", {10, 20, 120, 44}, &presses));
        // The cover ends at y 64, exactly where the button ends (20 + 44), so the title lies
        // wholly beneath it.
        auto cover = c.make({0, 0, 320, 64});
        cover->setUserInteractionEnabled(false); // even a cover that takes no touches hides it
        page->addSubview(cover);
        const std::vector<std::string> texts = test::visibleTexts();
        // The left side is true when the title is missing from the texts, so it has to equal
        // hides.
        EXPECT_EQ(std::find(texts.begin(), texts.end(), "消息中心") == texts.end(), c.hides);
        EXPECT_EQ(test::tapText("消息中心"), !c.hides);
        EXPECT_EQ(presses, c.hides ? 0 : 1);
        page->removeFromSuperview();
    }
}
