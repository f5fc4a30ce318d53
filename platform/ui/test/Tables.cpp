/*
 * Plays a user's finger on tables and scroll views and reads table rows back as text. The touch
 * helpers first check that the view can be touched, then call its user-action methods, whose
 * result becomes the answer; endDecelerating makes no such check, as the finger has already
 * lifted.
 */
#include "ui/test/Tables.h"

#include "ui/test/ViewTree.h"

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

bool tapRow(TableView& table, const IndexPath& indexPath) {
    if (!table.isEffectivelyInteractive()) {
        return false;
    }
    return table.userTappedRow(indexPath);
}

std::vector<std::string> rowTexts(TableView& table, int section) {
    std::vector<std::string> rows;
    const int count = table.numberOfRowsInSection(section);
    auto source = table.dataSource();
    for (int row = 0; row < count; ++row) {
        // A null cell here means the table holds none for the row, so the data source is asked
        // directly. A row without any cell still adds an empty string, keeping entry n at row n.
        auto cell = table.cellForRowAtIndexPath({section, row});
        if (!cell && source) {
            cell = source->cellForRowAtIndexPath(table, {section, row});
        }
        rows.push_back(cell ? joined(visibleTexts(*cell)) : std::string{});
    }
    return rows;
}

bool tapSectionIndexTitle(TableView& table, const std::string& title) {
    return table.isEffectivelyInteractive() && table.userTappedSectionIndexTitle(title);
}

bool commitDelete(TableView& table, const IndexPath& indexPath) {
    return table.isEffectivelyInteractive() && table.userCommittedDelete(indexPath);
}

bool dragTo(ScrollView& scrollView, Point offset, bool decelerate, int steps) {
    if (!scrollView.isEffectivelyInteractive() || !scrollView.userBeganDragging()) {
        return false;
    }
    // Holds the view until the drag ends, since scroll callbacks may drop its other owners.
    auto keep = scrollView.sharedView();
    steps = std::max(1, steps);
    Point start = scrollView.contentOffset();
    for (int i = 1; i <= steps; ++i) {
        // Offsets are measured from the start, not the last move: 0 to 100 in 4 steps gives 25,
        // 50, 75, 100.
        double f = static_cast<double>(i) / steps;
        scrollView.userDraggedTo({start.x + (offset.x - start.x) * f, start.y + (offset.y - start.y) * f});
    }
    scrollView.userEndedDragging(decelerate);
    return true;
}

bool endDecelerating(ScrollView& scrollView) {
    return scrollView.userEndedDecelerating();
}

} // namespace ui::test
