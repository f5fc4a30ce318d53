/*
 * Checks the test driver itself: the text dump of a view tree, the searches by text, class and
 * tag, and the simulated taps. The tests hang their views under the fixture's `window` and then
 * query that window or a subtree of it. Three of them share one prebuilt navigation bar, so a
 * change to its frames, tags or nesting breaks expectations in several places at once. The two
 * tests about texts build their own trees. Found views are compared as shared pointers, which
 * proves that the very same object came back.
 */
#include "platform/ui/KitTest.h"

#include "ui/ActivityIndicatorView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/PanGestureRecognizer.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

using namespace ui;

namespace {

using DriverTest = KitTest;

// The handlers stay empty because the dump shows the action names registered as strings, and the
// tap test counts through its own action.
class DriverScreen {
public:
    void menuItemClicked(Button&) {}
    void handelPan(PanGestureRecognizer&) {}
};

// A navigation bar with a title, a menu button, a hidden badge and a spinner.
struct Bar {
    std::shared_ptr<View> bar = View::create({0, 0, 320, 64});
    std::shared_ptr<Label> title = std::make_shared<Label>(Rect{122, 30.5, 76, 23});
    std::shared_ptr<Button> menu = Button::buttonWithType(ButtonType::Custom);
    // No frame is set for the badge; its 24 x 24 size in the dump comes from the image.
    std::shared_ptr<ImageView> badge = std::make_shared<ImageView>(Image::imageNamed("number_bg.png"));
    std::shared_ptr<ActivityIndicatorView> spinner = std::make_shared<ActivityIndicatorView>();
    // Target of both the pan and the button action, held here so that it lives as long as the bar.
    std::shared_ptr<DriverScreen> screen = std::make_shared<DriverScreen>();

    Bar() {
        bar->setTag(1000);
        bar->setBackgroundColor(Color::colorWithRGB255(229, 229, 229));
        bar->addGestureRecognizer(std::make_shared<PanGestureRecognizer>());
        bar->gestureRecognizers()[0]->addTarget(screen, &DriverScreen::handelPan, "handelPan:");
        title->setText("酒店搜索");
        title->setFont(Font::systemFontOfSize(19));
        menu->setFrame({7, 17, 30, 30});
        menu->setImage(Image::imageNamed("nav_menu_btn"), controlState::kNormal);
        menu->addTarget(screen, &DriverScreen::menuItemClicked,
                        "menuItemClicked:", controlEvent::kTouchUpInside);
        badge->setHidden(true);
        badge->setTag(1322);
        // The centre fixes the frame: a 20 x 20 spinner centred at (300, 32) has its origin at
        // (290, 22), as the dump expects.
        spinner->setCenter({300, 32});
        bar->addSubview(title);
        bar->addSubview(menu);
        // The badge goes into the button, not the bar, so it is dumped one level deeper and its
        // frame counts from the button's corner.
        menu->addSubview(badge);
        bar->addSubview(spinner);
    }
};

TEST_F(DriverTest, TheDumpOfASmallTreeIsStableText) {
    Bar b;
    window->addSubview(b.bar);
    auto cover = View::create({0, 64, 320, 416});
    cover->setAlpha(0.5);
    cover->setUserInteractionEnabled(false);
    cover->setClipsToBounds(true);
    window->addSubview(cover);

    // Each level indents by two spaces, and subviews follow in the order they were added. Alpha,
    // touches and clipping are printed just for the cover, where the test changed them. The
    // button's image was asked for as "nav_menu_btn" but appears under its resolved name.
    EXPECT_EQ(
        test::dump(*window),
        "UIWindow (0 0; 320 480)\n"
        "  UIView (0 0; 320 64) tag=1000 bg=rgba(229,229,229,1) gestures=UIPanGestureRecognizer(handelPan:)\n"
        "    UILabel (122 30.5; 76 23) text=\"酒店搜索\"\n"
        "    UIButton (7 17; 30 30) image=nav_menu_btn.png 30x30@2 actions=touchUpInside>menuItemClicked:\n"
        "      UIImageView (0 0; 24 24) tag=1322 hidden image=number_bg.png 24x24@2\n"
        "    UIActivityIndicatorView (290 22; 20 20) hidden stopped\n"
        "  UIView (0 64; 320 416) alpha=0.5 touches=off clips\n");
    // The same tree dumps the same way twice.
    EXPECT_EQ(test::dump(*window), test::dump(*window));
}

TEST_F(DriverTest, VisibleTextsComeInReadingOrderWithoutHiddenOnes) {
    auto list = View::create({0, 0, 320, 480});
    auto first = std::make_shared<Label>(Rect{0, 0, 320, 20});
    first->setText("全部（25）");
    auto row = View::create({0, 20, 320, 74});
    auto name = std::make_shared<Label>(Rect{0, 0, 200, 20});
    name->setText("栖云酒店");
    auto more = Button::buttonWithType(ButtonType::Custom);
    // Starts at 94, where the row ends (20 + 74).
    more->setFrame({0, 94, 320, 40});
    more->setTitle("没有更多酒店了!", controlState::kNormal);
    auto hidden = std::make_shared<Label>(Rect{0, 134, 320, 20});
    hidden->setText("抱歉 没有找到符合您要求的酒店！");
    hidden->setHidden(true);
    auto faded = std::make_shared<Label>(Rect{0, 154, 320, 20});
    faded->setText("摇一摇");
    faded->setAlpha(0);
    row->addSubview(name);
    list->addSubview(first);
    list->addSubview(row);
    list->addSubview(more);
    list->addSubview(hidden);
    list->addSubview(faded);
    window->addSubview(list);

    // Here the order of adding and the order from top to bottom agree, so this does not tell which
    // of the two the driver follows.
    EXPECT_EQ(test::visibleTexts(*window),
              (std::vector<std::string>{"全部（25）", "栖云酒店", "没有更多酒店了!"}));
    // An alpha of 0 counted as hidden; at 0.8 the label is listed again, and last because it is
    // the last subview.
    faded->setAlpha(0.8);
    EXPECT_EQ(test::visibleTexts(*list).back(), "摇一摇");
    // The search returns the button that owns the title, not some inner view that draws it.
    EXPECT_EQ(test::findVisibleViewWithText(*window, "没有更多酒店了!"), more);
    EXPECT_EQ(test::findVisibleViewWithText(*window, "抱歉 没有找到符合您要求的酒店！"), nullptr);
}

TEST_F(DriverTest, FindingViewsByClassAndTag) {
    Bar b;
    window->addSubview(b.bar);
    EXPECT_EQ(test::findViews<Label>(*window).size(), 1u);
    // A search by type also matches derived classes: the `Button` is found as a `Control`.
    EXPECT_EQ(test::findViews<Control>(*window), (std::vector<std::shared_ptr<Control>>{b.menu}));
    EXPECT_EQ(test::findViewsByClassName(*window, "UIImageView").size(), 1u);
    EXPECT_EQ(test::findViewsByClassName(*window, "UIActivityIndicatorView").front(), b.spinner);
    EXPECT_EQ(test::findViewsWithTag(*window, 1322), (std::vector<std::shared_ptr<View>>{b.badge}));
    EXPECT_TRUE(test::findViewsWithTag(*window, 4).empty());
    // The root counts too: the bar, title, menu, badge and spinner make 5, hidden ones included.
    EXPECT_EQ(test::findViews<View>(*b.bar).size(), 5u);
}

TEST_F(DriverTest, TappingFindsTheFrontMostTarget) {
    Bar b;
    window->addSubview(b.bar);
    int taps = 0;
    b.menu->addAction(
        "count:", [&](Control&, const Event*) { ++taps; }, controlEvent::kTouchUpInside);
    EXPECT_TRUE(test::tap(*b.menu));
    // The button covers x 7 to 37 and y 17 to 47 in the window, so (20, 30) lies inside it.
    EXPECT_TRUE(test::tapAt({20, 30}));
    EXPECT_EQ(taps, 2);
    // The hidden badge inside the button does not get in the way.
    b.badge->setHidden(false);
    b.badge->setUserInteractionEnabled(true); // but a shown one that takes touches does
    // This point is (3, 3) within the button and so falls on the 24 x 24 badge.
    EXPECT_TRUE(test::tapAt({10, 20}));
    EXPECT_EQ(taps, 3) << "touches on the badge go up the responder chain to the button";
}

// The caption covers the whole button but is a label, which takes no touches by default, so a tap
// aimed at the text lands on the button.
TEST_F(DriverTest, TappingATextReachesWhatLiesUnderIt) {
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setFrame({10, 356.5, 300, 48});
    button->setBackgroundImage(Image::imageNamed("home_search_btn"), controlState::kNormal);
    auto caption = std::make_shared<Label>(Rect{0, 0, 300, 48});
    caption->setText("搜索");
    button->addSubview(caption);
    int searches = 0;
    button->addAction(
        "selSearchButton:", [&](Control&, const Event*) { ++searches; }, controlEvent::kTouchUpInside);
    window->addSubview(button);

    EXPECT_TRUE(test::tapText("搜索"));
    EXPECT_EQ(searches, 1);
    // A text that is not on screen gives false instead of a tap; the same holds below once the
    // caption is hidden, and the count stays at 1.
    EXPECT_FALSE(test::tapText("预订"));
    caption->setHidden(true);
    EXPECT_FALSE(test::tapText("搜索"));
    EXPECT_EQ(searches, 1);
}

} // namespace
