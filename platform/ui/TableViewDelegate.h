#pragma once

#include "ui/IndexPath.h"
#include "ui/ScrollViewDelegate.h"
#include "ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {

class TableView;
class View;

// What a table asks and tells its delegate, beside the scroll operations.
// Heights answer nullopt to leave the table's own value (rowHeight, and for
// headers and footers sectionHeaderHeight / sectionFooterHeight when the
// section has a title or a view, else 0).
class TableViewDelegate : public virtual ScrollViewDelegate {
public:
    virtual std::optional<double> heightForRowAtIndexPath(TableView& /*tableView*/,
                                                          const IndexPath& /*indexPath*/) {
        return std::nullopt;
    }
    virtual std::optional<double> heightForHeaderInSection(TableView& /*tableView*/, int /*section*/) {
        return std::nullopt;
    }
    virtual std::optional<double> heightForFooterInSection(TableView& /*tableView*/, int /*section*/) {
        return std::nullopt;
    }
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView& /*tableView*/, int /*section*/) {
        return nullptr;
    }
    virtual std::shared_ptr<View> viewForFooterInSection(TableView& /*tableView*/, int /*section*/) {
        return nullptr;
    }
    virtual void willDisplayCell(TableView& /*tableView*/, TableViewCell& /*cell*/,
                                 const IndexPath& /*indexPath*/) {}
    virtual void didSelectRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {}
    virtual void didDeselectRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {}
    // The delete confirmation button's title ("删除"); nullopt: the table's own.
    virtual std::optional<std::string>
    titleForDeleteConfirmationButtonForRowAtIndexPath(TableView& /*tableView*/,
                                                      const IndexPath& /*indexPath*/) {
        return std::nullopt;
    }
    virtual TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView& /*tableView*/,
                                                                    const IndexPath& /*indexPath*/) {
        return TableViewCellEditingStyle::Delete;
    }
};

} // namespace ui
