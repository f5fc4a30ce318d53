/*
 * Checks a table view from its data source to the cells on the screen: which rows it asks for, how
 * it recycles cells, and how it lays out, selects, deletes and jumps between sections. The fixture
 * joins a table ten rows high to one Rows object that supplies the data and also records what the
 * table asks and reports. Tests change that data, call reloadData() to make the table take it in,
 * then act through the touch helpers and compare the records with the layout. Some swap in a data
 * source of their own.
 */
#include "platform/ui/KitTest.h"

#include "core/Log.h"
#include "ui/TableView.h"
#include "ui/TableViewCommitEditing.h"
#include "uitest/Tables.h"
#include "uitest/ViewTree.h"

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace ui;

namespace {

// A list screen's data: one or more sections of named rows, each row a
// cell with the reuse identifier "row" showing its name.
class Rows : public TableViewDataSource, public TableViewDelegate, public TableViewCommitEditing {
public:
    std::vector<std::vector<std::string>> sections;
    // Serves as both the index at the side and the section headers. It is either empty, for no
    // headers, or has one title per section, since headers look it up by section number.
    std::vector<std::string> indexTitles;
    // Unset leaves the height to the table, which gives a titled header 22 points; 0 removes the
    // header.
    std::optional<double> headerHeight;
    // Keeps repeats: a row that leaves the view and comes back can be listed again.
    std::vector<IndexPath> asked;    // rows asked of cellForRowAtIndexPath
    int cellsMade{0};                // cells built new (not recycled)
    std::vector<std::string> events; // selection and scrolling, in order
    // When false, a commit leaves the data as it was, so the table is told of a deletion that did
    // not happen.
    bool dropOnCommit{true};

    static std::vector<std::string> numbered(int count) {
        std::vector<std::string> rows;
        for (int i = 0; i < count; ++i) {
            rows.push_back("hotel " + std::to_string(i));
        }
        return rows;
    }

    int numberOfSectionsInTableView(TableView&) override { return static_cast<int>(sections.size()); }
    int numberOfRowsInSection(TableView&, int section) override {
        return static_cast<int>(sections[static_cast<std::size_t>(section)].size());
    }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table,
                                                         const IndexPath& indexPath) override {
        asked.push_back(indexPath);
        // Takes a recycled cell if the table has one to spare, so cellsMade grows only when it has
        // none.
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "row");
            ++cellsMade;
        }
        // Set on every call, because a recycled cell still carries the text of its former row.
        cell->textLabel().setText(
            sections[static_cast<std::size_t>(indexPath.section)][static_cast<std::size_t>(indexPath.row)]);
        return cell;
    }
    std::optional<std::string> titleForHeaderInSection(TableView&, int section) override {
        if (indexTitles.empty()) {
            return std::nullopt;
        }
        return indexTitles[static_cast<std::size_t>(section)];
    }
    std::vector<std::string> sectionIndexTitlesForTableView(TableView&) override { return indexTitles; }
    std::optional<double> heightForHeaderInSection(TableView&, int) override { return headerHeight; }
    void commitEditingStyle(TableView& table, TableViewCellEditingStyle,
                            const IndexPath& indexPath) override {
        events.push_back("commit " + indexPath.description());
        // The data must shrink before the table is told: it compares the source's row count with
        // the count it expects after the deletion.
        if (dropOnCommit) {
            auto& rows = sections[static_cast<std::size_t>(indexPath.section)];
            rows.erase(rows.begin() + indexPath.row);
        }
        table.deleteRowsAtIndexPaths({indexPath}, TableViewRowAnimation::Fade);
    }
    void didSelectRowAtIndexPath(TableView& table, const IndexPath& indexPath) override {
        // The table gives no cell for a row out of view, hence the null check below. The suffix
        // would reveal a cell still highlighted when the selection is reported.
        auto cell = table.cellForRowAtIndexPath(indexPath);
        events.push_back("select " + indexPath.description() +
                         (cell && cell->isHighlighted() ? " highlighted" : ""));
    }
    void didDeselectRowAtIndexPath(TableView&, const IndexPath& indexPath) override {
        events.push_back("deselect " + indexPath.description());
    }
    void scrollViewDidScroll(ScrollView& scrollView) override {
        events.push_back("scroll " + formatNumber(scrollView.contentOffset().y));
    }
};

// A cell that records how the table marks it.
class MarkedTableCell : public TableViewCell {
public:
    using TableViewCell::TableViewCell;
    std::vector<std::string> marks;
    void setHighlighted(bool highlighted, bool animated) override {
        // The base class goes first, so a mark is noted after the state has changed; the same
        // holds for selection below.
        TableViewCell::setHighlighted(highlighted, animated);
        marks.push_back(highlighted ? "highlight" : "unhighlight");
    }
    void setSelected(bool selected, bool animated) override {
        TableViewCell::setSelected(selected, animated);
        marks.push_back(selected ? "select" : "deselect");
    }
};

class TableViewTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // The data is in place before the table gets its source. No reload happens here: a test
        // first adjusts the rows and then calls reloadData() itself.
        rows->sections = {Rows::numbered(200)};
        table->setDataSource(rows);
        // The same object is the delegate, so scrolling lands in the same events list as selection
        // and keeps its order.
        table->setDelegate(rows);
        window->addSubview(table);
    }

    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    // 440 points high: ten rows of 44 fill it exactly.
    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect{0, 20, 320, 440});
};

TEST_F(TableViewTest, ATableOfTwoHundredRowsBuildsOnlyTheVisibleRowsAndReusesThemWhileScrolling) {
    table->reloadData();
    EXPECT_EQ(table->contentSize(), (Size{320, 200 * 44}));
    EXPECT_EQ(rows->asked.size(), 10u);
    EXPECT_EQ(rows->cellsMade, 10);
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), (IndexPath{0, 0}));
    EXPECT_EQ(table->indexPathsForVisibleRows().back(), (IndexPath{0, 9}));
    // Row 3 starts at 3 x 44 = 132 in the table's content; the table's own place at y 20 in the
    // window plays no part.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3})->frame(), (Rect{0, 132, 320, 44}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 10}), nullptr);

    // Half a row down: row 10 peeks in at the bottom.
    table->setContentOffset({0, 22});
    // The view now covers 22 to 462, and row 10 starts at 440, so eleven rows are partly or wholly
    // in view and an eleventh cell is needed.
    EXPECT_EQ(table->visibleCells().size(), 11u);
    EXPECT_EQ(rows->cellsMade, 11);

    // Scrolling through the whole list builds no further cells.
    for (double y = 44; y <= 200 * 44 - 440; y += 44) {
        test::dragTo(*table, {0, y});
    }
    EXPECT_EQ(table->contentOffset().y, 200 * 44 - 440);
    EXPECT_EQ(rows->cellsMade, 11);
    EXPECT_EQ(table->visibleCells().size(), 10u);
    // Ten cells are in view and the eleventh, made for the half-row position, waits in the pool.
    EXPECT_EQ(table->cellsInViewAndPools(), 11u);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 199})->textLabel().text(), "hotel 199");
    // The set folds repeated requests into one, leaving the number of different rows asked for.
    std::set<IndexPath> distinct(rows->asked.begin(), rows->asked.end());
    EXPECT_EQ(distinct.size(), 200u) << "every row was asked for once it came into view";
}

// A reload (a further page appended) hands each row in view its own cell
// again, so a cell keeps what it shows or loads for its row.
TEST_F(TableViewTest, AReloadGivesEachRowInViewItsOwnCellBack) {
    table->reloadData();
    test::dragTo(*table, {0, 44 * 5});
    // Holds plain pointers because just the identity of the cells is compared, not their content.
    std::map<IndexPath, TableViewCell*> before;
    for (const auto& path : table->indexPathsForVisibleRows())
        before[path] = table->cellForRowAtIndexPath(path).get();
    // The new row goes after the last one, so rows 5 to 14, now in view, keep their index paths.
    rows->sections[0].push_back("hotel 200");
    table->reloadData();
    // Asserted first, so that a lost row stops the test before the cells are looked up and
    // compared one by one.
    ASSERT_EQ(table->indexPathsForVisibleRows().size(), before.size());
    for (const auto& [path, cell] : before)
        EXPECT_EQ(table->cellForRowAtIndexPath(path).get(), cell) << path.row;
}

TEST_F(TableViewTest, ContentSizeCountsTheTableHeaderSectionHeadersRowsAndTheFooterView) {
    rows->sections = {Rows::numbered(3), Rows::numbered(2)};
    rows->indexTitles = {"A", "B"};
    auto footer = View::create({0, 0, 320, 30});
    // A hidden footer still takes its 30 points and is given its place below the last row.
    footer->setHidden(true);
    table->setTableFooterView(footer);
    table->setTableHeaderView(View::create({0, 0, 320, 50}));
    table->reloadData();
    // 50 + (22 + 3 x 44) + (22 + 2 x 44) + 30
    EXPECT_EQ(table->contentSize().height, 50 + 22 + 132 + 22 + 88 + 30);
    EXPECT_EQ(table->rectForHeaderInSection(1), (Rect{0, 50 + 22 + 132, 320, 22}));
    EXPECT_EQ(footer->frame(), (Rect{0, 50 + 22 + 132 + 22 + 88, 320, 30}));
    // The whole content is 344 points high and fits into the 440 of the table, so each header and
    // row appears, from top to bottom.
    EXPECT_EQ(test::visibleTexts(*table),
              (std::vector<std::string>{"A", "hotel 0", "hotel 1", "hotel 2", "B", "hotel 0", "hotel 1"}));

    rows->headerHeight = 0; // "no header": a height of 0 means none
    table->reloadData();
    // The titles are still there, but both headers of 22 points are gone: 344 - 44 = 300.
    EXPECT_EQ(table->contentSize().height, 50 + 132 + 88 + 30);
}

TEST_F(TableViewTest, TappingARowHighlightsSelectsAndUnhighlightsItWhenSelectionIsAllowed) {
    // Keeps the data and event records of Rows but builds a fresh cell per request without asking
    // for a recycled one, so a cell's marks start empty.
    struct MarkedRows : Rows {
        std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&,
                                                             const IndexPath& indexPath) override {
            auto cell = std::make_shared<MarkedTableCell>(TableViewCellStyle::Default, "");
            cell->textLabel().setText(sections[0][static_cast<std::size_t>(indexPath.row)]);
            return cell;
        }
    };
    auto marked = std::make_shared<MarkedRows>();
    marked->sections = {Rows::numbered(30)};
    table->setDataSource(marked);
    table->setDelegate(marked);
    table->reloadData();

    ASSERT_TRUE(test::tapRow(*table, {0, 2}));
    auto cell = std::dynamic_pointer_cast<MarkedTableCell>(table->cellForRowAtIndexPath({0, 2}));
    // The highlight of the touch is gone before the selection is set, so the "select" event below
    // carries no "highlighted" suffix.
    EXPECT_EQ(cell->marks, (std::vector<std::string>{"highlight", "unhighlight", "select"}));
    EXPECT_TRUE(cell->isSelected());
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));

    // A row out of view is scrolled in first; the earlier selection goes.
    ASSERT_TRUE(test::tapRow(*table, {0, 25}));
    // Row 25 ends at 26 x 44 = 1144, so the table scrolls just far enough to show it at the
    // bottom: 1144 - 440 = 704. The old row is deselected before the new one is selected.
    EXPECT_EQ(marked->events,
              (std::vector<std::string>{"select {0, 2}", "scroll 704", "deselect {0, 2}", "select {0, 25}"}));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 25}).maxY(), table->contentOffset().y + 440);

    table->setAllowsSelection(false);
    // Cleared so that the empty list below proves the refused tap neither scrolled nor selected.
    // Row 24 is already in view, directly above row 25.
    marked->events.clear();
    EXPECT_FALSE(test::tapRow(*table, {0, 24}));
    EXPECT_TRUE(marked->events.empty());
    EXPECT_FALSE(test::tapRow(*table, {0, 30})) << "no such row";
    table->setHidden(true);
    // Selection is allowed again before the last tap, so that hiding alone explains its refusal.
    table->setAllowsSelection(true);
    EXPECT_FALSE(test::tapRow(*table, {0, 24})) << "a hidden table cannot be touched";
}

TEST_F(TableViewTest, CommittingADeleteRemovesTheRowAndKeepsTheOthersInPlace) {
    rows->sections = {{"北京", "上海", "广州"}};
    table->reloadData();
    table->setEditing(true);
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 0})->isEditing());
    ASSERT_TRUE(test::commitDelete(*table, {0, 1}));
    // A single entry: deleting reports neither a scroll nor a selection.
    EXPECT_EQ(rows->events, std::vector<std::string>{"commit {0, 1}"});
    EXPECT_EQ(test::rowTexts(*table, 0), (std::vector<std::string>{"北京", "广州"}));
    // The row that was third moves up into second place, and two rows leave 2 x 44 = 88 points of
    // content.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->frame().y(), 44);
    EXPECT_EQ(table->contentSize().height, 88);
}

TEST_F(TableViewTest, ADeleteTheDataSourceDidNotMakeIsRefusedAndTheTableReloads) {
    rows->sections = {{"北京", "上海", "广州"}};
    rows->dropOnCommit = false;
    table->reloadData();
    // Capturing starts before the commit, because the complaint is logged while the commit runs.
    core::Log::Capture log;
    // The helper still succeeds, since the commit did reach the data source. The refusal comes
    // later, when the source reports 3 rows where 2 were expected.
    ASSERT_TRUE(test::commitDelete(*table, {0, 1}));
    EXPECT_NE(log.text().find("invalid number of rows in section 0"), std::string::npos) << log.text();
    EXPECT_EQ(test::rowTexts(*table, 0), (std::vector<std::string>{"北京", "上海", "广州"}));
    // Rows run from 0 to 2, so a deletion of row 7 is turned down with false.
    EXPECT_FALSE(table->deleteRowsAtIndexPaths({{0, 7}}, TableViewRowAnimation::Fade));
}

TEST_F(TableViewTest, OnlyADataSourceThatCommitsEditingGetsTheDeleteControl) {
    struct ReadOnlyRows : TableViewDataSource {
        int numberOfRowsInSection(TableView&, int) override { return 3; }
        std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath&) override {
            return std::make_shared<TableViewCell>();
        }
    };
    auto readOnly = std::make_shared<ReadOnlyRows>();
    // The delegate is still the Rows object, which can commit edits. The refusal below therefore
    // shows that the data source is the one that decides.
    table->setDataSource(readOnly);
    table->reloadData();
    EXPECT_FALSE(test::commitDelete(*table, {0, 0}));
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
}

TEST_F(TableViewTest, ASectionIndexTitleScrollsItsSectionToTheTopWithinTheContent) {
    rows->sections = {Rows::numbered(5), Rows::numbered(5), Rows::numbered(5), Rows::numbered(1)};
    rows->indexTitles = {"当前", "热门", "A", "B"};
    table->reloadData();
    EXPECT_EQ(table->sectionIndexTitles(), rows->indexTitles);
    ASSERT_TRUE(test::tapSectionIndexTitle(*table, "热门"));
    // The second section starts after one header and five rows: 22 + 220 = 242, which is within
    // the range.
    EXPECT_EQ(table->contentOffset().y, 22 + 5 * 44);
    ASSERT_TRUE(test::tapSectionIndexTitle(*table, "B"));
    // Section "B" starts at 3 x 242 = 726, but the content is 792 high, so the offset stops at 792
    // - 440 = 352.
    EXPECT_EQ(table->contentOffset().y, table->contentSize().height - 440) << "no further than the end";
    EXPECT_EQ(rows->events.back(), "scroll " + formatNumber(table->contentSize().height - 440));
    EXPECT_FALSE(test::tapSectionIndexTitle(*table, "Z"));
}

TEST_F(TableViewTest, RowTextsReadOnlyTheRowsOnTheScreenWithoutMakingOrTakingCells) {
    rows->sections = {Rows::numbered(12)};
    table->reloadData();
    // Both counts are noted after the reload, so what is compared below is the effect of reading
    // the texts alone.
    const int made = rows->cellsMade;
    const auto asked = rows->asked.size();
    auto texts = test::rowTexts(*table, 0);
    ASSERT_EQ(texts.size(), 10u) << "440 points of 44-point rows";
    EXPECT_EQ(texts.front(), "hotel 0");
    EXPECT_EQ(texts.back(), "hotel 9");
    EXPECT_EQ(rows->cellsMade, made) << "no cell made for rows out of view";
    EXPECT_EQ(rows->asked.size(), asked) << "nor asked of the data source";

    // Scrolled to the end: the rows now in view, their cells from the pool.
    ASSERT_TRUE(test::dragTo(*table, {0, 88}));
    auto rowsInView = test::visibleRows(*table);
    ASSERT_EQ(rowsInView.size(), 10u);
    EXPECT_EQ(rowsInView.front().indexPath, (IndexPath{0, 2}));
    EXPECT_EQ(rowsInView.back().text, "hotel 11");
    // Noted after the scroll, when rows have left the view and cells may lie in the pool; reading
    // must not take them out.
    const auto pooled = table->cellsInViewAndPools();
    test::rowTexts(*table, 0);
    EXPECT_EQ(table->cellsInViewAndPools(), pooled) << "the pool is left alone";
}

TEST_F(TableViewTest, ANilCellIsReportedAndTheRowKeepsItsPlace) {
    struct Holes : TableViewDataSource {
        int numberOfRowsInSection(TableView&, int) override { return 2; }
        std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&,
                                                             const IndexPath& indexPath) override {
            // Row 0 gets no cell and row 1 an ordinary one, so the test can see whether the gap
            // affects the row after it.
            return indexPath.row == 0 ? nullptr : std::make_shared<TableViewCell>();
        }
    };
    auto holes = std::make_shared<Holes>();
    table->setDataSource(holes);
    core::Log::Capture log;
    table->reloadData();
    EXPECT_NE(log.text().find("gave no cell for row {0, 0}"), std::string::npos);
    // Row 1 still starts at 44, so the row without a cell keeps its full height in the layout.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->frame().y(), 44);
}

} // namespace
