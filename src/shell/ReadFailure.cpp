/*
 * Turns a failed read into an alert and decides which one fits. A verdict with a reason shows that
 * reason, and one without falls back to the general message or to the reload offer. Each alert is
 * already on screen when it is returned, so callers must not show it again.
 */
#include "shell/ReadFailure.h"

#include "service/ServiceBase.h"

namespace lirvo {

std::shared_ptr<ui::AlertView> ReadFailure::tellReason(const std::string& reason,
                                                       std::weak_ptr<ui::AlertViewDelegate> delegate) {
    auto alert = ui::AlertView::create(std::nullopt, reason, std::move(delegate), std::string(kOkButton));
    alert->show();
    return alert;
}

std::shared_ptr<ui::AlertView> ReadFailure::tellLoadFailed(std::weak_ptr<ui::AlertViewDelegate> delegate) {
    auto alert =
        ui::AlertView::create(std::nullopt, kLoadFailedMessage, std::move(delegate), std::string(kOkButton));
    alert->show();
    return alert;
}

std::shared_ptr<ui::AlertView> ReadFailure::tell(const ReadVerdict& verdict) {
    return verdict.hasReason() ? tellReason(verdict.reason()) : tellLoadFailed();
}

std::shared_ptr<ui::AlertView> ReadFailure::offerReload(std::weak_ptr<ui::AlertViewDelegate> delegate,
                                                        int tag) {
    auto alert = ui::AlertView::create(std::nullopt, kReloadMessage, std::move(delegate),
                                       std::string(kCancelButton), {kReloadButton});
    // Set before the alert shows, so a delegate serving several alerts can tell this one from its
    // first message on.
    alert->setTag(tag);
    alert->show();
    return alert;
}

std::shared_ptr<ui::AlertView> ReadFailure::tellOrOfferReload(const ReadVerdict& verdict,
                                                              std::weak_ptr<ui::AlertViewDelegate> delegate,
                                                              int tag) {
    // The delegate goes only to the reload offer, so closing a reason alert is never reported to
    // it.
    return verdict.hasReason() ? tellReason(verdict.reason()) : offerReload(std::move(delegate), tag);
}

void ReadFailure::tellFailure(const std::optional<core::Error>& error) {
    if (screenTells(error, true))
        tellLoadFailed();
}

bool ReadFailure::screenTells(const std::optional<core::Error>& error, bool serviceAlerts) {
    if (!error)
        return false;
    // When the service does not alert, its known failures are not consulted and any error is left
    // to the screen.
    return !(serviceAlerts && ServiceBase::showsKnownFailure(*error));
}

} // namespace lirvo
