#pragma once

#include "connect/HeronApiInterfaceDelegate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lirvo {

class HeronApiResp;

// The entry of the Kite side's app-to-app messages (platform 0 the Kite
// application, 1 the Kite space application): recognises and handles the
// message URLs, hands requests to a delegate and answers the ones it
// declines with return code -1; probes for the two applications. No state;
// main thread.
class HeronApiInterface final {
public:
    HeronApiInterface() = delete;

    // Results of sendRespMessageToHeronApp.
    static constexpr int kNoResponse = -1;
    static constexpr int kSent = 0;
    static constexpr int kKitezoneMissing = 1;
    static constexpr int kKitezoneWithoutApi = 2;
    static constexpr int kInvalidMessage = 3;
    static constexpr int kOpenRefused = 4;
    static constexpr std::size_t kMaxArchiveBytes = 10485760;

    // Whether the URL is a message URL of this application; nothing is read.
    static bool canOpenURL(const std::optional<std::string>& url,
                           const std::shared_ptr<HeronApiInterfaceDelegate>& delegate = nullptr);
    // Reads the message (once) and hands a request to the delegate: YES for
    // a request or any other record, NO for a response or nothing read.
    static bool handleOpenURL(const std::optional<std::string>& url,
                              const std::shared_ptr<HeronApiInterfaceDelegate>& delegate);
    // Archives the response onto the general pasteboard and opens the Kite
    // space application's response URL; one of the codes above. A response
    // to a request of another platform than 1 is refused with 4, nothing written.
    static int sendRespMessageToHeronApp(const std::shared_ptr<HeronApiResp>& response);
    // Nothing is sent: always 2.
    static int sendRespMessaageToThirdApp(const std::shared_ptr<HeronApiResp>& response,
                                          const std::optional<std::string>& appId);
    static std::optional<std::string> getHeronAppInstallUrl(std::int32_t platform);

    static bool installIphoneKitezone();
    static bool iphoneKitezoneSupportApi();
    static bool isHeronAppInstall(std::int32_t platform);
    static bool isHeronAppSupportHeronApi(std::int32_t platform);
    // Opens "heron<appId>.content://".
    static void openThirdApp(const std::optional<std::string>& appId);
    // Gives the app id to the shared data centre.
    static void registApp(const std::optional<std::string>& appId);
};

} // namespace lirvo
