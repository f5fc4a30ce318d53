/*
 * Performs touches on tables and scroll views and reads the rows that are on the screen. A touch
 * passes whyNotTouchable(), which also runs pending layout, then a row check where it aims at a
 * row, and then the view's own user call; it ends in refuse() or done(). endDecelerating() skips
 * these steps and goes straight to the scroll view. Reading joins the visible texts of each cell
 * and then searches the cell's views for texts that are covered or cut off.
 */
#include "uitest/Tables.h"

#include "uitest/Reach.h"
#include "uitest/ViewTree.h"

#include <algorithm>

namespace ui::test {

namespace {

std::string joined(const std::vector<std::string>& texts) {
    std::string out;
    for (const auto& text : texts) {
        if (!out.empty()) {
            out += ' ';
        }
        out += text;
    }
    return out;
}

} // namespace

namespace {

// Why a finger cannot reach the table (or scroll view) at all, "" when it can.
std::string whyNotTouchable(ScrollView& view) {
    if (auto alert = alertInTheWay(); !alert.empty()) {
        return alert;
    }
    // Layout has to run before the visible part is measured, or the checks below would aim at old
    // frames.
    layOutScreen();
    if (!view.isEffectivelyInteractive()) {
        return "not on the screen or not taking touches: " + view.description();
    }
    Rect shown = visibleRectOnScreen(view);
    if (shown.isEmpty()) {
        return "nothing of it shows on the screen: " + view.description();
    }
    // Aims at the centre of the part that shows, not of the bounds: a table whose lower half is
    // off the screen is tested in its upper half. A hit on a view inside it, such as a cell,
    // counts as reaching it.
    if (auto why = whyUnreachable(view, shown.center()); !why.empty()) {
        return why + ": " + view.description();
    }
    return {};
}

// Why a finger cannot reach a row's cell, "" when it can.
std::string whyRowUnreachable(TableView& table, const IndexPath& indexPath) {
    auto cell = table.cellForRowAtIndexPath(indexPath);
    if (!cell) {
        return "row " + indexPath.description() + " is not on the screen";
    }
    Rect shown = visibleRectOnScreen(*cell);
    if (shown.isEmpty()) {
        return "row " + indexPath.description() + " does not show";
    }
    if (auto why = whyUnreachable(*cell, shown.center()); !why.empty()) {
        return "row " + indexPath.description() + " is " + why;
    }
    return {};
}

} // namespace

bool tapRow(TableView& table, const IndexPath& indexPath) {
    if (auto why = whyNotTouchable(table); !why.empty()) {
        return refuse("tapRow", why);
    }
    // The tests run left to right, so the row count is asked only for a section that exists.
    if (indexPath.section < 0 || indexPath.section >= table.numberOfSections() || indexPath.row < 0 ||
        indexPath.row >= table.numberOfRowsInSection(indexPath.section)) {
        return refuse("tapRow", "there is no row " + indexPath.description());
    }
    // Keeps the table alive until the return, since selecting a row can run application code that
    // lets go of it.
    auto keep = table.sharedView();
    // Scrolling without animation and then laying out puts the cell in its final place, which
    // whyRowUnreachable() needs to find and measure it.
    table.scrollToRowAtIndexPath(indexPath, TableViewScrollPosition::None, false);
    table.layoutIfNeeded();
    if (auto why = whyRowUnreachable(table, indexPath); !why.empty()) {
        return refuse("tapRow", why);
    }
    if (!table.userTappedRow(indexPath)) {
        return refuse("tapRow", "the table does not allow selection now");
    }
    return done();
}

namespace {

// Less than this of a view past an edge is no cut (rounding).
constexpr double kEdge = 0.5;

// What keeps the texts `view` and its subviews hold from showing (hidden and transparent views hold
// none a user could see): the view over one, the cell cut off at an edge past one.
void whyTextsHidden(const View& view, bool cellCut, RowText& row) {
    if (view.isHidden() || view.alpha() <= kInvisibleAlpha) {
        return;
    }
    if (!view.shownTexts().empty()) {
        const Rect whole = rectOnScreen(view, view.bounds());
        const Rect shown = visibleRectOnScreen(view);
        // Missing more than half a unit in either direction counts as not fully shown: a text view
        // 20 high passes with 19.6 showing and fails with 19.4.
        if (shown.isEmpty() || shown.width() < whole.width() - kEdge ||
            shown.height() < whole.height() - kEdge) {
            // The flag is set just when the cell itself is cut; a text clipped inside a whole cell
            // leaves it as it was. Once set it stays set for the row.
            row.cutOff = row.cutOff || cellCut;
        } else if (auto cover = opaqueCoverAt(view, shown.center()); cover && !row.coveredBy) {
            // A cover is looked for at the centre of a fully shown text view, and the first one
            // found is kept for the row.
            row.coveredBy = cover;
        }
    }
    for (const auto& subview : view.subviews()) {
        whyTextsHidden(*subview, cellCut, row);
    }
}

} // namespace

std::vector<RowText> visibleRows(TableView& table) {
    std::vector<RowText> rows;
    for (const auto& indexPath : table.indexPathsForVisibleRows()) {
        auto cell = table.cellForRowAtIndexPath(indexPath);
        // A row without a cell still gets an entry, with empty text and nothing marked.
        RowText row{indexPath, cell ? joined(visibleTexts(*cell)) : std::string{}, nullptr, false};
        if (cell) {
            // Cut off: the table's bounds or the screen's edge leave part of the cell out.
            const Rect whole = rectOnScreen(*cell, cell->bounds());
            const Rect shown = visibleRectOnScreen(*cell);
            // Only the height decides: a cell 40 high with 30 showing is cut, while one that loses
            // just width is not.
            const bool cellCut = shown.isEmpty() || shown.height() < whole.height() - kEdge;
            whyTextsHidden(*cell, cellCut, row);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::string> rowTexts(TableView& table, int section) {
    std::vector<std::string> texts;
    // The loop owns the returned list, so the texts can be moved out of it.
    for (auto& row : visibleRows(table)) {
        if (row.indexPath.section == section) {
            texts.push_back(std::move(row.text));
        }
    }
    return texts;
}

bool tapSectionIndexTitle(TableView& table, const std::string& title) {
    if (auto why = whyNotTouchable(table); !why.empty()) {
        return refuse("tapSectionIndexTitle", why);
    }
    return table.userTappedSectionIndexTitle(title)
               ? done()
               : refuse("tapSectionIndexTitle", "no index title \"" + title + "\"");
}

bool commitDelete(TableView& table, const IndexPath& indexPath) {
    if (auto why = whyNotTouchable(table); !why.empty()) {
        return refuse("commitDelete", why);
    }
    // Nothing is scrolled here, unlike in tapRow(): a row out of view is refused. swipeToDelete()
    // keeps the same rule.
    if (auto why = whyRowUnreachable(table, indexPath); !why.empty()) {
        return refuse("commitDelete", why);
    }
    return table.userCommittedDelete(indexPath) ? done()
                                                : refuse("commitDelete", "the row cannot be deleted");
}

bool swipeToDelete(TableView& table, const IndexPath& indexPath) {
    if (auto why = whyNotTouchable(table); !why.empty()) {
        return refuse("swipeToDelete", why);
    }
    if (auto why = whyRowUnreachable(table, indexPath); !why.empty()) {
        return refuse("swipeToDelete", why);
    }
    return table.userSwipedRow(indexPath) ? done() : refuse("swipeToDelete", "the row cannot be deleted");
}

bool dragTo(ScrollView& scrollView, Point offset, bool decelerate, int steps) {
    if (auto why = whyNotTouchable(scrollView); !why.empty()) {
        return refuse("dragTo", why);
    }
    if (!scrollView.userBeganDragging()) {
        return refuse("dragTo", "scrolling is off or a drag is under way");
    }
    // Keeps the view alive through the moves below, as did-scroll handlers can run application
    // code that releases it.
    auto keep = scrollView.sharedView();
    // Zero or negative steps become one, which avoids a division by zero and gives at least one
    // move.
    steps = std::max(1, steps);
    Point start = scrollView.contentOffset();
    for (int i = 1; i <= steps; ++i) {
        // Each position is worked out from the fixed start, so moves do not add up errors: from 0
        // to 100 in 4 steps gives 25, 50, 75 and 100. The last fraction is exactly 1, so the final
        // move asks for the offset itself.
        double f = static_cast<double>(i) / steps;
        scrollView.userDraggedTo({start.x + (offset.x - start.x) * f, start.y + (offset.y - start.y) * f});
    }
    scrollView.userEndedDragging(decelerate);
    return done();
}

// Neither records nor clears a refusal, so lastRefusal() still speaks of the touch before.
bool endDecelerating(ScrollView& scrollView) {
    return scrollView.userEndedDecelerating();
}

} // namespace ui::test
