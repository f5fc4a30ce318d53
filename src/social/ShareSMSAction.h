#pragma once

#include "compose/MessageComposeViewController.h"
#include "social/ShareActionProtocol.h"

#include <memory>
#include <string>

namespace lirvo {

// Shares a text through the phone's SMS composer. Made with create(): the
// composer it presents keeps it alive until the composer's result has been
// told, and nothing else needs to hold it. Main thread only.
class ShareSMSAction final : public ShareActionProtocol,
                             public device::MessageComposeViewControllerDelegate,
                             public std::enable_shared_from_this<ShareSMSAction> {
public:
    static constexpr const char* kCannotSendMessage = "该设备无法发送短信";
    static constexpr const char* kSentMessage = "短信发送成功";
    static constexpr const char* kButton = "确定";

    static std::shared_ptr<ShareSMSAction> create() { return std::make_shared<ShareSMSAction>(); }

    // The text as the body of a new message; always YES. Without the composer
    // on the system the "sms:" address opens with the text escaped; a device
    // that cannot send text only says so; without a root view controller
    // nothing is presented.
    bool sendAction(const ShareObject& object) override;

    void messageComposeViewControllerDidFinishWithResult(device::MessageComposeViewController& controller,
                                                         device::ComposeResult result) override;

    // "sms:" and the text percent-escaped (a blank would end the address).
    static std::string smsAddress(const std::string& text);
};

} // namespace lirvo
