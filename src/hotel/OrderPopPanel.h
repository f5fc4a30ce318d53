#pragma once

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/View.h"

#include <memory>
#include <string>

namespace lirvo {

// What the booking form's two selection panels share: the panel picture, a
// Cancel button at the top left, a Done button at the top right, a centred
// title and, below, the list of choices (44-point rows, single separators).
// The list marks no row in advance: what the form passed in stays the answer
// until the user taps a row.
//
// Made through a subclass's create(): the panel is its list's data source and
// delegate and its buttons' target, wired after construction.
class OrderPopPanel : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr double kListTop = 50; // points

    // `listShortening`: how much shorter than the panel its list is.
    OrderPopPanel(const ui::Rect& frame, double listShortening);

    ui::Label& titleLabel() { return *m_titleLabel; }
    ui::Button& cancelButton() { return *m_cancelButton; }
    ui::Button& doneButton() { return *m_doneButton; }
    ui::TableView& tableView() { return *m_tableView; }

    // Reloads the list from the current fields.
    void reloadView();

    // The two buttons.
    virtual void cancelClicked() = 0;
    virtual void doneClicked() = 0;

protected:
    // Wires the list and the buttons; create() calls it once the panel is shared.
    void wire();

private:
    std::shared_ptr<ui::ImageView> m_background;
    std::shared_ptr<ui::Button> m_cancelButton;
    std::shared_ptr<ui::Button> m_doneButton;
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::TableView> m_tableView;
};

} // namespace lirvo
