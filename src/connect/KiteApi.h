#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {

class KiteApiAdItem;
class KiteApiMessage;

// Sends share messages to the Kite application (or, for a link when Kite is
// missing or too old, to the vendor's web share page) and reads Kite's URLs.
// The send result is one of KiteSendResult. Main thread only.
class KiteApi final {
public:
    KiteApi() = delete;

    static constexpr const char* kKiteProbe = "mkite://";
    static constexpr const char* kApiProbe = "mkiteapi://";
    static constexpr const char* kWalletProbe = "mkiteapiwallet://";

    static void registerKiteConnectAppId(const std::optional<std::string>& appId);
    static void registerKiteConnectOpenId(const std::optional<std::string>& openId);
    // Writes the application's registration record (scheme, names, version,
    // icons from the bundle) and keeps the scheme.
    static void registerPluginWithId(const std::string& scheme);

    static int sendMessage(const std::shared_ptr<KiteApiMessage>& message);
    static std::shared_ptr<KiteApiMessage> handleOpenURL(const std::optional<std::string>& url);
    static std::optional<std::vector<std::shared_ptr<KiteApiAdItem>>> getAdItemArray();

    static bool isKiteInstalled();
    static bool isKiteSupportApi();
    static bool isKiteSupportApiForWallet();
    static std::string getKiteInstallURL();
    // Opens "mkite://sourceScheme=<scheme>".
    static bool openKiteApp();
};

} // namespace lirvo
