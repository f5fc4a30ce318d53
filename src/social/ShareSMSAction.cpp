/*
 * Sends a text by SMS, choosing between three routes: the "sms:" address when the composer does
 * not exist, a notice when the device cannot send, and otherwise the composer. The composer's
 * result comes back through the delegate method, which closes it.
 */
#include "social/ShareSMSAction.h"

#include "core/Url.h"
#include "ui/Application.h"

namespace lirvo {

namespace {
// A picture or nothing becomes an empty text, so the message opens blank.
std::string textOf(const ShareObject& object) {
    if (const auto* text = std::get_if<std::string>(&object))
        return *text;
    return {};
}
} // namespace

// For example "hi you" becomes "sms:hi%20you".
std::string ShareSMSAction::smsAddress(const std::string& text) {
    return "sms:" + core::Url::percentEscape(text, "-_.~");
}

bool ShareSMSAction::sendAction(const ShareObject& object) {
    const std::string text = textOf(object);
    // Tested before canSendText, which belongs to the composer class that may be absent here.
    if (!device::MessageComposeViewController::isAvailable()) {
        ui::Application::shared().openURL(smsAddress(text));
        return true;
    }
    if (!device::MessageComposeViewController::canSendText()) {
        notice(kCannotSendMessage, kButton);
        return true;
    }
    auto composer = device::MessageComposeViewController::create();
    composer->setMessageComposeDelegate(weak_from_this());
    composer->setBody(text);
    composer->keepUntilFinished(shared_from_this());
    if (auto root = rootViewController())
        root->presentViewController(composer, true);
    return true;
}

void ShareSMSAction::messageComposeViewControllerDidFinishWithResult(
    device::MessageComposeViewController& controller, device::ComposeResult result) {
    controller.dismissViewControllerAnimated(true);
    // A cancelled or failed message closes without a notice.
    if (result == device::ComposeResult::Sent)
        notice(kSentMessage, kButton);
}

} // namespace lirvo
