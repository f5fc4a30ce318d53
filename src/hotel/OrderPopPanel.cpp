/*
 * Builds the common frame of the selection panels and connects its controls to the subclass.
 * Construction only lays out the views; wire() must follow once a shared pointer owns the panel,
 * and until then the list has no data and the buttons do nothing.
 */
#include "hotel/OrderPopPanel.h"

#include "shell/ControlActions.h"
#include "ui/SystemLook.h"

namespace lirvo {

OrderPopPanel::OrderPopPanel(const ui::Rect& frame, double listShortening)
    : ui::View(frame) {
    setUserInteractionEnabled(true);
    const double width = frame.size.width;
    m_background = std::make_shared<ui::ImageView>(ui::Rect{0, 0, width, 225});
    m_background->setImage(ui::Image::imageNamed("pop_window_bg.png"));
    // Added first, so that the buttons, title and list lie on top of it.
    addSubview(m_background);

    m_cancelButton = std::make_shared<ui::Button>(ui::Rect{5, 5, 44, 44});
    m_cancelButton->setImage(ui::Image::imageNamed("pop_window_cancel.png"), ui::controlState::kNormal);
    addSubview(m_cancelButton);
    m_doneButton = std::make_shared<ui::Button>(ui::Rect{270, 5, 44, 44});
    m_doneButton->setImage(ui::Image::imageNamed("pop_window_done.png"), ui::controlState::kNormal);
    addSubview(m_doneButton);

    m_titleLabel = std::make_shared<ui::Label>(ui::Rect{50, 6, 220, 44});
    m_titleLabel->setTextAlignment(ui::TextAlignment::Center);
    m_titleLabel->setBackgroundColor(ui::Color::clearColor());
    addSubview(m_titleLabel);

    // The list starts at 50, so a shortening of 50 makes it end exactly at the panel's bottom
    // edge.
    m_tableView =
        std::make_shared<ui::TableView>(ui::Rect{0, kListTop, width, frame.size.height - listShortening});
    m_tableView->setRowHeight(44);
    m_tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    if (ui::SystemLook::isSevenOrLater())
        m_tableView->setSeparatorInset(ui::EdgeInsets{});
    addSubview(m_tableView);
}

void OrderPopPanel::wire() {
    // Needs a shared owner, which does not exist yet inside the constructor.
    auto me = std::static_pointer_cast<OrderPopPanel>(sharedView());
    m_tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(me));
    m_tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(me));
    // Weak, as the panel owns these buttons. The bound methods are virtual, so a tap runs the
    // subclass's version.
    std::weak_ptr<OrderPopPanel> weak = me;
    m_cancelButton->addTarget(
        weak, "cancelButtonClicked:", controlActions::boundTo(weak)(&OrderPopPanel::cancelClicked),
        ui::controlEvent::kTouchUpInside);
    m_doneButton->addTarget(weak,
                            "doneButtonClicked:", controlActions::boundTo(weak)(&OrderPopPanel::doneClicked),
                            ui::controlEvent::kTouchUpInside);
}

void OrderPopPanel::reloadView() {
    m_tableView->reloadData();
}

} // namespace lirvo
