#pragma once

#include <memory>
#include <optional>
#include <string>

namespace lirvo {

class KiteApiInterfaceDelegate;
class KiteBaseReq;
class KiteBaseResp;

// The public face of the Kite share: send a request or a response to Kite
// (the send result is one of KiteSendResult) and take in Kite's URLs.
class KiteApiInterface final {
public:
    KiteApiInterface() = delete;

    static int sendReq(const std::shared_ptr<KiteBaseReq>& req);
    static int sendResp(const std::shared_ptr<KiteBaseResp>& resp);
    // YES when the URL was a message of the Kite share and was handled.
    static bool handleOpenURL(const std::optional<std::string>& url, KiteApiInterfaceDelegate* delegate);

    static bool isKiteInstalled();
    static bool isKiteSupportApi();
    static bool openKite();
    static std::string getKiteInstallUrl();
};

} // namespace lirvo
