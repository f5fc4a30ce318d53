/*
 * Checks a search controller that places itself between a search bar and the bar's own delegate.
 * One screen object plays the delegate of both and the source of the results, so a typed letter
 * can be followed all the way: the screen is asked whether to reload, supplies new rows, and is
 * told of the change as the bar's delegate too. The fixture wires this up, and the tests then
 * type, change scope, close the search and destroy it.
 */
#include "KitTest.h"

#include "ui/SearchDisplayController.h"
#include "ui/TableViewCell.h"
#include "ui/ViewController.h"
#include "uitest/Tables.h"
#include "uitest/TextInput.h"

#include <string>
#include <vector>

namespace {

// A screen with a search bar over its list: the bar's delegate, the
// search's delegate and the results' source, recording what it is told.
class SearchScreen : public ui::ViewController,
                     public ui::SearchBarDelegate,
                     public ui::SearchDisplayControllerDelegate,
                     public ui::TableViewDataSource {
public:
    int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(results.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&,
                                                             const ui::IndexPath& path) override {
        auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "r");
        cell->textLabel().setText(results[static_cast<std::size_t>(path.row)]);
        return cell;
    }
    bool shouldReloadTableForSearchString(ui::SearchDisplayController&, const std::string& text) override {
        asked.push_back("text " + text);
        // The rows are replaced before the answer is given, so a yes reloads the table with rows
        // for this text. On a no the source has moved on while the table keeps its old count of
        // reloads.
        results = {text + "-1", text + "-2"};
        return reload;
    }
    bool shouldReloadTableForSearchScope(ui::SearchDisplayController&, int scope) override {
        asked.push_back("scope " + std::to_string(scope));
        return reload;
    }
    void textDidChange(ui::SearchBar&, const std::string& text) override { barHeard.push_back(text); }
    // The marker lets a press of the search key be told apart from typed text in the same list.
    void searchBarSearchButtonClicked(ui::SearchBar&) override { barHeard.push_back("<search>"); }

    std::vector<std::string> results;
    std::vector<std::string> asked;
    std::vector<std::string> barHeard;
    bool reload{true};
};

class SearchDisplayControllerTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        screen = std::make_shared<SearchScreen>();
        screen->view()->setFrame(window->bounds());
        window->addSubview(screen->view());
        bar = std::make_shared<ui::SearchBar>(ui::Rect{0, 20, 320, 44});
        // Must come before create(): the search takes over the bar's delegate, and this is the one
        // it passes calls on to and later gives back.
        bar->setDelegate(screen);
        screen->view()->addSubview(bar);
        search = ui::SearchDisplayController::create(bar, screen);
        search->setDelegate(screen);
        search->setSearchResultsDataSource(screen);
        ui::test::settle();
    }

    std::shared_ptr<SearchScreen> screen;
    std::shared_ptr<ui::SearchBar> bar;
    std::shared_ptr<ui::SearchDisplayController> search;
};

TEST_F(SearchDisplayControllerTest, TypingAsksTheDelegateShowsResultsAndStillTellsTheBarsDelegate) {
    EXPECT_FALSE(search->isActive());
    ASSERT_TRUE(ui::test::tapInto(*bar));
    EXPECT_TRUE(search->isActive());
    EXPECT_FALSE(search->searchResultsTableView().isEffectivelyVisible()); // nothing typed yet
    ui::test::typeText(*bar, "ab");
    // Typing goes letter by letter, so "ab" asks twice and reloads twice.
    EXPECT_EQ(screen->asked, (std::vector<std::string>{"text a", "text ab"}));
    EXPECT_EQ(screen->barHeard, (std::vector<std::string>{"a", "ab"}));
    EXPECT_EQ(search->resultsReloadCount(), 2u);
    ui::TableView& results = search->searchResultsTableView();
    EXPECT_TRUE(results.isEffectivelyVisible());
    // The bar runs from 20 to 20 + 44 = 64, and the results fill the screen's view below it.
    EXPECT_EQ(results.frame(), (ui::Rect{0, 64, 320, screen->view()->bounds().size.height - 64}));
    EXPECT_EQ(ui::test::rowTexts(results, 0), (std::vector<std::string>{"ab-1", "ab-2"}));

    // A delegate that says no keeps the table as it was; a scope change asks too.
    screen->reload = false;
    ui::test::typeText(*bar, "c");
    EXPECT_TRUE(search->userSelectedScope(1));
    EXPECT_EQ(search->selectedScopeButtonIndex(), 1);
    EXPECT_EQ(screen->asked.back(), "scope 1");
    // Both the letter "c" and the scope change were asked about and refused, so the count stays at
    // 2.
    EXPECT_EQ(search->resultsReloadCount(), 2u);

    ASSERT_TRUE(ui::test::pressSearch(*bar));
    EXPECT_EQ(screen->barHeard.back(), "<search>");
    // Closing also empties the bar, ends its editing and hides the results, as the next checks
    // show.
    search->setActive(false, true);
    EXPECT_FALSE(search->isActive());
    EXPECT_EQ(bar->text(), "");
    EXPECT_FALSE(bar->isEditing());
    EXPECT_FALSE(results.isEffectivelyVisible());
}

TEST_F(SearchDisplayControllerTest, WhenItGoesTheBarHasItsOwnDelegateBack) {
    // While the search lives, the bar's delegate is not the screen, which still hears of typing
    // because the search forwards it.
    EXPECT_NE(bar->delegate(), std::shared_ptr<ui::SearchBarDelegate>(screen));
    search.reset();
    EXPECT_EQ(bar->delegate(), std::shared_ptr<ui::SearchBarDelegate>(screen));
}

} // namespace
