#pragma once

#include "ui/IndexPath.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"

#include <memory>
#include <string>
#include <vector>

namespace ui::test {

// Every touch here is refused (false, with the reason in lastRefusal())
// while an alert is open, when the table or scroll view cannot be touched
// (hidden, scrolled away, interaction off) or when something covers the
// place the finger goes.

// A finger on a row of a table: the row is scrolled into view when needed,
// then highlighted, selected when the table allows it (did select),
// unhighlighted. Refused also when the row does not exist, selection is off
// or the row's cell is covered once in view.
bool tapRow(TableView& table, const IndexPath& indexPath);
// One row a user sees: its index path and the visible texts of its cell
// joined with one blank; and what keeps texts its cell holds from showing:
// the front-most view lying over one (a menu dropped over the list), or the
// edge of the table or screen cutting the cell off. A row with no text
// that neither covers nor cuts holds none.
struct RowText {
    IndexPath indexPath;
    std::string text;
    std::shared_ptr<View> coveredBy;
    bool cutOff{false};
};
// The rows of a section that are on the screen now (those with a cell),
// top to bottom, one entry each. Reading them never makes a cell for a row
// out of view nor takes one from the reuse pool: scroll to read further.
std::vector<std::string> rowTexts(TableView& table, int section);
// The same for every section, with the index paths.
std::vector<RowText> visibleRows(TableView& table);
// A title of the section index touched.
bool tapSectionIndexTitle(TableView& table, const std::string& title);
// The delete control of a row pressed (in editing mode), committing at once.
bool commitDelete(TableView& table, const IndexPath& indexPath);
// A swipe across a row: the delete confirmation button shows on it, titled
// as the table's delegate says ("删除"); tapText (or tap) on it deletes.
bool swipeToDelete(TableView& table, const IndexPath& indexPath);
// A finger drags the content to `offset` in `steps` equal moves (did scroll
// each time) and lifts; with `decelerate` the content moves on until
// endDecelerating. Refused also when scrolling is off.
bool dragTo(ScrollView& scrollView, Point offset, bool decelerate = false, int steps = 1);
// The content comes to rest (paging snaps, a bounce comes back); false when
// it was not moving.
bool endDecelerating(ScrollView& scrollView);

} // namespace ui::test
