#pragma once

#include "core/Value.h"
#include "social/BaseReq.h"
#include "social/BaseResp.h"
#include "social/FNApiDelegate.h"

#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// The face of the Finch interface: register the app id at launch, ask
// whether the Finch app is there, send it requests and responses, and take
// its answers from the URLs it opens. Main thread only; the registered app
// id and the held conversation account live for the process.
class FNApi final {
public:
    FNApi() = delete;

    // The app id the Finch app knows this app by: a deployment value.
    static constexpr const char* kAppIdSetting = "FinchAppId";
    static constexpr const char* kDefaultAppId = "fn8a2c6e0b4d9f1357";
    // The Finch app's store page: a deployment value.
    static constexpr const char* kInstallUrlSetting = "FinchAppStorePage";
    static constexpr const char* kDefaultInstallUrl = "http://apps.example/cn/app/id400318562?mt=8";
    static constexpr const char* kApiVersion = "1.4.2";

    // NO without an app id (the registered id then stays); else stores it
    // and answers whether the registration record was written.
    static bool registerApp(const std::optional<std::string>& appId);
    static bool registerApp(const std::optional<std::string>& appId,
                            const std::optional<std::string>& description);
    static bool isFNAppInstalled();
    static bool isFNAppSupportApi();
    static std::string getFNAppInstallUrl();
    static std::string getApiVersion() { return kApiVersion; }
    static bool openFNApp();
    // Pieces without "=" are skipped; values are not decoded.
    static core::Value parseURLParams(const std::string& query);
    // YES when the URL was the Finch app's answer for this app; the delegate
    // (checked now) then gets onReq/onResp.
    static bool handleOpenURL(const std::string& url, const std::shared_ptr<FNApiDelegate>& delegate);
    static bool sendReq(const BaseReq* request);
    static bool sendResp(const BaseResp* response);

    static const std::optional<std::string>& registeredAppId();
    static const std::optional<std::string>& heldConversationAccount();
    // Forgets the app id and the held account (and what was read once).
    static void resetForTesting();
};

} // namespace lirvo
