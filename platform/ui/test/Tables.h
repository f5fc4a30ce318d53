#pragma once

#include "ui/IndexPath.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"

#include <string>
#include <vector>

namespace ui::test {

// A finger on a row of a table that can be touched (effectively visible
// and interactive): the row is scrolled into view when needed, then
// highlighted, selected when the table allows it (did select), unhighlighted.
// False when the table cannot be touched, the row does not exist or
// selection is off.
bool tapRow(TableView& table, const IndexPath& indexPath);
// The texts of each row of a section, one entry per row: the visible texts
// of its cell joined with one blank. Rows out of view are asked of the data
// source as scrolling to them would.
std::vector<std::string> rowTexts(TableView& table, int section);
// A title of the section index touched.
bool tapSectionIndexTitle(TableView& table, const std::string& title);
// The delete control of a row pressed (in editing mode or by a swipe).
bool commitDelete(TableView& table, const IndexPath& indexPath);
// A finger drags the content to `offset` in `steps` equal moves (did scroll
// each time) and lifts; with `decelerate` the content moves on until
// endDecelerating. False when the view cannot be touched or scrolling is off.
bool dragTo(ScrollView& scrollView, Point offset, bool decelerate = false, int steps = 1);
// The content comes to rest (paging snaps, a bounce comes back); false when
// it was not moving.
bool endDecelerating(ScrollView& scrollView);

} // namespace ui::test
