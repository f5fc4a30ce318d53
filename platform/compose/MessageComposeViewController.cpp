/*
 * Keeps two process-wide switches, one for the SMS composer being present and one for sending
 * text, and lists a composer's recipients and body for the driver and for the screen. The base
 * class calls tellDelegate when the user finishes.
 */
#include "compose/MessageComposeViewController.h"

#include <atomic>

namespace device {

namespace {
// The two switches are independent: turning one off leaves the other as it was.
std::atomic<bool> gAvailable{true};
std::atomic<bool> gCanSendText{true};

std::string joinedRecipients(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}
} // namespace

bool MessageComposeViewController::isAvailable() {
    return gAvailable;
}

void MessageComposeViewController::setAvailable(bool available) {
    gAvailable = available;
}

bool MessageComposeViewController::canSendText() {
    return gCanSendText;
}

void MessageComposeViewController::setCanSendText(bool can) {
    gCanSendText = can;
}

void MessageComposeViewController::resetForTesting() {
    gAvailable = true;
    gCanSendText = true;
}

std::vector<std::string> MessageComposeViewController::contents() const {
    std::vector<std::string> lines;
    // With no recipients the line is left out, so the body comes first.
    if (!m_recipients.empty())
        lines.push_back("to: " + joinedRecipients(m_recipients));
    lines.push_back("body: " + m_body);
    return lines;
}

std::vector<std::string> MessageComposeViewController::shownLines() const {
    std::vector<std::string> lines;
    if (!m_recipients.empty())
        lines.push_back("收件人: " + joinedRecipients(m_recipients));
    lines.push_back(m_body);
    return lines;
}

void MessageComposeViewController::tellDelegate(ComposeResult result) {
    // The locked pointer keeps the delegate alive during the call; if it is gone, the result is
    // dropped.
    if (auto delegate = m_delegate.lock())
        delegate->messageComposeViewControllerDidFinishWithResult(*this, result);
}

} // namespace device
