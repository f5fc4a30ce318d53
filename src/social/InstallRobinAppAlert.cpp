/*
 * Holds one transfer object from the moment the offer is shown until a button is pressed, then
 * settles it according to the button.
 */
#include "social/InstallRobinAppAlert.h"

#include "social/RBBaseRequest.h"
#include "social/RBBaseResponse.h"
#include "social/RobinSDK.h"
#include "ui/Application.h"

namespace lirvo {

// This alert must be owned by a shared_ptr, otherwise weak_from_this() is empty and no delegate is
// called back.
void InstallRobinAppAlert::alertWithTransferObject(std::shared_ptr<RBDataTransferObject> object) {
    m_transferObject = std::move(object);
    auto alert = ui::AlertView::create(std::nullopt, kMessage, weak_from_this(), std::string(kCancelButton),
                                       {std::string(kDownloadButton)});
    alert->show();
}

void InstallRobinAppAlert::alertViewWillDismissWithButtonIndex(ui::AlertView& /*alert*/, int buttonIndex) {
    // The object is taken out before anything else runs, so a second dismissal finds nothing to
    // settle.
    std::shared_ptr<RBDataTransferObject> object = std::move(m_transferObject);
    m_transferObject.reset();
    if (!object)
        return;
    if (buttonIndex == 1) {
        ui::Application::shared().openURL(RobinSDK::robinAppDownloadPage());
        object->removeFromPasteboard();
    } else if (auto request = std::dynamic_pointer_cast<RBBaseRequest>(object)) {
        std::shared_ptr<RBBaseResponse> response = request->makeAssociatedResponse();
        response->statusCode = RBBaseResponse::kUserCancelInstall;
        // The answer carries the request's own ID so that it can be matched to it.
        response->requestID = request->requestID();
        RobinSDK::directlySendResponseToCurrentApp(response);
    }
}

} // namespace lirvo
