/*
 * Builds the search bar container in its two forms, plain and with a left button, and checks both
 * on systems 6.1 and 7.0. Each round switches the version, makes both bars, adds them to the
 * fixture's window and settles, since frames and the older system's button exist only after
 * layout. The checks then follow the left button, which belongs to the container on 7.0 and to the
 * inner bar's text field on 6.1, through a tap and an image change.
 */
#include "src/search/SearchWidgetTest.h"

#include "search/CustomSearchBar.h"
#include "search/CustomSearchBar1.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

namespace lirvo::testing {
namespace {

// The screen behind a bar: its delegate and the target of its left button.
class BarOwner final : public ui::SearchBarDelegate {
public:
    // Counting taps instead of setting a flag lets the test tell one delivery of the tap from two.
    void menu() { ++menuTaps; }
    int menuTaps{0};
};

class SearchBarsTest : public SearchWidgetTest {};

TEST_F(SearchBarsTest, TheBarIsTag1000InBothFormsOnEverySystem) {
    for (const char* version : {"6.1", "7.0"}) {
        SCOPED_TRACE(version);
        // SetUp has already chosen 7.0, so the version must be replaced before the bars are made
        // for the 6.1 round to see it.
        ui::test::useSystemVersion(version);
        const bool seven = std::string(version) == "7.0";
        // A new owner for each round starts the tap count at zero, which the expectation of
        // exactly one tap relies on.
        auto owner = std::make_shared<BarOwner>();
        auto plain =
            CustomSearchBar::initWithFrame({0, 64, 320, 40}, std::weak_ptr<ui::SearchBarDelegate>(owner));
        auto withButton = CustomSearchBar::initWithFrame({0, 120, 320, 36}, "7search_laction_27x143.png",
                                                         owner, "searchLeftAction", &BarOwner::menu);
        window->addSubview(plain);
        window->addSubview(withButton);
        ui::test::settle();

        auto plainBar = std::dynamic_pointer_cast<CustomSearchBar1>(plain->viewWithTag(1000));
        auto buttonBar = std::dynamic_pointer_cast<CustomSearchBar1>(withButton->viewWithTag(1000));
        ASSERT_NE(plainBar, nullptr);
        ASSERT_NE(buttonBar, nullptr);
        // The plain bar is inset by one point on each side: 320 - 2 = 318 wide and 40 - 2 = 38
        // high.
        EXPECT_EQ(plainBar->frame(), (ui::Rect{1, 1, 318, 38}));
        EXPECT_EQ(plainBar->delegate(), owner);
        EXPECT_EQ(buttonBar->delegate(), owner) << "the target is the delegate";
        EXPECT_EQ(plain->backgroundColor(), ui::Color::whiteColor());
        EXPECT_EQ(plain->customLeftButtom(), nullptr);
        EXPECT_EQ(plainBar->customLeftButtom(), nullptr) << "no image, no left button";

        std::shared_ptr<ui::Button> left;
        if (seven) {
            EXPECT_EQ(plainBar->searchBarStyle(), ui::SearchBarStyle::Minimal);
            // The bar gives up 50 points on the left, leaving 320 - 50 = 270.
            EXPECT_EQ(buttonBar->frame(), (ui::Rect{50, 0, 270, 36}));
            left = withButton->customLeftButtom();
            ASSERT_NE(left, nullptr);
            // The button is centred by height: 36 / 2 - 14 = 4 above and below its 28 points.
            EXPECT_EQ(left->frame(), (ui::Rect{5, 36.0 / 2 - 14, 50, 28}));
            EXPECT_EQ(buttonBar->customLeftButtom(), nullptr);
        } else {
            EXPECT_TRUE(
                ui::test::findViewsByClassName(*plainBar, ui::SearchBar::kBackgroundClassName).empty());
            EXPECT_TRUE(
                ui::test::findViewsByClassName(*buttonBar, ui::SearchBar::kBackgroundClassName).empty());
            // Here the bar keeps the full width, because the button sits inside the text field as
            // its left view.
            EXPECT_EQ(buttonBar->frame(), (ui::Rect{0, 0, 320, 36}));
            EXPECT_EQ(withButton->customLeftButtom(), nullptr);
            left = buttonBar->customLeftButtom();
            ASSERT_NE(left, nullptr) << "made at the first layout";
            EXPECT_EQ(left->tag(), CustomSearchBar1::kLeftButtonTag);
            EXPECT_EQ(left->frame().width(), 50);
            EXPECT_EQ(left->frame().height(), 28);
            EXPECT_EQ(buttonBar->searchField().leftView(), left);
            EXPECT_EQ(buttonBar->searchField().leftViewMode(), ui::TextFieldViewMode::Always);
            ui::test::settle();
            EXPECT_EQ(buttonBar->customLeftButtom(), left) << "made once";
        }
        EXPECT_EQ(left->backgroundImageForState(ui::controlState::kNormal)->name(),
                  "7search_laction_27x143.png");
        ASSERT_TRUE(ui::test::tap(*left)) << ui::test::lastRefusal();
        EXPECT_EQ(owner->menuTaps, 1);
        // Despite the setter's name, it is the left button whose image changes, and the button
        // already on screen is updated in place.
        withButton->setRightButtonImage("7search_name_27x143.png");
        EXPECT_EQ(left->backgroundImageForState(ui::controlState::kNormal)->name(),
                  "7search_name_27x143.png");

        plainBar->setShowsCancelButton(true);
        ui::test::settle();
        if (!seven) {
            EXPECT_EQ(plainBar->cancelButton().titleForState(ui::controlState::kNormal), "取消");
            EXPECT_EQ(plainBar->cancelButton().titleForState(ui::controlState::kHighlighted), "取消");
            EXPECT_EQ(plainBar->cancelButton().backgroundImageForState(ui::controlState::kNormal)->name(),
                      "searchCancelButton.png");
        }
        // The window outlives the round, so the bars must leave it before the next version's bars
        // are added.
        plain->removeFromSuperview();
        withButton->removeFromSuperview();
    }
}

} // namespace
} // namespace lirvo::testing
