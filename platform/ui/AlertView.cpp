/*
 * Sets up an alert's text and buttons, then passes the popup's notices on to the delegate if it
 * still exists.
 */
#include "ui/AlertView.h"

namespace ui {

AlertView::AlertView(std::optional<std::string> title, std::string message,
                     std::weak_ptr<AlertViewDelegate> delegate, std::optional<std::string> cancelButtonTitle,
                     std::vector<std::string> otherButtonTitles)
    : m_message(std::move(message))
    , m_delegate(std::move(delegate)) {
    setTitle(std::move(title));
    // Cancel has to be added before the others to get index 0; added later, it would shift the
    // indexes delegates receive.
    if (cancelButtonTitle) {
        setCancelButtonIndex(addButtonWithTitle(std::move(*cancelButtonTitle)));
    }
    for (auto& other : otherButtonTitles) {
        addButtonWithTitle(std::move(other));
    }
}

void AlertView::tellClicked(int index) {
    // The locked pointer keeps the delegate alive for the whole call, even if its owner releases
    // it meanwhile.
    if (auto d = m_delegate.lock()) {
        d->alertViewClickedButtonAtIndex(*this, index);
    }
}

void AlertView::tellWillDismiss(int index) {
    if (auto d = m_delegate.lock()) {
        d->alertViewWillDismissWithButtonIndex(*this, index);
    }
}

void AlertView::tellDidDismiss(int index) {
    if (auto d = m_delegate.lock()) {
        d->alertViewDidDismissWithButtonIndex(*this, index);
    }
}

} // namespace ui
