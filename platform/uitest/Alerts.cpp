/*
 * Reads the kit's list of open popups and presses their buttons. alerts copies each popup into a
 * plain AlertInfo, so a snapshot does not change when a popup closes. Both press functions act on
 * the last popup in the list, so stacked alerts are answered from the top down.
 */
#include "uitest/Alerts.h"

#include "core/Log.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"

namespace ui::test {

std::vector<AlertInfo> alerts() {
    std::vector<AlertInfo> out;
    for (const auto& popup : Popup::openPopups()) {
        AlertInfo info;
        auto* alert = dynamic_cast<AlertView*>(popup.get());
        // Any popup that is not an AlertView is reported as a sheet, with an empty message.
        info.kind = alert ? "alert" : "sheet";
        info.title = popup->title();
        info.message = alert ? alert->message() : "";
        info.buttons = popup->buttonTitles();
        info.cancelButtonIndex = popup->cancelButtonIndex();
        info.destructiveButtonIndex = popup->destructiveButtonIndex();
        info.tag = popup->tag();
        out.push_back(std::move(info));
    }
    return out;
}

std::shared_ptr<Popup> topAlert() {
    auto open = Popup::openPopups();
    return open.empty() ? nullptr : open.back();
}

bool pressAlertButton(const std::string& title) {
    auto top = topAlert();
    if (!top) {
        core::Log::line("pressAlertButton: no alert is open");
        return false;
    }
    int index = top->indexOfButtonWithTitle(title);
    if (index < 0) {
        core::Log::line("pressAlertButton: the alert has no button \"" + title + "\"");
        return false;
    }
    return top->pressButtonAtIndex(index);
}

bool pressAlertButtonAtIndex(int index) {
    // The shared pointer keeps the popup alive while the press closes it. The index goes on
    // unchecked, leaving the popup to accept or refuse it.
    auto top = topAlert();
    return top && top->pressButtonAtIndex(index);
}

} // namespace ui::test
