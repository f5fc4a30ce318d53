/*
 * Shows the rows of a data source while keeping cells only for those in view. measure() asks for
 * counts, heights and titles and stores the resulting positions in m_sections; tile() compares
 * these with the bounds, recycles cells that left, asks for new ones and orders the subviews.
 * reloadData() runs both from the start, while scrolling runs tile() alone. The first load waits
 * for a layout or a query that calls ensureLoaded(). Touches and the user operations share the
 * selected row, the touched row and the row whose delete button shows.
 */
#include "ui/TableView.h"

#include "core/Log.h"
#include "ui/TableViewCommitEditing.h"

#include <algorithm>
#include <set>

namespace ui {

namespace {

constexpr double kTitleInset = 10; // points, left of a section title

// A section's title bar: its label fills it, inset on both sides.
class SectionTitleView final : public View {
public:
    using View::View;
    // Reports the plain view's name, so code that goes by class names sees an ordinary view.
    std::string className() const override { return "UIView"; }
    void layoutSubviews() override {
        if (!subviews().empty()) {
            Rect b = bounds();
            // The first subview is the label makeTitleView() added. A bar 320 wide gives it x 10
            // and width 300.
            subviews().front()->setFrame(
                {kTitleInset, 0, std::max(0.0, b.width() - 2 * kTitleInset), b.height()});
        }
    }
};

} // namespace

// The row tops already include the header, so only a section without rows adds it here. With top
// 100, header 22, two rows of 44 and footer 10, the last row starts at 166 and the bottom is 166 +
// 44 + 10 = 220; without rows it is 100 + 22 + 10 = 132.
double TableView::Section::bottom() const {
    if (rowTops.empty()) {
        return top + headerHeight + footerHeight;
    }
    return rowTops.back() + rowHeights.back() + footerHeight;
}

TableView::TableView(const Rect& frame, TableViewStyle style)
    : ScrollView(frame)
    , m_style(style) {
    // The phone's defaults: a plain table is white, a grouped one shows its grey pattern.
    setBackgroundColor(style == TableViewStyle::Grouped ? Color::groupTableViewBackgroundColor()
                                                        : Color::whiteColor());
}

// The same object also becomes the scroll view's delegate, so it hears of scrolling as well as of
// rows. An empty or expired pointer clears both roles.
void TableView::setDelegate(const std::weak_ptr<TableViewDelegate>& delegate) {
    m_delegate = delegate;
    auto strong = delegate.lock();
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(std::shared_ptr<ScrollViewDelegate>(strong)));
}

void TableView::ensureLoaded() {
    if (!m_loaded) {
        reloadData();
    }
}

void TableView::reloadData() {
    // tile() holds references into m_sections and m_visible while it calls the data source; a
    // reload in the middle would empty both beneath it.
    if (m_tiling) {
        core::Log::line("a table cannot reload while it asks for its cells: " + description());
        return;
    }
    auto self = sharedView(); // the data source may let the table go
    // Set before measure(), so a data source that queries the table while it is being measured
    // does not start another reload through ensureLoaded().
    m_loaded = true;
    // Must come while m_visible still holds the row's cell, or the cell would go into its pool
    // with the delete button showing.
    hideDeleteConfirmation();
    m_touchedRow.reset();
    // Last row first: the pool hands cells out from its end, so each row
    // that stays in view gets its own cell back (and keeps what it loads).
    for (auto it = m_visible.rbegin(); it != m_visible.rend(); ++it) {
        recycle(it->second);
    }
    m_visible.clear();
    m_selected.reset();
    measure();
    tile();
}

// Walks down the content with a running y. With a table header of 50, a section header of 22, two
// rows of 44 and no footer, the section's top is 50, its rows start at 72 and 116, and the next
// section starts at 160. Cells are not touched here, so callers follow with tile().
void TableView::measure() {
    auto source = m_dataSource.lock();
    auto delegate = m_delegate.lock();
    // Clearing m_sections drops only the table's own references; the old title views would stay on
    // the screen if they were not taken out of the view tree first.
    for (auto& section : m_sections) {
        for (auto* view : {section.header.get(), section.footer.get()}) {
            if (view) {
                view->removeFromSuperview();
            }
        }
    }
    m_sections.clear();
    double y = m_tableHeaderView ? m_tableHeaderView->frame().height() : 0;
    // Without a data source there are no sections, so the loop may use source unchecked. A
    // negative count is taken as 0.
    const int sections = source ? std::max(0, source->numberOfSectionsInTableView(*this)) : 0;
    const double width = bounds().width();
    for (int s = 0; s < sections; ++s) {
        Section section;
        section.top = y;
        // A view from the delegate comes before a title from the data source, which is asked only
        // when there is no view.
        section.header = delegate ? delegate->viewForHeaderInSection(*this, s) : nullptr;
        if (!section.header) {
            if (auto title = source->titleForHeaderInSection(*this, s); title && !title->empty()) {
                section.header = makeTitleView(*title, true);
            }
        }
        // A height from the delegate counts even without a header view and then leaves an empty
        // gap. Without an answer, only a section that has a header view gets the default height.
        // The footer below follows the same rule.
        auto headerHeight = delegate ? delegate->heightForHeaderInSection(*this, s) : std::nullopt;
        section.headerHeight =
            std::max(0.0, headerHeight.value_or(section.header ? m_sectionHeaderHeight : 0));
        y += section.headerHeight;
        const int rows = std::max(0, source->numberOfRowsInSection(*this, s));
        section.rowTops.reserve(static_cast<std::size_t>(rows));
        section.rowHeights.reserve(static_cast<std::size_t>(rows));
        for (int r = 0; r < rows; ++r) {
            auto rowHeight = delegate ? delegate->heightForRowAtIndexPath(*this, {s, r}) : std::nullopt;
            // A negative height becomes 0, which keeps the row tops in rising order as the search
            // in tile() needs. A row of height 0 keeps its index but gets no cell.
            double h = std::max(0.0, rowHeight.value_or(m_rowHeight));
            section.rowTops.push_back(y);
            section.rowHeights.push_back(h);
            y += h;
        }
        section.footer = delegate ? delegate->viewForFooterInSection(*this, s) : nullptr;
        if (!section.footer) {
            if (auto title = source->titleForFooterInSection(*this, s); title && !title->empty()) {
                section.footer = makeTitleView(*title, false);
            }
        }
        auto footerHeight = delegate ? delegate->heightForFooterInSection(*this, s) : std::nullopt;
        section.footerHeight =
            std::max(0.0, footerHeight.value_or(section.footer ? m_sectionFooterHeight : 0));
        y += section.footerHeight;
        if (section.header) {
            section.header->setFrame({0, section.top, width, section.headerHeight});
        }
        if (section.footer) {
            section.footer->setFrame({0, y - section.footerHeight, width, section.footerHeight});
        }
        // Stored only once complete, so a callback that queries the table during measuring sees
        // just the sections before this one.
        m_sections.push_back(std::move(section));
    }
    if (m_tableFooterView) {
        y += m_tableFooterView->frame().height();
    }
    m_indexTitles = source ? source->sectionIndexTitlesForTableView(*this) : std::vector<std::string>{};
    setContentSize({width, y});
}

// Made with an empty frame because the height is known only after the delegate has been asked;
// measure() then sets the frame, and the title view's layout gives the label its height.
std::shared_ptr<View> TableView::makeTitleView(const std::string& title, bool header) const {
    auto view = std::make_shared<SectionTitleView>(Rect{});
    view->setBackgroundColor(header ? Color::colorWithRGB255(168, 180, 190) : Color::clearColor());
    auto label = std::make_shared<Label>(Rect{kTitleInset, 0, bounds().width() - 2 * kTitleInset, 0});
    label->setText(title);
    label->setFont(header ? Font::boldSystemFontOfSize(18) : Font::systemFontOfSize(15));
    label->setTextColor(header ? Color::whiteColor() : Color::grayColor());
    label->setBackgroundColor(Color::clearColor());
    label->setTag(1);
    view->addSubview(label);
    return view;
}

// Leaves m_visible alone, so callers must drop their entry themselves. A cell without a reuse
// identifier is not pooled and goes away with its last reference.
void TableView::recycle(const std::shared_ptr<TableViewCell>& cell) {
    cell->removeFromSuperview();
    if (!cell->reuseIdentifier().empty()) {
        m_pools[cell->reuseIdentifier()].push_back(cell);
    }
}

// Null means the pool has no cell to offer and the data source has to make one. The table gives up
// its hold on the cell, so one that the data source takes but does not return is not pooled again.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto it = m_pools.find(identifier);
    if (it == m_pools.end() || it->second.empty()) {
        return nullptr;
    }
    auto cell = std::move(it->second.back());
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

std::size_t TableView::cellsInViewAndPools() const {
    std::size_t count = m_visible.size();
    for (const auto& [identifier, pool] : m_pools) {
        count += pool.size();
    }
    return count;
}

// Works in order: collect the rows in view, recycle the other cells, fill the empty places, then
// sort the subviews. m_tiling turns away a nested call, which may come when a callback changes the
// offset or asks for layout.
void TableView::tile() {
    if (!m_loaded || m_tiling) {
        return;
    }
    auto self = sharedView();
    m_tiling = true;
    const Rect visible = bounds();
    const double width = visible.width();
    std::set<IndexPath> wanted;
    for (int s = 0; s < static_cast<int>(m_sections.size()); ++s) {
        const Section& section = m_sections[static_cast<std::size_t>(s)];
        // A section that only touches an edge of the view counts as outside.
        if (section.bottom() <= visible.minY() || section.top >= visible.maxY()) {
            continue;
        }
        // Finds the first row that starts below the top edge and steps back one, to the row the
        // edge may cut. With tops 0, 44 and 88 and the edge at 50, the search gives index 2, so r
        // is 1, the row from 44 to 88. With the edge above the first row r is 0.
        auto first = std::upper_bound(section.rowTops.begin(), section.rowTops.end(), visible.minY());
        std::size_t r = first == section.rowTops.begin()
                            ? 0
                            : static_cast<std::size_t>(first - section.rowTops.begin()) - 1;
        for (; r < section.rowTops.size() && section.rowTops[r] < visible.maxY(); ++r) {
            // Leaves out rows of height 0 and a last row that ends above the edge while its
            // section's footer is still in view.
            if (section.rowHeights[r] > 0 && section.rowTops[r] + section.rowHeights[r] > visible.minY()) {
                wanted.insert({s, static_cast<int>(r)});
            }
        }
    }
    // Done before new cells are asked for, so the cells that just left can be dequeued for the
    // rows coming in.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (!wanted.count(it->first)) {
            recycle(it->second);
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    // Held as strong pointers through the loop, so neither can go away during its own callback.
    auto source = m_dataSource.lock();
    auto delegate = m_delegate.lock();
    for (const auto& indexPath : wanted) {
        // A row new to the view gets an empty slot here, which marks it as needing a cell. The
        // reference stays valid because a map does not move its entries when others are added.
        auto& slot = m_visible[indexPath];
        const Section& section = m_sections[static_cast<std::size_t>(indexPath.section)];
        Rect frame{0, section.rowTops[static_cast<std::size_t>(indexPath.row)], width,
                   section.rowHeights[static_cast<std::size_t>(indexPath.row)]};
        if (slot) {
            // A cell kept over a deletion or a new measurement moves to its new place here,
            // without the data source being asked again.
            if (slot->frame() != frame) {
                slot->setFrame(frame);
            }
            continue;
        }
        auto cell = source ? source->cellForRowAtIndexPath(*this, indexPath) : nullptr;
        if (!cell) {
            // The row still gets a place, so the rows below keep theirs.
            core::Log::line("the data source of " + description() + " gave no cell for row " +
                            indexPath.description());
            cell = std::make_shared<TableViewCell>();
        }
        // Frame, editing state and selection are set before willDisplayCell(), so the delegate
        // sees the cell as it will appear and may still change it.
        cell->setFrame(frame);
        cell->setEditing(m_editing, false);
        // A reused cell may still be selected from its former row. Writing the state when either
        // side says selected clears that, and a cell that is rightly unselected is left alone.
        if (m_selected == indexPath || cell->isSelected()) {
            cell->setSelected(m_selected == indexPath, false);
        }
        slot = cell;
        if (delegate) {
            delegate->willDisplayCell(*this, *cell, indexPath);
        }
    }
    placeFixedViews();
    // Subviews in reading order: background, table header, then per section
    // its header, rows and footer, then the table footer; views the screen
    // added itself stay after them.
    std::vector<View*> order;
    if (m_backgroundView) {
        order.push_back(m_backgroundView.get());
    }
    if (m_tableHeaderView) {
        order.push_back(m_tableHeaderView.get());
    }
    // One iterator serves the whole loop; this relies on m_visible being sorted by section first,
    // then by row. Headers and footers are listed for sections outside the view too.
    auto cell = m_visible.begin();
    for (int s = 0; s < static_cast<int>(m_sections.size()); ++s) {
        if (auto& header = m_sections[static_cast<std::size_t>(s)].header) {
            order.push_back(header.get());
        }
        for (; cell != m_visible.end() && cell->first.section == s; ++cell) {
            order.push_back(cell->second.get());
        }
        if (auto& footer = m_sections[static_cast<std::size_t>(s)].footer) {
            order.push_back(footer.get());
        }
    }
    if (m_tableFooterView) {
        order.push_back(m_tableFooterView.get());
    }
    // Views already at their index are left alone, so scrolling within the same rows does not
    // touch the view tree.
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i >= subviews().size() || subviews()[i].get() != order[i]) {
            insertSubviewAtIndex(order[i]->sharedView(), i);
        }
    }
    m_tiling = false;
}

// The background takes the bounds, whose origin is the content offset, and so stays still while
// the rows move over it. The table header and footer keep their own height and take the table's
// width; the footer follows the last section or, without sections, the table header.
void TableView::placeFixedViews() {
    const double width = bounds().width();
    if (m_backgroundView) {
        m_backgroundView->setFrame(bounds());
    }
    if (m_tableHeaderView) {
        Rect frame = m_tableHeaderView->frame();
        m_tableHeaderView->setFrame({0, 0, width, frame.height()});
    }
    if (m_tableFooterView) {
        double top = m_sections.empty() ? (m_tableHeaderView ? m_tableHeaderView->frame().height() : 0)
                                        : m_sections.back().bottom();
        Rect frame = m_tableFooterView->frame();
        m_tableFooterView->setFrame({0, top, width, frame.height()});
    }
}

// The header's height shifts the sections below it, so a loaded table is measured again; tile()
// then adds the new view. Before the first load it is only stored, and the first reload picks it
// up.
void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    if (m_tableHeaderView) {
        m_tableHeaderView->removeFromSuperview();
    }
    m_tableHeaderView = std::move(view);
    if (m_loaded) {
        measure();
        tile();
    }
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    if (m_tableFooterView) {
        m_tableFooterView->removeFromSuperview();
    }
    m_tableFooterView = std::move(view);
    if (m_loaded) {
        measure();
        tile();
    }
}

// Placed at once and without measuring, since a background takes no room in the content.
void TableView::setBackgroundView(std::shared_ptr<View> view) {
    if (m_backgroundView) {
        m_backgroundView->removeFromSuperview();
    }
    m_backgroundView = std::move(view);
    if (m_backgroundView) {
        m_backgroundView->setFrame(bounds());
        insertSubviewAtIndex(m_backgroundView, 0);
    }
}

// Does not load the table: before the first load there are no sections and the answer is null.
std::shared_ptr<View> TableView::headerViewForSection(int section) const {
    if (section < 0 || section >= static_cast<int>(m_sections.size())) {
        return nullptr;
    }
    return m_sections[static_cast<std::size_t>(section)].header;
}

std::shared_ptr<View> TableView::footerViewForSection(int section) const {
    if (section < 0 || section >= static_cast<int>(m_sections.size())) {
        return nullptr;
    }
    return m_sections[static_cast<std::size_t>(section)].footer;
}

int TableView::numberOfSections() {
    ensureLoaded();
    return static_cast<int>(m_sections.size());
}

int TableView::numberOfRowsInSection(int section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<int>(m_sections.size())) {
        return 0;
    }
    return static_cast<int>(m_sections[static_cast<std::size_t>(section)].rowTops.size());
}

// Checks against the last measurement, not the data source, which may already have changed its
// rows.
bool TableView::isValid(const IndexPath& indexPath) const {
    return indexPath.section >= 0 && indexPath.section < static_cast<int>(m_sections.size()) &&
           indexPath.row >= 0 &&
           indexPath.row <
               static_cast<int>(m_sections[static_cast<std::size_t>(indexPath.section)].rowTops.size());
}

// The data source must have dropped the rows before this call. For a section of 5 rows with 2
// deleted it has to answer 3; other counts are refused. Cells of the remaining rows are kept and
// moved rather than asked for again.
bool TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation) {
    ensureLoaded();
    auto self = sharedView();
    hideDeleteConfirmation();
    m_touchedRow.reset();
    // The set drops repeated paths, so a row named twice counts once in the check below.
    std::set<IndexPath> deleted(indexPaths.begin(), indexPaths.end());
    // A refused update still ends in a full reload, so the table shows what the data source holds
    // now; false tells the caller that the deletion was not carried out as such.
    auto refuse = [&](const std::string& why) {
        core::Log::line("Invalid update of " + description() + ": " + why);
        reloadData();
        return false;
    };
    for (const auto& indexPath : deleted) {
        if (!isValid(indexPath)) {
            return refuse("there is no row " + indexPath.description() + " to delete");
        }
    }
    auto source = m_dataSource.lock();
    if (!source) {
        return refuse("the table has no data source");
    }
    const int sections = source->numberOfSectionsInTableView(*this);
    if (sections != static_cast<int>(m_sections.size())) {
        return refuse("the number of sections changed from " + std::to_string(m_sections.size()) + " to " +
                      std::to_string(sections) + " without sections being deleted");
    }
    for (int s = 0; s < sections; ++s) {
        int before = static_cast<int>(m_sections[static_cast<std::size_t>(s)].rowTops.size());
        int gone = static_cast<int>(std::count_if(deleted.begin(), deleted.end(),
                                                  [s](const IndexPath& p) { return p.section == s; }));
        int after = source->numberOfRowsInSection(*this, s);
        if (after != before - gone) {
            return refuse(
                "invalid number of rows in section " + std::to_string(s) +
                ". The number of rows contained in an existing section after the update (" +
                std::to_string(after) +
                ") must be equal to the number of rows contained in that section before the update (" +
                std::to_string(before) +
                "), plus or minus the number of rows inserted or deleted (0 "
                "inserted, " +
                std::to_string(gone) + " deleted)");
        }
    }
    // The new path of a row that stays. With rows 1 and 3 deleted, row 4 becomes row 2 and row 0
    // keeps its place.
    auto shifted = [&](const IndexPath& p) {
        int below = static_cast<int>(std::count_if(deleted.begin(), deleted.end(), [&](const IndexPath& d) {
            return d.section == p.section && d.row < p.row;
        }));
        return IndexPath{p.section, p.row - below};
    };
    // Built as a new map, because changing keys in place could overwrite the entry of a row not
    // yet moved.
    std::map<IndexPath, std::shared_ptr<TableViewCell>> kept;
    for (auto& [indexPath, cell] : m_visible) {
        if (deleted.count(indexPath)) {
            recycle(cell);
        } else {
            kept[shifted(indexPath)] = cell;
        }
    }
    m_visible = std::move(kept);
    // The selection follows its row to the new index, or is dropped with it; the delegate is not
    // told.
    if (m_selected) {
        m_selected = deleted.count(*m_selected) ? std::nullopt : std::optional(shifted(*m_selected));
    }
    measure();
    // The shorter content may now end above the old offset, so the offset is brought back into
    // range before the rows are placed.
    setContentOffset(clampedContentOffset(contentOffset()));
    tile();
    return true;
}

// Pending layout runs first, so the cells match the current offset. They come in row order.
std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
    ensureLoaded();
    layoutIfNeeded();
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (auto& [indexPath, cell] : m_visible) {
        cells.push_back(cell);
    }
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    ensureLoaded();
    layoutIfNeeded();
    std::vector<IndexPath> paths;
    for (auto& [indexPath, cell] : m_visible) {
        paths.push_back(indexPath);
    }
    return paths;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath) {
    ensureLoaded();
    layoutIfNeeded();
    auto it = m_visible.find(indexPath);
    return it == m_visible.end() ? nullptr : it->second;
}

// Compares by identity and does not load: a table not yet loaded has no cells in view.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) {
    for (auto& [indexPath, visible] : m_visible) {
        if (visible.get() == &cell) {
            return indexPath;
        }
    }
    return std::nullopt;
}

// The point is in content coordinates and only its y counts. A row owns its top edge but not its
// bottom one: with rows from 0 to 44 and 44 to 88, y 44 belongs to the second. Points on headers,
// footers or the space below give none.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) {
    ensureLoaded();
    for (int s = 0; s < static_cast<int>(m_sections.size()); ++s) {
        const Section& section = m_sections[static_cast<std::size_t>(s)];
        for (std::size_t r = 0; r < section.rowTops.size(); ++r) {
            if (point.y >= section.rowTops[r] && point.y < section.rowTops[r] + section.rowHeights[r]) {
                return IndexPath{s, static_cast<int>(r)};
            }
        }
    }
    return std::nullopt;
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& indexPath) {
    ensureLoaded();
    if (!isValid(indexPath)) {
        return {};
    }
    const Section& section = m_sections[static_cast<std::size_t>(indexPath.section)];
    return {0, section.rowTops[static_cast<std::size_t>(indexPath.row)], bounds().width(),
            section.rowHeights[static_cast<std::size_t>(indexPath.row)]};
}

// Spans from the header's top to the footer's bottom; an unknown section gives an empty rectangle.
Rect TableView::rectForSection(int section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<int>(m_sections.size())) {
        return {};
    }
    const Section& s = m_sections[static_cast<std::size_t>(section)];
    return {0, s.top, bounds().width(), s.bottom() - s.top};
}

Rect TableView::rectForHeaderInSection(int section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<int>(m_sections.size())) {
        return {};
    }
    const Section& s = m_sections[static_cast<std::size_t>(section)];
    return {0, s.top, bounds().width(), s.headerHeight};
}

Rect TableView::rectForFooterInSection(int section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<int>(m_sections.size())) {
        return {};
    }
    const Section& s = m_sections[static_cast<std::size_t>(section)];
    return {0, s.bottom() - s.footerHeight, bounds().width(), s.footerHeight};
}

void TableView::scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position,
                                       bool animated) {
    ensureLoaded();
    if (!isValid(indexPath)) {
        core::Log::line("cannot scroll " + description() + " to the missing row " + indexPath.description());
        return;
    }
    Rect row = rectForRowAtIndexPath(indexPath);
    Rect visible = bounds();
    Point offset = visible.origin;
    // For a row from 440 to 484 in a view 200 high, Top gives 440, Middle 462 - 100 = 362 and
    // Bottom 484 - 200 = 284. None moves only as far as needed and leaves a row that is fully in
    // view where it is.
    switch (position) {
    case TableViewScrollPosition::Top:
        offset.y = row.minY();
        break;
    case TableViewScrollPosition::Middle:
        offset.y = row.midY() - visible.height() / 2;
        break;
    case TableViewScrollPosition::Bottom:
        offset.y = row.maxY() - visible.height();
        break;
    case TableViewScrollPosition::None:
        if (row.minY() < visible.minY()) {
            offset.y = row.minY();
        } else if (row.maxY() > visible.maxY()) {
            offset.y = row.maxY() - visible.height();
        }
        break;
    }
    // Near the ends the row cannot reach the asked position: the last row scrolled to Top stops at
    // the maximum offset.
    offset = clampedContentOffset(offset);
    if (offset != visible.origin) {
        setContentOffset(offset, animated);
    }
}

bool TableView::selectionAllowedNow() const {
    return m_editing ? m_allowsSelectionDuringEditing : m_allowsSelection;
}

// Selection by the program: unlike rowTouchUp() it does not tell the delegate.
void TableView::selectRowAtIndexPath(const IndexPath& indexPath, bool animated,
                                     TableViewScrollPosition position) {
    ensureLoaded();
    if (!isValid(indexPath)) {
        return;
    }
    if (m_selected && *m_selected != indexPath) {
        deselectRowAtIndexPath(*m_selected, animated);
    }
    // Remembered even when the row has no cell; tile() marks the cell once the row comes into
    // view.
    m_selected = indexPath;
    if (auto it = m_visible.find(indexPath); it != m_visible.end()) {
        it->second->setSelected(true, animated);
    }
    if (position != TableViewScrollPosition::None) {
        scrollToRowAtIndexPath(indexPath, position, animated);
    }
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated) {
    if (m_selected != indexPath) {
        return;
    }
    m_selected.reset();
    if (auto it = m_visible.find(indexPath); it != m_visible.end()) {
        it->second->setSelected(false, animated);
    }
}

// Cells that come into view later take the state from m_editing in tile().
void TableView::setEditing(bool editing, bool animated) {
    m_editing = editing;
    for (auto& [indexPath, cell] : m_visible) {
        cell->setEditing(editing, animated);
    }
}

// Plays a whole tap without touch events. False when the row does not exist or selection is off in
// the current mode.
bool TableView::userTappedRow(const IndexPath& indexPath) {
    ensureLoaded();
    if (!isValid(indexPath) || !selectionAllowedNow()) {
        return false;
    }
    auto self = sharedView(); // the delegate may let the table go
    hideDeleteConfirmation();
    // Brings the row into view first, so that it has a cell to highlight and select.
    scrollToRowAtIndexPath(indexPath, TableViewScrollPosition::None, false);
    rowTouchDown(indexPath);
    rowTouchUp(indexPath);
    return true;
}

void TableView::rowTouchDown(const IndexPath& indexPath) {
    m_touchedRow = indexPath;
    if (auto cell = cellForRowAtIndexPath(indexPath)) {
        cell->setHighlighted(true, false);
    }
}

// The delegate hears of the old row's deselection before the new row's selection. Tapping the row
// that is already selected skips the first part but still reports the selection.
void TableView::rowTouchUp(const IndexPath& indexPath) {
    auto self = sharedView();
    m_touchedRow.reset();
    auto cell = cellForRowAtIndexPath(indexPath);
    auto delegate = m_delegate.lock();
    if (m_selected && *m_selected != indexPath) {
        // Copied, because deselectRowAtIndexPath() empties m_selected before the delegate is told
        // which row it was.
        IndexPath previous = *m_selected;
        deselectRowAtIndexPath(previous, false);
        if (delegate) {
            delegate->didDeselectRowAtIndexPath(*this, previous);
        }
    }
    m_selected = indexPath;
    if (cell) {
        cell->setHighlighted(false, false);
        cell->setSelected(true, false);
    }
    if (delegate) {
        delegate->didSelectRowAtIndexPath(*this, indexPath);
    }
}

// Only the first touch counts; further fingers are ignored.
std::optional<IndexPath> TableView::rowOfTouch(const TouchSet& touches) {
    if (touches.empty()) {
        return std::nullopt;
    }
    return indexPathForRowAtPoint(touches.front()->locationInView(this));
}

// Touches outside the rows go on to the scroll view. A touch on a row is kept here, even when
// selection is off and nothing gets highlighted.
void TableView::touchesBegan(const TouchSet& touches, const Event& event) {
    auto row = rowOfTouch(touches);
    if (!row) {
        ScrollView::touchesBegan(touches, event);
        return;
    }
    if (m_deleteConfirmation) {
        hideDeleteConfirmation(); // the touch only takes the delete button away
        return;
    }
    if (selectionAllowedNow() && cellForRowAtIndexPath(*row)) {
        rowTouchDown(*row);
    }
}

void TableView::touchesMoved(const TouchSet& touches, const Event& event) {
    if (!m_touchedRow) {
        ScrollView::touchesMoved(touches, event);
        return;
    }
    // Leaving the row gives up the tap for good: m_touchedRow is emptied, so sliding back does not
    // highlight it again.
    if (rowOfTouch(touches) != m_touchedRow) {
        if (auto cell = cellForRowAtIndexPath(*m_touchedRow)) {
            cell->setHighlighted(false, false);
        }
        m_touchedRow.reset();
    }
}

void TableView::touchesEnded(const TouchSet& touches, const Event& event) {
    if (!m_touchedRow) {
        // The press was given up or did not start. A finger lifted over a row is swallowed;
        // elsewhere the scroll view gets the event.
        if (!rowOfTouch(touches)) {
            ScrollView::touchesEnded(touches, event);
        }
        return;
    }
    IndexPath row = *m_touchedRow;
    // Asked again at the end, since selection may have been turned off while the finger was down.
    if (rowOfTouch(touches) == row && isValid(row) && selectionAllowedNow()) {
        rowTouchUp(row);
        return;
    }
    m_touchedRow.reset();
    if (auto cell = cellForRowAtIndexPath(row)) {
        cell->setHighlighted(false, false);
    }
}

// Takes the highlight away without selecting, so the delegate hears nothing of the row.
void TableView::touchesCancelled(const TouchSet& touches, const Event& event) {
    if (!m_touchedRow) {
        ScrollView::touchesCancelled(touches, event);
        return;
    }
    IndexPath row = *m_touchedRow;
    m_touchedRow.reset();
    if (auto cell = cellForRowAtIndexPath(row)) {
        cell->setHighlighted(false, false);
    }
}

// Needs a data source that implements TableViewCommitEditing and allows editing this row, and a
// delegate that answers Delete or no delegate at all. Without a data source the cast gives null,
// so the checks stop before source is used.
bool TableView::canDeleteRow(const IndexPath& indexPath) {
    auto source = m_dataSource.lock();
    auto* committer = dynamic_cast<TableViewCommitEditing*>(source.get());
    if (!isValid(indexPath) || !committer || !source->canEditRowAtIndexPath(*this, indexPath)) {
        return false;
    }
    auto delegate = m_delegate.lock();
    auto style = delegate ? delegate->editingStyleForRowAtIndexPath(*this, indexPath)
                          : TableViewCellEditingStyle::Delete;
    return style == TableViewCellEditingStyle::Delete;
}

// Removes no row itself: the data source changes its data and then tells the table, for example
// through deleteRowsAtIndexPaths().
void TableView::commitDeleteOfRow(const IndexPath& indexPath) {
    auto self = sharedView();
    auto source = m_dataSource.lock();
    if (auto* committer = dynamic_cast<TableViewCommitEditing*>(source.get())) {
        committer->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, indexPath);
    }
}

// Commits at once, without going through the confirmation button that userSwipedRow() shows.
bool TableView::userCommittedDelete(const IndexPath& indexPath) {
    ensureLoaded();
    if (!canDeleteRow(indexPath)) {
        return false;
    }
    hideDeleteConfirmation();
    commitDeleteOfRow(indexPath);
    return true;
}

std::string TableView::titleForDeleteConfirmationButtonForRowAtIndexPath(const IndexPath& indexPath) {
    auto delegate = m_delegate.lock();
    auto title = delegate ? delegate->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, indexPath)
                          : std::nullopt;
    return title ? *title : std::string(kDefaultDeleteConfirmationTitle);
}

bool TableView::userSwipedRow(const IndexPath& indexPath) {
    ensureLoaded();
    if (!canDeleteRow(indexPath)) {
        return false;
    }
    hideDeleteConfirmation();
    auto cell = cellForRowAtIndexPath(indexPath);
    if (!cell) {
        return false; // a swipe needs the row on the screen
    }
    m_deleteConfirmation = indexPath;
    // The table holds the cell and the cell holds this action, so a strong pointer here would keep
    // the two alive for good.
    std::weak_ptr<View> weak = sharedView();
    cell->showDeleteConfirmation(titleForDeleteConfirmationButtonForRowAtIndexPath(indexPath), [weak] {
        auto view = weak.lock();
        auto* table = static_cast<TableView*>(view.get());
        if (!table || !table->m_deleteConfirmation) {
            return;
        }
        // Read and then cleared when the button is pressed, so a second press finds no row and
        // does nothing.
        IndexPath row = *table->m_deleteConfirmation;
        table->hideDeleteConfirmation();
        // Asked again, because the data source or the delegate may have changed its answer since
        // the swipe.
        if (table->canDeleteRow(row)) {
            table->commitDeleteOfRow(row);
        }
    });
    return true;
}

void TableView::hideDeleteConfirmation() {
    if (!m_deleteConfirmation) {
        return;
    }
    IndexPath row = *m_deleteConfirmation;
    m_deleteConfirmation.reset();
    if (auto it = m_visible.find(row); it != m_visible.end()) {
        it->second->hideDeleteConfirmation();
    }
}

// A title that appears more than once leads to its first position. True means the title was found;
// when the data source names a section that does not exist, nothing scrolls.
bool TableView::userTappedSectionIndexTitle(const std::string& title) {
    ensureLoaded();
    auto it = std::find(m_indexTitles.begin(), m_indexTitles.end(), title);
    auto source = m_dataSource.lock();
    if (it == m_indexTitles.end() || !source) {
        return false;
    }
    int section =
        source->sectionForSectionIndexTitle(*this, title, static_cast<int>(it - m_indexTitles.begin()));
    if (section < 0 || section >= static_cast<int>(m_sections.size())) {
        return true;
    }
    // The section's top is the target, so its header comes into view too; sections near the end
    // stop at the maximum offset.
    Point offset =
        clampedContentOffset({contentOffset().x, m_sections[static_cast<std::size_t>(section)].top});
    if (offset != contentOffset()) {
        setContentOffset(offset);
    }
    return true;
}

void TableView::layoutSubviews() {
    if (!m_loaded) {
        reloadData();
        return;
    }
    // After a change of width only the content's width is adjusted; the heights from the last
    // measure() stay, and tile() gives the cells the new width.
    if (contentSize().width != bounds().width()) {
        setContentSize({bounds().width(), contentSize().height});
    }
    tile();
}

void TableView::contentOffsetDidChange() {
    // Must come before tile(), which may recycle the row's cell; the button can be hidden only
    // while the cell is in m_visible.
    hideDeleteConfirmation();
    tile();
}

// Adds a mark only where the state differs from the usual one: editing on, or selection turned
// off.
std::vector<std::string> TableView::dumpFields() const {
    auto fields = ScrollView::dumpFields();
    if (m_editing) {
        fields.push_back("editing");
    }
    if (!m_allowsSelection) {
        fields.push_back("noSelection");
    }
    return fields;
}

} // namespace ui
