#pragma once

#include "compose/MailComposeViewController.h"
#include "social/ShareActionProtocol.h"

#include <memory>
#include <string>

namespace lirvo {

// Shares a text (subject: the title) or a picture (attached as "image",
// JPEG, without subject or body) through the phone's mail composer. Made
// with create(): the composer keeps it alive until its result has been told.
// Main thread only.
class ShareEmailAction final : public ShareActionProtocol,
                               public device::MailComposeViewControllerDelegate,
                               public std::enable_shared_from_this<ShareEmailAction> {
public:
    static constexpr const char* kNoMailAccount = "请先设置邮件账户";
    static constexpr const char* kButton = "确定";
    static constexpr double kImageQuality = 0.5;
    static constexpr const char* kImageMimeType = "image/jpeg";
    static constexpr const char* kImageFileName = "image";

    static std::shared_ptr<ShareEmailAction> create() { return std::make_shared<ShareEmailAction>(); }

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }

    // NO (after the notice) when no mail account is set up; else YES. Without
    // a root view controller nothing is presented.
    bool sendAction(const ShareObject& object) override;

    void mailComposeControllerDidFinishWithResult(device::MailComposeViewController& controller,
                                                  device::ComposeResult result,
                                                  const std::optional<core::Error>& error) override;

private:
    std::string m_title;
};

} // namespace lirvo
