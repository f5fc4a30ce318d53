#pragma once

#include "ui/IndexPath.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class TableView;
class TableViewCell;

// Where a table's rows come from. The row count and the cell are required;
// the rest answer what the table does without them (one section, no
// titles, no index, every row editable).
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    virtual int numberOfRowsInSection(TableView& tableView, int section) = 0;
    // A cell for a row coming into view: a recycled one from
    // dequeueReusableCellWithIdentifier, or a new one.
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView,
                                                                 const IndexPath& indexPath) = 0;

    virtual int numberOfSectionsInTableView(TableView& /*tableView*/) { return 1; }
    // nullopt: no title (and, without a header view, no header).
    virtual std::optional<std::string> titleForHeaderInSection(TableView& /*tableView*/, int /*section*/) {
        return std::nullopt;
    }
    virtual std::optional<std::string> titleForFooterInSection(TableView& /*tableView*/, int /*section*/) {
        return std::nullopt;
    }
    // The titles of the index at the right edge; empty: no index.
    virtual std::vector<std::string> sectionIndexTitlesForTableView(TableView& /*tableView*/) { return {}; }
    // The section an index title leads to; negative: none (the table does not scroll).
    virtual int sectionForSectionIndexTitle(TableView& /*tableView*/, const std::string& /*title*/,
                                            int index) {
        return index;
    }
    virtual bool canEditRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {
        return true;
    }
};

} // namespace ui
