/*
 * Hands a text or picture to the system mail composer and closes the composer once it reports a
 * result. sendAction checks that mail can be sent, fills the composer, has it keep this action
 * alive and then presents it.
 */
#include "social/ShareEmailAction.h"

#include "ui/ImageRepresentation.h"

namespace lirvo {

bool ShareEmailAction::sendAction(const ShareObject& object) {
    if (!device::MailComposeViewController::canSendMail()) {
        notice(kNoMailAccount, kButton);
        return false;
    }
    auto composer = device::MailComposeViewController::create();
    // This reference is weak and would not keep the action alive by itself; keepUntilFinished
    // below does that.
    composer->setMailComposeDelegate(weak_from_this());
    if (const auto* image = std::get_if<ui::ImagePtr>(&object)) {
        // A picture goes as the one attachment, with neither subject nor body.
        if (std::optional<core::Bytes> jpeg =
                ui::ImageRepresentation::JPEGRepresentation(*image, kImageQuality))
            composer->addAttachmentData(std::move(*jpeg), kImageMimeType, kImageFileName);
    } else {
        composer->setSubject(m_title);
        const auto* text = std::get_if<std::string>(&object);
        // With nothing to share the mail still gets its subject, over an empty body.
        composer->setMessageBody(text ? *text : std::string(), false);
    }
    composer->keepUntilFinished(shared_from_this());
    if (auto root = rootViewController())
        root->presentViewController(composer, true);
    return true;
}

// Sent, cancelled or failed, the composer is closed the same way.
void ShareEmailAction::mailComposeControllerDidFinishWithResult(device::MailComposeViewController& controller,
                                                                device::ComposeResult /*result*/,
                                                                const std::optional<core::Error>& /*error*/) {
    controller.dismissViewControllerAnimated(true);
}

} // namespace lirvo
