/*
 * Declares the mail composer and the interface that hears its result. The client fills the fields,
 * sets a delegate and presents the composer; finishWithResult in the base class then leads to
 * tellDelegate here. The fields are plain members without a lock, while the can-send switch is
 * shared by all composers.
 */
#pragma once

#include "compose/ComposeViewController.h"
#include "core/Bytes.h"
#include "core/Error.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace device {

// Declared early because the delegate interface below takes a reference to it.
class MailComposeViewController;

// Told how the user left the mail composer.
class MailComposeViewControllerDelegate {
public:
    virtual ~MailComposeViewControllerDelegate() = default;
    // The composer passes no error, even for Failed, so the outcome has to be read from `result`.
    virtual void mailComposeControllerDidFinishWithResult(MailComposeViewController& controller,
                                                          ComposeResult result,
                                                          const std::optional<core::Error>& error) = 0;
};

// The phone's mail composer. Whether a mail account is set up is a switch of
// the phone (on unless a test or the launcher turns it off).
class MailComposeViewController final : public ComposeViewController {
public:
    static constexpr const char* kTitle = "新邮件";

    struct Attachment {
        core::Bytes data;
        std::string mimeType;
        std::string fileName;
    };

    static std::shared_ptr<MailComposeViewController> create() {
        return std::make_shared<MailComposeViewController>();
    }

    // ---- the phone ----
    static bool canSendMail();
    static void setCanSendMail(bool can);
    static void resetForTesting();

    // Empty optional until setSubject is called, which contents() tells apart from an empty
    // subject.
    const std::optional<std::string>& subject() const { return m_subject; }
    void setSubject(std::string subject) { m_subject = std::move(subject); }
    const std::vector<std::string>& toRecipients() const { return m_toRecipients; }
    // Replaces the whole list; addAttachmentData, by contrast, appends.
    void setToRecipients(std::vector<std::string> recipients) { m_toRecipients = std::move(recipients); }
    const std::string& messageBody() const { return m_body; }
    bool isBodyHTML() const { return m_bodyIsHTML; }
    // Text and format are set together, so a new body cannot keep the format of the old one.
    void setMessageBody(std::string body, bool isHTML) {
        m_body = std::move(body);
        m_bodyIsHTML = isHTML;
    }
    const std::vector<Attachment>& attachments() const { return m_attachments; }
    void addAttachmentData(core::Bytes data, std::string mimeType, std::string fileName) {
        m_attachments.push_back({std::move(data), std::move(mimeType), std::move(fileName)});
    }
    // Null when no delegate was set or it has since been destroyed.
    std::shared_ptr<MailComposeViewControllerDelegate> mailComposeDelegate() const {
        return m_delegate.lock();
    }
    // Does not keep the delegate alive; an owner that must last until the result goes to
    // keepUntilFinished.
    void setMailComposeDelegate(std::weak_ptr<MailComposeViewControllerDelegate> delegate) {
        m_delegate = std::move(delegate);
    }

    std::string composerTitle() const override { return kTitle; }
    std::vector<std::string> contents() const override;

protected:
    void tellDelegate(ComposeResult result) override;
    std::vector<std::string> shownLines() const override;

private:
    std::optional<std::string> m_subject;
    std::vector<std::string> m_toRecipients;
    std::string m_body;
    // Changes only the label in contents(); the screen shows the body text as it is either way.
    bool m_bodyIsHTML{false};
    std::vector<Attachment> m_attachments;
    std::weak_ptr<MailComposeViewControllerDelegate> m_delegate;
};

} // namespace device
