#pragma once

#include "compose/ComposeViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace device {

class MessageComposeViewController;

// Told how the user left the SMS composer.
class MessageComposeViewControllerDelegate {
public:
    virtual ~MessageComposeViewControllerDelegate() = default;
    virtual void messageComposeViewControllerDidFinishWithResult(MessageComposeViewController& controller,
                                                                 ComposeResult result) = 0;
};

// The phone's SMS composer. Whether the composer is on the system at all and
// whether this device can send text are switches of the phone (on unless a
// test or the launcher turns them off).
class MessageComposeViewController final : public ComposeViewController {
public:
    static constexpr const char* kTitle = "新信息";

    static std::shared_ptr<MessageComposeViewController> create() {
        return std::make_shared<MessageComposeViewController>();
    }

    // ---- the phone ----
    static bool isAvailable();
    static void setAvailable(bool available);
    static bool canSendText();
    static void setCanSendText(bool can);
    // Both switches on again.
    static void resetForTesting();

    const std::string& body() const { return m_body; }
    void setBody(std::string body) { m_body = std::move(body); }
    const std::vector<std::string>& recipients() const { return m_recipients; }
    void setRecipients(std::vector<std::string> recipients) { m_recipients = std::move(recipients); }
    std::shared_ptr<MessageComposeViewControllerDelegate> messageComposeDelegate() const {
        return m_delegate.lock();
    }
    void setMessageComposeDelegate(std::weak_ptr<MessageComposeViewControllerDelegate> delegate) {
        m_delegate = std::move(delegate);
    }

    std::string composerTitle() const override { return kTitle; }
    std::vector<std::string> contents() const override;

protected:
    void tellDelegate(ComposeResult result) override;
    std::vector<std::string> shownLines() const override;

private:
    std::string m_body;
    std::vector<std::string> m_recipients;
    std::weak_ptr<MessageComposeViewControllerDelegate> m_delegate;
};

} // namespace device
