/*
 * Checks the navigation bar on several system versions, whose heights, offsets and background
 * pictures differ, and then that the pictures of the shared widgets load. Each parameter holds the
 * numbers expected for one version, and the fixture sets up that phone and a window. Tests add
 * items with actions that write a name into a shared list, then tap the buttons and read the list.
 * A token owned by the fixture decides whether those actions still run.
 */
#include "core/Log.h"
#include "shell/MyNavigationBar.h"
#include "shell/MyNumberBox.h"
#include "support/ManualClock.h"
#include "ui/Device.h"
#include "ui/Window.h"
#include "uitest/Environment.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace lirvo {
namespace {

// What the bar's geometry is on a phone of one system version.
struct Phone {
    const char* system;
    double barHeight;
    double itemTop; // the item boxes' y in the bar
    double buttonY; // a button's centre y in its box
    double titleY;  // the title's centre y in the bar
    const char* barImage;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Phone.
// Without it a failing case would print the parameter as raw bytes.
void PrintTo(const Phone& phone, std::ostream* out) {
    *out << "system " << phone.system;
}

class NavigationBarTest : public ::testing::TestWithParam<Phone> {
protected:
    void SetUp() override {
        ui::test::resetKit();
        ui::test::useTallScreen();
        // Set before any bar is made, since the expected geometry depends on it: 44 points high on
        // 6.1, 64 on 7.0.
        ui::test::useSystemVersion(GetParam().system);
        window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 568});
        window->makeKeyAndVisible();
    }

    // An action that notes its name in `sent` while the test's token lives.
    ui::Control::Action note(const std::string& name) {
        // The name is captured by value, so a temporary string may be passed in. The action does
        // not look at the token itself; the bar has to do that with the one it is given.
        return [this, name](ui::Control&, const ui::Event*) { sent.push_back(name); };
    }
    std::shared_ptr<MyNavigationBar> barInWindow() {
        auto bar = MyNavigationBar::initWithBgImage();
        window->addSubview(bar);
        return bar;
    }
    // The item boxes that are in the bar now.
    static std::vector<ui::View*> boxesIn(const MyNavigationBar& bar) {
        // The fields outlive removal, so a set leftView() does not prove that a box is in the bar;
        // the subviews decide. A box that was replaced but left lying in the bar would not be
        // counted here, which the weak pointer in the item test covers.
        std::vector<ui::View*> boxes;
        for (const auto& view : bar.subviews()) {
            if (view == bar.leftView() || view == bar.rightView())
                boxes.push_back(view.get());
        }
        return boxes;
    }

    support::ManualClock clock;
    std::shared_ptr<ui::Window> window;
    // Its lifetime is what counts; the number inside is not read.
    std::shared_ptr<int> token = std::make_shared<int>(0);
    std::vector<std::string> sent;
};

// A plain bar has no background colour at all, which is distinct from the clear colour of the bars
// with a picture.
TEST_P(NavigationBarTest, FourWaysToMakeABar) {
    const Phone& phone = GetParam();
    auto plain = MyNavigationBar::init();
    EXPECT_EQ(plain->frame(), (ui::Rect{0, 0, 320, phone.barHeight}));
    EXPECT_EQ(plain->backgroundColor(), std::nullopt);
    EXPECT_TRUE(plain->subviews().empty());

    auto coloured = MyNavigationBar::initWithBgColor(ui::Color::redColor());
    EXPECT_EQ(coloured->frame(), (ui::Rect{0, 0, 320, phone.barHeight}));
    EXPECT_EQ(coloured->backgroundColor(), ui::Color::redColor());

    for (const auto& bar :
         {MyNavigationBar::initWithBgImage("list_top_bg_0x0.png"), MyNavigationBar::initWithBgImage()}) {
        EXPECT_EQ(bar->frame(), (ui::Rect{0, 0, 320, phone.barHeight}));
        EXPECT_EQ(bar->backgroundColor(), ui::Color::clearColor());
        // Fatal, as the first subview is taken by index next.
        ASSERT_EQ(bar->subviews().size(), 1u);
        auto background = std::dynamic_pointer_cast<ui::ImageView>(bar->subviews()[0]);
        ASSERT_TRUE(background);
        EXPECT_EQ(background->frame(), (ui::Rect{0, 0, 320, phone.barHeight}));
        ASSERT_TRUE(background->image());
    }
    auto system = MyNavigationBar::initWithBgImage();
    // Without a picture name the bar picks one by system version: nav_bar_bg.png on 6.1 and
    // nav_bar_7.png on the 7 versions.
    EXPECT_EQ(std::dynamic_pointer_cast<ui::ImageView>(system->subviews()[0])->image()->name(),
              phone.barImage);
}

TEST_P(NavigationBarTest, ItemsSitInTheirBoxesAndSendTheScreensActions) {
    const Phone& phone = GetParam();
    auto bar = barInWindow();
    // A right item on a bar without a left one sits where it always does.
    bar->addRightItemWithStyle(3, token, "refreshAction:", note("refresh"));
    // The box is flush with the right edge: 320 - 44 = 276.
    EXPECT_EQ(bar->rightView()->frame(), (ui::Rect{276, phone.itemTop, 44, 44}));
    // Right buttons are centred at x 20 and left ones at x 24 in their boxes, so a width of 30
    // starts at 5 here and at 9 on the left. On 7.0 the top is 32 - 15 = 17.
    EXPECT_EQ(bar->rightBtn()->frame(), (ui::Rect{5, phone.buttonY - 15, 30, 30}));
    EXPECT_EQ(bar->rightBtn()->imageForState(ui::controlState::kNormal)->name(), "refresh.png");

    bar->addLeftItemWithStyle(MyNavigationBar::kLeftMenu, token, "menuItemClicked:", note("menu"));
    EXPECT_EQ(bar->leftView()->frame(), (ui::Rect{0, phone.itemTop, 44, 44}));
    EXPECT_EQ(bar->leftBtn()->frame(), (ui::Rect{9, phone.buttonY - 15, 30, 30}));
    EXPECT_EQ(bar->leftBtn()->imageForState(ui::controlState::kNormal)->name(), "nav_menu_btn.png");
    // The string is the label under which the action is listed; what runs on a tap is the callback
    // passed with it.
    EXPECT_EQ(bar->leftBtn()->actionsForControlEvent(ui::controlEvent::kTouchUpInside),
              std::vector<std::string>{"menuItemClicked:"});

    ASSERT_TRUE(ui::test::tap(*bar->leftBtn()));
    ASSERT_TRUE(ui::test::tap(*bar->rightBtn()));
    EXPECT_EQ(sent, (std::vector<std::string>{"menu", "refresh"}));

    // A second left item replaces the first: one box per side, ever.
    std::weak_ptr<ui::View> firstBox = bar->leftView();
    bar->addLeftItemWithStyle(MyNavigationBar::kLeftBack, token, "goBack:", note("back"));
    // The old box must be released and not merely hidden: a reference left in the bar's field or
    // among its subviews would keep this pointer alive.
    EXPECT_EQ(firstBox.lock(), nullptr);
    EXPECT_EQ(boxesIn(*bar).size(), 2u);
    // The screen's scale picks the double-size file where the bundle has one.
    EXPECT_EQ(bar->leftBtn()->imageForState(ui::controlState::kNormal)->name(), "nav_back_btn@2x.png");
    ASSERT_TRUE(ui::test::tap(*bar->leftBtn()));
    EXPECT_EQ(sent.back(), "back");

    // Pictures of the caller's come at half their size.
    bar->addLeftItemWithImage(ui::Image::imageNamed("mapMore.png"), token, "more:", note("more"));
    // The centre stays at x 24 whatever the size, so a width of 22 starts at 24 - 11 = 13; on the
    // right it is 20 - 11 = 9.
    EXPECT_EQ(bar->leftBtn()->frame(), (ui::Rect{13, phone.buttonY - 11, 22, 22}));
    bar->addRightItemWithImage(ui::Image::imageNamed("mapSift.png"), token, "sift:", note("sift"));
    EXPECT_EQ(bar->rightBtn()->frame(), (ui::Rect{9, phone.buttonY - 11, 22, 22}));
    EXPECT_EQ(boxesIn(*bar).size(), 2u);

    // Taken out, the fields keep their objects.
    auto box = bar->leftView();
    bar->removeLeftItem();
    // Code that wants to know whether an item is showing must look at its superview, because the
    // field still names the box after removal.
    EXPECT_EQ(bar->leftView(), box);
    EXPECT_EQ(box->superview(), nullptr);
    bar->removeRightItem();
    EXPECT_TRUE(boxesIn(*bar).empty());
}

// Styles 3 to 6 are pictures and 7 to 11 are texts. Other numbers, here 12, 2 and -1, still create
// a button, but one of zero size with neither picture nor title.
TEST_P(NavigationBarTest, RightItemStyles) {
    const Phone& phone = GetParam();
    struct Row {
        int style;
        const char* image;
        const char* text;
        ui::Size size;
    };
    const Row rows[] = {
        {3, "refresh.png", nullptr, {30, 30}}, {4, "safari.png", nullptr, {30, 30}},
        {5, "share.png", nullptr, {30, 30}},   {6, "nav_phone_btn.png", nullptr, {30, 30}},
        {7, nullptr, "清空", {30, 18}},        {8, nullptr, "不限", {30, 18}},
        {9, nullptr, "登出", {30, 18}},        {10, nullptr, "提交", {30, 18}},
        {11, nullptr, "忘记密码", {60, 18}},   {12, nullptr, nullptr, {0, 0}},
        {2, nullptr, nullptr, {0, 0}},         {-1, nullptr, nullptr, {0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.style);
        auto bar = barInWindow();
        bar->addRightItemWithStyle(row.style, token, "rightAction:", note(std::to_string(row.style)));
        // A wide text may reach out of its box: style 11 is 60 wide and starts at 20 - 30 = -10.
        const ui::Button& button = *bar->rightBtn();
        // Centred at (20, 32) or (20, 22) in the box whatever its size.
        EXPECT_EQ(button.frame(), (ui::Rect{20 - row.size.width / 2, phone.buttonY - row.size.height / 2,
                                            row.size.width, row.size.height}));
        auto image = button.imageForState(ui::controlState::kNormal);
        // Null marks "no picture" in the table and is turned into "" first, since a null char
        // pointer must not be compared as a string.
        EXPECT_EQ(image ? image->name() : "", row.image ? row.image : "");
        EXPECT_EQ(button.currentTitle(), row.text ? row.text : "");
        if (row.text) {
            EXPECT_EQ(button.titleColorForState(ui::controlState::kNormal),
                      MyNavigationBar::itemTitleColor());
            EXPECT_EQ(button.titleLabel().font(), ui::Font::systemFontOfSize(15));
        }
        // Even a button nobody can see carries the action.
        sent.clear();
        // The event is sent directly because a button of zero size has no area that a tap could
        // hit.
        bar->rightBtn()->sendActionsForControlEvents(ui::controlEvent::kTouchUpInside);
        EXPECT_EQ(sent, std::vector<std::string>{std::to_string(row.style)});
        // The window holds on to its subviews, so without this the bars of earlier styles would
        // pile up under the next one.
        bar->removeFromSuperview();
    }
}

// Texts are 18 high, so their top is the centre less 9: 23 on 7.0 and 13 on 6.1.
TEST_P(NavigationBarTest, TextItemsAndTheTitle) {
    const Phone& phone = GetParam();
    auto bar = barInWindow();
    bar->addLeftItemWithTitle("取消", token, "cancel:", note("cancel"));
    EXPECT_EQ(bar->leftBtn()->frame(), (ui::Rect{9, phone.buttonY - 9, 30, 18}));
    EXPECT_EQ(bar->leftBtn()->currentTitle(), "取消");
    bar->addRightItemWithTitle("完成", token, "done:", note("done"));
    EXPECT_EQ(bar->rightBtn()->frame(), (ui::Rect{5, phone.buttonY - 9, 30, 18}));
    ASSERT_TRUE(ui::test::tapText("完成"));
    EXPECT_EQ(sent, std::vector<std::string>{"done"});

    bar->setTitle("酒店搜索");
    ASSERT_TRUE(bar->titleLabel());
    EXPECT_EQ(bar->titleLabel()->center(), (ui::Point{160, phone.titleY}));
    // Four characters at size 19 make 4 x 19 = 76 points.
    EXPECT_EQ(bar->titleLabel()->frame().size, (ui::Size{76, 23}));
    EXPECT_EQ(bar->titleLabel()->font(), ui::Font::systemFontOfSize(19));
    EXPECT_EQ(bar->titleLabel()->textColor(), ui::Color::blackColor());
    // A second title replaces the first instead of lying over it.
    bar->setTitle("北京");
    EXPECT_EQ(bar->titleLabel()->center(), (ui::Point{160, phone.titleY}));
    // A title that was covered and not replaced would turn up here as a fourth text.
    EXPECT_EQ(ui::test::visibleTexts(*bar), (std::vector<std::string>{"取消", "北京", "完成"}));
    // A long title keeps to 220 points and one line of 40.
    bar->setTitle("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十");
    // Eleven whole characters make 11 x 19 = 209; a twelfth would need 228, more than the 220
    // allowed.
    EXPECT_EQ(bar->titleLabel()->frame().size, (ui::Size{209, 23}));
}

TEST_P(NavigationBarTest, TheMessageBadgeOnTheLeftButton) {
    auto bar = barInWindow();
    bar->setMessageBox(3); // no left button yet: nothing
    EXPECT_EQ(bar->messageBox(), nullptr);
    bar->addLeftItemWithStyle(MyNavigationBar::kLeftMenu, token, "menuItemClicked:", note("menu"));

    const auto rgb = [](double r, double g, double b) { return ui::Color::colorWithRGB255(r, g, b); };
    struct Row {
        int count;
        const char* shown;
        ui::Color plate;
        ui::Color text;
    };
    // 1000 is still shown as it is, and 1001 is the first value tried that reads "999". 0 and 1000
    // share a plate colour, as do 7 and -3, and 14 has black text on its yellow plate. Zero and
    // negative counts get a badge too.
    const Row rows[] = {
        {1000, "1000", rgb(74, 135, 18), ui::Color::whiteColor()},
        {1001, "999", rgb(0, 87, 84), ui::Color::whiteColor()},
        {7, "7", rgb(0, 51, 84), ui::Color::whiteColor()},
        {3, "3", rgb(148, 173, 31), ui::Color::whiteColor()},
        {14, "14", rgb(255, 214, 0), ui::Color::blackColor()},
        {-3, "-3", rgb(0, 51, 84), ui::Color::whiteColor()},
        {0, "0", rgb(74, 135, 18), ui::Color::whiteColor()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.count);
        // All rows go to the same bar, so each call after the first also has to deal with the
        // badge already there.
        bar->setMessageBox(row.count);
        const auto& box = bar->messageBox();
        ASSERT_TRUE(box);
        // The badge hangs on the button and not on the item box, so its frame starts from the
        // button's top left corner. The middle of its 24 x 16 plate is (12, 8).
        EXPECT_EQ(box->superview(), bar->leftBtn().get());
        EXPECT_EQ(box->frame(), (ui::Rect{0, 0, 24, 16}));
        EXPECT_EQ(box->count().text(), row.shown);
        EXPECT_EQ(box->count().textColor(), row.text);
        EXPECT_EQ(box->count().center(), (ui::Point{12, 8}));
        ASSERT_TRUE(box->colorful().image());
        EXPECT_EQ(box->colorful().image()->solidColor(), row.plate);
        EXPECT_EQ(box->colorful().frame(), (ui::Rect{0, 0, 24, 16}));
        // One badge at a time.
        std::size_t boxes = 0;
        // The button may hold views of its own, so the badges are picked out by type and not by
        // counting subviews.
        for (const auto& view : bar->leftBtn()->subviews())
            boxes += std::dynamic_pointer_cast<MyNumberBox>(view) ? 1 : 0;
        EXPECT_EQ(boxes, 1u);
    }
    // Measured on the last row, "0": the label is as small as its single digit, while the plate
    // keeps its full size.
    EXPECT_EQ(bar->messageBox()->count().frame().size, (ui::Size{5, 12}));
}

TEST_P(NavigationBarTest, AGoneScreenGetsNoAction) {
    auto bar = barInWindow();
    bar->addLeftItemWithStyle(MyNavigationBar::kLeftBack, token, "goBack:", note("back"));
    // Drops the fixture's reference. A bar that held a shared pointer of its own would keep the
    // token alive, and the action would still run.
    token.reset();
    // The tap still reaches the button; what must fail to happen is the action.
    ASSERT_TRUE(ui::test::tap(*bar->leftBtn()));
    EXPECT_TRUE(sent.empty());
}

// The item's top plus the button's centre equals the title's centre, 0 + 22 = 22 on 6.1 and 10 +
// 32 = 42 on 7.0, so buttons and title share one line. The 7.1.2 row checks that a version of
// three parts is treated like 7.0.
INSTANTIATE_TEST_SUITE_P(Systems, NavigationBarTest,
                         ::testing::Values(Phone{"6.1", 44, 0, 22, 22, "nav_bar_bg.png"},
                                           Phone{"7.0", 64, 10, 32, 42, "nav_bar_7.png"},
                                           Phone{"7.1.2", 64, 10, 32, 42, "nav_bar_7.png"}),
                         [](const auto& info) {
                             // Test names may not contain dots, so "7.1.2" becomes "System7_1_2".
                             std::string name = std::string("System") + info.param.system;
                             for (char& c : name)
                                 c = c == '.' ? '_' : c;
                             return name;
                         });

// Every picture the calendar views, the remote pictures and the bar name is
// in the bundle's manifest.
TEST(ImageManifestOfTheCommonWidgets, EveryNamedPictureLoads) {
    ui::test::resetKit();
    // Must exist before the first picture is loaded, or messages from that load would escape the
    // check at the end.
    core::Log::Capture log;
    const char* names[] = {
        "calendar_normal_btn",
        "calendar_disabled_btn",
        "calendar_checkin_btn",
        "calendar_checkout_btn",
        "hotel_detail_ dash_455x592.png",
        "92-69.png",
        "75-75.png",
        "100-80.png",
        "100-100.png",
        "320-320.png",
        "153x108_app_defaultpng.png",
        "640x360_app_default.png",
        "640x298_app_default.png",
        "640X210_app_default.png",
        "640X426_app_default.png",
        "default153_107.png",
        "nav_menu_btn",
        "nav_back_btn",
        "refresh",
        "safari",
        "share",
        "nav_phone_btn",
        "nav_bar_7.png",
        "nav_bar_bg",
        "comment_box",
    };
    // EXPECT lets the loop go on, so one run lists every picture that fails to load.
    for (const char* name : names)
        EXPECT_TRUE(ui::Image::imageNamed(name)) << name;
    // A picture that loads but leaves a message in the log fails the test as well.
    EXPECT_EQ(log.text(), "");
}

} // namespace
} // namespace lirvo
