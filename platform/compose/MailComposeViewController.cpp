/*
 * Holds the process-wide switch for sending mail and turns a composer's fields into text. One
 * listing is labelled for the driver and one is shown on screen; the base class's loadView draws
 * the second. The result reaches the delegate only if it is still alive.
 */
#include "compose/MailComposeViewController.h"

#include <atomic>

namespace device {

namespace {
// Atomic, so it can be set and read from different threads without a lock.
std::atomic<bool> gCanSendMail{true};

// The separator goes in only once there is text: {"a", "b"} gives "a, b".
std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}
} // namespace

bool MailComposeViewController::canSendMail() {
    return gCanSendMail;
}

void MailComposeViewController::setCanSendMail(bool can) {
    gCanSendMail = can;
}

void MailComposeViewController::resetForTesting() {
    gCanSendMail = true;
}

std::vector<std::string> MailComposeViewController::contents() const {
    std::vector<std::string> lines;
    if (!m_toRecipients.empty())
        lines.push_back("to: " + joined(m_toRecipients));
    // An unset subject reads "(none)", while one set to empty text leaves the value blank.
    lines.push_back("subject: " + (m_subject ? *m_subject : std::string("(none)")));
    lines.push_back(std::string(m_bodyIsHTML ? "html body: " : "body: ") + m_body);
    for (const Attachment& attachment : m_attachments)
        lines.push_back("attachment: " + attachment.fileName + " " + attachment.mimeType + " " +
                        std::to_string(attachment.data.size()) + " bytes");
    return lines;
}

std::vector<std::string> MailComposeViewController::shownLines() const {
    std::vector<std::string> lines;
    if (!m_toRecipients.empty())
        lines.push_back("收件人: " + joined(m_toRecipients));
    lines.push_back("主题: " + m_subject.value_or(""));
    lines.push_back(m_body);
    for (const Attachment& attachment : m_attachments)
        lines.push_back("附件: " + attachment.fileName);
    return lines;
}

void MailComposeViewController::tellDelegate(ComposeResult result) {
    if (auto delegate = m_delegate.lock())
        delegate->mailComposeControllerDidFinishWithResult(*this, result, std::nullopt);
}

} // namespace device
