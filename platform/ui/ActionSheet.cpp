/*
 * Lays out a sheet's buttons in the constructor and passes the popup's press and dismissal notices
 * to a weakly held delegate, doing nothing once it is gone.
 */
#include "ui/ActionSheet.h"

namespace ui {

ActionSheet::ActionSheet(std::optional<std::string> title, std::weak_ptr<ActionSheetDelegate> delegate,
                         std::optional<std::string> cancelButtonTitle,
                         std::optional<std::string> destructiveButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : m_delegate(std::move(delegate)) {
    setTitle(std::move(title));
    // The order of adding fixes the indexes: a destructive button, two others and cancel become 0,
    // 1, 2 and 3. Without a destructive button its index stays -1 and the others start at 0.
    if (destructiveButtonTitle) {
        m_destructiveButtonIndex = addButtonWithTitle(std::move(*destructiveButtonTitle));
    }
    for (auto& other : otherButtonTitles) {
        addButtonWithTitle(std::move(other));
    }
    if (cancelButtonTitle) {
        setCancelButtonIndex(addButtonWithTitle(std::move(*cancelButtonTitle)));
    }
}

void ActionSheet::showInView(View& view) {
    // A view not owned by a shared pointer leaves this empty, and the sheet is presented all the
    // same.
    m_shownIn = std::static_pointer_cast<View>(view.weak_from_this().lock());
    present();
}

void ActionSheet::tellClicked(int index) {
    if (auto d = m_delegate.lock()) {
        d->actionSheetClickedButtonAtIndex(*this, index);
    }
}

void ActionSheet::tellWillDismiss(int index) {
    if (auto d = m_delegate.lock()) {
        d->actionSheetWillDismissWithButtonIndex(*this, index);
    }
}

void ActionSheet::tellDidDismiss(int index) {
    if (auto d = m_delegate.lock()) {
        d->actionSheetDidDismissWithButtonIndex(*this, index);
    }
}

} // namespace ui
