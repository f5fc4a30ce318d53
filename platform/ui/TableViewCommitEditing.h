#pragma once

#include "ui/IndexPath.h"
#include "ui/TableViewCell.h"

namespace ui {

class TableView;

// The optional data-source operation that makes rows deletable: a data
// source that also derives from this interface gets the delete control (in
// editing mode, or by a swipe) and is asked to commit the deletion. The
// table asks for it with dynamic_cast.
class TableViewCommitEditing {
public:
    virtual ~TableViewCommitEditing() = default;
    virtual void commitEditingStyle(TableView& tableView, TableViewCellEditingStyle style,
                                    const IndexPath& indexPath) = 0;
};

} // namespace ui
