#pragma once

#include "ui/Color.h"
#include "ui/IndexPath.h"
#include "ui/ScrollView.h"
#include "ui/TableViewCell.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

enum class TableViewStyle { Plain = 0, Grouped = 1 };
enum class TableViewCellSeparatorStyle { None = 0, SingleLine = 1, SingleLineEtched = 2 };
enum class TableViewScrollPosition { None = 0, Top = 1, Middle = 2, Bottom = 3 };
enum class TableViewRowAnimation { Fade = 0, Right, Left, Top, Bottom, None, Middle, Automatic = 100 };

// A scrolling list of rows in sections (plain style). The content, from top
// to bottom: the table header view, then per section its header, its rows
// and its footer, then the table footer view; the content size follows.
//
// Cells exist only for rows inside the visible rect (the bounds): rows that
// come into view are asked of the data source, rows that leave it go to the
// recycling pool of their reuse identifier (cells without one are dropped).
// Section headers and footers are built for every section on reload.
//
// The data source and the delegate are weak.
class TableView : public ScrollView {
public:
    static constexpr double kDefaultRowHeight = 44;           // points
    static constexpr double kDefaultSectionHeaderHeight = 22; // points
    static constexpr double kDefaultSectionFooterHeight = 22; // points
    // The index title that shows as the search symbol (a magnifier); a data
    // source puts it first among its section index titles.
    static constexpr const char* kIndexSearch = "{search}";
    // The delete confirmation's title when the delegate gives none.
    static constexpr const char* kDefaultDeleteConfirmationTitle = "Delete";

    explicit TableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);

    TableViewStyle style() const { return m_style; }

    // ---- data source and delegate (weak) ----
    std::shared_ptr<TableViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(const std::weak_ptr<TableViewDataSource>& dataSource) { m_dataSource = dataSource; }
    std::shared_ptr<TableViewDelegate> delegate() const { return m_delegate.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(const std::weak_ptr<TableViewDelegate>& delegate);

    // ---- data ----
    // Asks the data source again for everything: counts, heights, titles,
    // headers and the visible rows. Visible cells go to the pool first.
    void reloadData();
    int numberOfSections();
    int numberOfRowsInSection(int section);
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // Removes rows whose data the data source has already dropped. The data
    // source's new counts must equal the old ones less the rows deleted in
    // each section; otherwise the update is refused: logged, the table
    // reloads from the data source as it now stands, and the answer is false.
    bool deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);

    // ---- rows on the screen ----
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    // The cell of a visible row, else nullptr.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell);
    std::optional<IndexPath> indexPathForRowAtPoint(Point point);
    Rect rectForRowAtIndexPath(const IndexPath& indexPath);
    Rect rectForSection(int section);
    Rect rectForHeaderInSection(int section);
    Rect rectForFooterInSection(int section);
    void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);
    // How many cells the table has made itself or been handed by the data
    // source (for tests of recycling): cells in view plus cells in the pools.
    std::size_t cellsInViewAndPools() const;

    // ---- appearance ----
    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height) { m_rowHeight = height; }
    double sectionHeaderHeight() const { return m_sectionHeaderHeight; }
    void setSectionHeaderHeight(double height) { m_sectionHeaderHeight = height; }
    double sectionFooterHeight() const { return m_sectionFooterHeight; }
    void setSectionFooterHeight(double height) { m_sectionFooterHeight = height; }
    TableViewCellSeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style) { m_separatorStyle = style; }
    const std::optional<Color>& separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(std::optional<Color> color) { m_separatorColor = color; }
    const EdgeInsets& separatorInset() const { return m_separatorInset; }
    void setSeparatorInset(const EdgeInsets& insets) { m_separatorInset = insets; }
    const std::shared_ptr<View>& tableHeaderView() const { return m_tableHeaderView; }
    void setTableHeaderView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableFooterView() const { return m_tableFooterView; }
    void setTableFooterView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<View> view);
    // The section index titles read on the last reload.
    const std::vector<std::string>& sectionIndexTitles() const { return m_indexTitles; }
    // The header or footer view of a section, or nullptr.
    std::shared_ptr<View> headerViewForSection(int section) const;
    std::shared_ptr<View> footerViewForSection(int section) const;

    // ---- selection and editing ----
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
    bool allowsSelectionDuringEditing() const { return m_allowsSelectionDuringEditing; }
    void setAllowsSelectionDuringEditing(bool allows) { m_allowsSelectionDuringEditing = allows; }
    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    void selectRowAtIndexPath(const IndexPath& indexPath, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing) { setEditing(editing, false); }
    virtual void setEditing(bool editing, bool animated);

    // ---- what a finger does (the test driver) ----
    // A row touched and lifted: the cell highlights; when selection is
    // allowed (in editing mode: during editing) the earlier selection goes
    // (did deselect), the row is selected (did select); the highlight ends.
    // False when selection is not allowed (nothing happens then) or the row
    // does not exist.
    bool userTappedRow(const IndexPath& indexPath);
    // The delete control of a row pressed: only for a data source that
    // commits editing, a row it lets edit and whose editing style is delete.
    bool userCommittedDelete(const IndexPath& indexPath);
    // A title of the section index touched: the table scrolls (not animated)
    // so that the section the data source names starts at the top.
    bool userTappedSectionIndexTitle(const std::string& title);
    // A finger swiped across a row: its cell shows the delete confirmation
    // button, titled by titleForDeleteConfirmationButtonForRowAtIndexPath
    // (only for a data source that commits editing, a row it lets edit and
    // whose editing style is delete). Pressing the button commits the
    // deletion; a touch on a row, a scroll, another swipe or a reload hides
    // it. False when the row cannot be deleted.
    bool userSwipedRow(const IndexPath& indexPath);
    std::optional<IndexPath> deleteConfirmationRow() const { return m_deleteConfirmation; }
    void hideDeleteConfirmation();
    std::string titleForDeleteConfirmationButtonForRowAtIndexPath(const IndexPath& indexPath);

    // A finger on a cell selects its row as on the phone: the cell
    // highlights when the touch begins; when it lifts on the same row the
    // earlier selection goes (did deselect), the highlight ends and the row is
    // selected (did select). Moving off the row or a cancelled touch only
    // takes the highlight away. Touches outside the rows go up the chain.
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

    void layoutSubviews() override;
    std::vector<std::string> dumpFields() const override;

protected:
    void contentOffsetDidChange() override;

private:
    struct Section {
        double top{0}; // content y of the header
        double headerHeight{0};
        std::vector<double> rowTops; // content y of each row
        std::vector<double> rowHeights;
        double footerHeight{0};
        std::shared_ptr<View> header;
        std::shared_ptr<View> footer;
        double bottom() const;
    };

    void ensureLoaded();
    // Counts, heights and header views from the data source; content size.
    void measure();
    // Builds cells for rows now in view, recycles those that left, orders subviews.
    void tile();
    void recycle(const std::shared_ptr<TableViewCell>& cell);
    std::shared_ptr<View> makeTitleView(const std::string& title, bool header) const;
    void placeFixedViews();
    bool isValid(const IndexPath& indexPath) const;
    bool selectionAllowedNow() const;
    bool canDeleteRow(const IndexPath& indexPath);
    void commitDeleteOfRow(const IndexPath& indexPath);
    // The two halves of a row touched: down highlights, up selects.
    void rowTouchDown(const IndexPath& indexPath);
    void rowTouchUp(const IndexPath& indexPath);
    std::optional<IndexPath> rowOfTouch(const TouchSet& touches);

    TableViewStyle m_style{TableViewStyle::Plain};
    std::weak_ptr<TableViewDataSource> m_dataSource;
    std::weak_ptr<TableViewDelegate> m_delegate;
    double m_rowHeight{kDefaultRowHeight};
    double m_sectionHeaderHeight{kDefaultSectionHeaderHeight};
    double m_sectionFooterHeight{kDefaultSectionFooterHeight};
    TableViewCellSeparatorStyle m_separatorStyle{TableViewCellSeparatorStyle::SingleLine};
    std::optional<Color> m_separatorColor;
    EdgeInsets m_separatorInset;
    std::shared_ptr<View> m_tableHeaderView;
    std::shared_ptr<View> m_tableFooterView;
    std::shared_ptr<View> m_backgroundView;
    bool m_allowsSelection{true};
    bool m_allowsSelectionDuringEditing{false};
    bool m_editing{false};
    bool m_loaded{false};
    bool m_tiling{false};
    std::vector<Section> m_sections;
    std::vector<std::string> m_indexTitles;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> m_visible;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> m_pools;
    std::optional<IndexPath> m_selected;
    std::optional<IndexPath> m_touchedRow;         // highlighted under a finger
    std::optional<IndexPath> m_deleteConfirmation; // the row showing its delete button
};

} // namespace ui
