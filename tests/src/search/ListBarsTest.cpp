/*
 * Checks the small views around the hotel list: the distance panel with its slider, the sort bar,
 * the list tabs, the drop-down, the location strip and the keyword box. Layout, images and titles
 * are compared right after construction, mostly without a window. Views that are to be touched are
 * added to the fixture's window first. In the panel a choice travels from the slider, as a label,
 * to the panel, which turns it into metres and tells its delegate.
 */
#include "SearchWidgetTest.h"

#include "search/LocationPanelView.h"
#include "search/MyListTabView.h"
#include "search/MySearchView.h"
#include "search/MySelectView.h"
#include "search/MyTabBarView.h"
#include "search/PricePanelView.h"
#include "ui/Keyboard.h"
#include "uitest/TextInput.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

namespace lirvo::testing {
namespace {

using ListBarsTest = SearchWidgetTest;

// Keeps each value it is told in order, so a test can check both what was reported and how often.
class RadiusListener final : public PricePanelViewDelegate {
public:
    void priceSelectResult(const std::string& value) override { told.push_back(value); }
    std::vector<std::string> told;
};

class PricePanelViewTest : public SearchWidgetTest {
protected:
    // The base set-up comes first because the panel is added to the window inherited from it. The
    // listener is connected before any test acts, so no report is missed.
    void SetUp() override {
        SearchWidgetTest::SetUp();
        panel = PricePanelView::create({0, 100, 320, 72});
        panel->setDelegate(listener);
        window->addSubview(panel);
        ui::test::settle();
    }

    std::shared_ptr<PricePanelView> panel;
    // The panel takes its delegate as a weak pointer, so the fixture has to own the listener for
    // as long as reports are expected.
    std::shared_ptr<RadiusListener> listener = std::make_shared<RadiusListener>();
};

TEST_F(PricePanelViewTest, ThePanelStartsOnFiveHundredMetres) {
    MySliderView& slider = panel->sliderView();
    EXPECT_EQ(slider.frame(), (ui::Rect{21, 10, 277, 40}));
    EXPECT_EQ(slider.dataArray(),
              (std::vector<std::string>{"500米内", "1公里内", "3公里内", "5公里内", "10公里内"}));
    EXPECT_EQ(slider.result(), "500米内");
    // This link carries the slider's answers to the panel; without it a tap on a dot would never
    // reach the listener.
    EXPECT_EQ(slider.delegate().get(), panel.get());
    EXPECT_EQ(panel->image()->name(), "list_price_panel_bg.png");
    EXPECT_TRUE(panel->isUserInteractionEnabled());
    EXPECT_EQ(panel->value(), "");
}

TEST_F(PricePanelViewTest, AValueMovesTheSliderOnlyWhenItIsAStep) {
    // The steps are 500, 1000, 3000, 5000 and 10000 metres. 2000 is none of them, so the panel
    // stores it while the slider stays put and the listener hears nothing.
    panel->setValue("2000");
    EXPECT_EQ(panel->value(), "2000") << "kept all the same";
    EXPECT_EQ(panel->sliderView().result(), "500米内");
    EXPECT_TRUE(listener->told.empty());

    // A value that is a step moves the slider, and that move is reported like a tap, so the owner
    // is told the value it has just set.
    panel->setValue("10000");
    EXPECT_EQ(panel->sliderView().result(), "10公里内");
    EXPECT_EQ(panel->sliderView().selectHandler()->center().x, 270);
    EXPECT_EQ(listener->told, std::vector<std::string>{"10000"});

    panel->setValue("10000");
    EXPECT_EQ(listener->told.size(), 1u) << "the value it holds changes nothing";
}

TEST_F(PricePanelViewTest, TheSlidersAnswerReachesTheListAsMetres) {
    // Dot 2 is the third label, 3 kilometres, which is reported as 3000.
    ASSERT_TRUE(ui::test::tap(*panel->sliderView().dotArray()[2]));
    EXPECT_EQ(listener->told, std::vector<std::string>{"3000"});
    EXPECT_EQ(panel->value(), "") << "the panel keeps only what its owner sets";

    panel->setValue("5000");
    // Setting 5000 has already reported 5000. Without clearing, the check could not tell that
    // report from the one caused by the unknown label.
    listener->told.clear();
    panel->sliderViewResult("2公里内");
    EXPECT_EQ(listener->told, std::vector<std::string>{"5000"}) << "no step: the panel's own value";
}

TEST_F(PricePanelViewTest, ADelegateThatDoesNotListenHearsNothing) {
    // Overrides nothing, so the delegate's method must have a default body; listening is optional.
    struct Deaf final : PricePanelViewDelegate {};
    auto deaf = std::make_shared<Deaf>();
    panel->setDelegate(deaf);
    ASSERT_TRUE(ui::test::tap(*panel->sliderView().dotArray()[1]));
    // An empty weak pointer disconnects the delegate altogether. The slider must still move, here
    // to its fourth label, with nobody to tell.
    panel->setDelegate(std::weak_ptr<PricePanelViewDelegate>());
    ASSERT_TRUE(ui::test::tap(*panel->sliderView().dotArray()[3]));
    EXPECT_EQ(panel->sliderView().result(), "5公里内");
    EXPECT_TRUE(listener->told.empty());
}

// The four tabs are 79 wide with uneven gaps of 1.5, 0.8 and 1.2 points, so the last one ends at
// 319.5 of the bar's 320.
TEST_F(ListBarsTest, TheSortBarHasFourTabsTwoWithIcons) {
    auto bar = std::make_shared<MyTabBarView>(ui::Rect{0, 64, 320, 37});
    const ui::Rect frames[] = {{0, 0, 79, 37}, {80.5, 0, 79, 37}, {160.3, 0, 79, 37}, {240.5, 0, 79, 37}};
    // The first two tabs share one pressed image and the last two another; each tab uses its image
    // for both the selected and the highlighted state.
    const char* pressed[] = {"list_tab_0x214.png", "list_tab_0x214.png", "list_tab_161x214.png",
                             "list_tab_161x214.png"};
    const std::shared_ptr<ui::Button> buttons[] = {bar->button0(), bar->button1(), bar->button2(),
                                                   bar->button3()};
    for (int i = 0; i < 4; ++i) {
        const auto& button = buttons[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(button->frame(), frames[i]);
        EXPECT_EQ(button->backgroundImageForState(ui::controlState::kSelected)->name(), pressed[i]);
        EXPECT_EQ(button->backgroundImageForState(ui::controlState::kHighlighted)->name(), pressed[i]);
        EXPECT_EQ(button->backgroundImageForState(ui::controlState::kNormal), nullptr);
        EXPECT_EQ(button->titleColorForState(ui::controlState::kNormal), ui::Color::blackColor());
        EXPECT_EQ(button->titleColorForState(ui::controlState::kSelected), ui::Color::whiteColor());
        EXPECT_EQ(button->titleLabel().font(), ui::Font::systemFontOfSize(14));
        EXPECT_EQ(button->currentTitle(), "") << "the screen titles them";
    }
    EXPECT_EQ(bar->button3()->tag(), 30);
    // The icon is a subview of its button, so its frame is in the button's coordinates. Both icons
    // are centred in the height of 37: 13.5 + 5 and 13 + 5.5 both give 18.5.
    EXPECT_EQ(bar->icon2()->superview(), bar->button2().get());
    EXPECT_EQ(bar->icon2()->frame(), (ui::Rect{56, 13.5, 7, 10}));
    EXPECT_EQ(bar->icon2()->image()->name(), "sift_up_icon_427x240.png");
    EXPECT_EQ(bar->icon3()->frame(), (ui::Rect{56, 13, 7, 11}));
    EXPECT_EQ(bar->icon3()->image()->name(), "price_icon_587x241.png");
    EXPECT_TRUE(bar->isUserInteractionEnabled());

    // The screen connects them; a tap goes through the bar.
    int sorts = 0;
    bar->button1()->addAction(
        "tabBarViewGradeButtonClicked:", [&](ui::Control&, const ui::Event*) { ++sorts; },
        ui::controlEvent::kTouchUpInside);
    // The bar leaves its titles empty, and the tap below looks the button up by its text, so a
    // title has to be set first.
    bar->button1()->setTitle(std::string("评分"), ui::controlState::kNormal);
    window->addSubview(bar);
    ASSERT_TRUE(ui::test::tapText("评分")) << ui::test::lastRefusal();
    EXPECT_EQ(sorts, 1);
}

TEST_F(ListBarsTest, TheListTabsTheKeywordBoxAndItsDropDown) {
    // The button frames start from the view's own corner, not from its place at 100, 20: the width
    // of 120 is split into two halves of 60.
    MyListTabView tabs({100, 20, 120, 30});
    EXPECT_EQ(tabs.tabButton0()->frame(), (ui::Rect{0, 0, 60, 30}));
    EXPECT_EQ(tabs.tabButton1()->frame(), (ui::Rect{60, 0, 60, 30}));
    EXPECT_EQ(tabs.tabButton0()->currentTitle(), "全部");
    EXPECT_EQ(tabs.tabButton1()->currentTitle(), "推荐");
    EXPECT_EQ(tabs.tabButton1()->titleColorForState(ui::controlState::kSelected), ui::Color::whiteColor());

    MySelectView select({10, 75, 100, 90});
    EXPECT_EQ(select.image()->name(), "search_select_bg_17x200.png");
    EXPECT_EQ(select.button0()->frame(), (ui::Rect{0, 12, 100, 25}));
    EXPECT_EQ(select.button1()->frame(), (ui::Rect{0, 40, 100, 25}));
    EXPECT_EQ(ui::test::visibleTexts(select), (std::vector<std::string>{"酒店位置", "酒店名称"}));

    // Icon, title and refresh button share the middle line of the 35-point strip: 6.5 + 11, 10 +
    // 7.5 and 1.5 + 16 each give 17.5. The title spans the full width, so its centred text stays
    // in the middle of the strip whatever the icons take.
    LocationPanelView strip({0, 101, 320, 35});
    EXPECT_EQ(strip.image()->name(), "list_location_bg.png");
    EXPECT_EQ(strip.iconView()->frame(), (ui::Rect{10, 6.5, 22, 22}));
    EXPECT_EQ(strip.iconView()->image()->name(), "location_mark.png");
    EXPECT_EQ(strip.titleLabel()->frame(), (ui::Rect{0, 10, 320, 15}));
    EXPECT_EQ(strip.titleLabel()->font(), ui::Font::fontWithName("Helvetica", 12));
    EXPECT_EQ(strip.titleLabel()->textColor(), ui::Color::whiteColor());
    EXPECT_EQ(strip.titleLabel()->textAlignment(), ui::TextAlignment::Center);
    EXPECT_EQ(strip.refreshButton()->frame(), (ui::Rect{273, 1.5, 32, 32}));
    EXPECT_EQ(strip.refreshButton()->backgroundImageForState(ui::controlState::kNormal)->name(),
              "location_refresh.png");
}

TEST_F(ListBarsTest, TheKeywordBoxPlacesItsIconFromItsOwnOrigin) {
    auto box = MySearchView::create({11, 69, 250, 30});
    EXPECT_EQ(box->image()->name(), "search_text_22x138.png");
    EXPECT_EQ(box->iconView()->frame(), (ui::Rect{2, -18, 65, 24}));
    EXPECT_EQ(box->iconView()->image()->name(), "search_status_27x143.png");
    EXPECT_EQ(box->listButton()->frame(), (ui::Rect{10, -18, 56, 24}));
    EXPECT_EQ(box->listButton()->currentTitle(), "位置");
    window->addSubview(box);
    // The same frames seen from the window: the box's origin 11, 69 plus the icon's 2, -18 gives
    // 13, 51, and plus the button's 10, -18 gives 21, 51.
    EXPECT_EQ(box->iconView()->convertPointToView({0, 0}, window.get()), (ui::Point{13, 51}));
    EXPECT_EQ(box->listButton()->convertPointToView({0, 0}, window.get()), (ui::Point{21, 51}));

    auto& field = *box->searchTextField();
    EXPECT_EQ(field.frame(), (ui::Rect{75, 5, 165, 30}));
    EXPECT_EQ(field.placeholder(), "请输入关键字");
    EXPECT_EQ(field.returnKeyType(), ui::ReturnKeyType::Search);
    // The box is the delegate of its own field, so it is the box that handles the return key
    // pressed below.
    EXPECT_EQ(field.delegate().get(), box.get());

    ASSERT_TRUE(ui::test::tapInto(field));
    // The count is in characters: two, although they take six bytes in UTF-8.
    EXPECT_EQ(ui::test::typeText(field, "栖云"), 2u);
    ASSERT_TRUE(ui::test::pressReturn(field));
    EXPECT_FALSE(field.isFirstResponder()) << "the search key puts the keyboard away";
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
}

} // namespace
} // namespace lirvo::testing
