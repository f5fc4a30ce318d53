#pragma once

#include "social/RobinSDKDelegate.h"

#include <memory>
#include <string>
#include <vector>

namespace lirvo {

// The Robin app's interface as the application delegate uses it: register
// the app at launch, and offer it every URL another app hands over.
//
// Until the Robin interface is built, this records the calls ("registerApp:
// 381920457", "handleOpenURL:delegate: <url> ShareView") and gives the
// answers set for it, NO by default: a URL is never taken.
class RobinSDK final {
public:
    RobinSDK() = delete;

    // The app key the Robin app knows this app by: a deployment value.
    static constexpr const char* kAppKeySetting = "RobinAppKey";
    static constexpr const char* kDefaultAppKey = "381920457";

    static bool registerApp(const std::string& appKey);
    static bool handleOpenURL(const std::string& url, const std::shared_ptr<RobinSDKDelegate>& delegate);

    static void setRegisterAppAnswer(bool answer);
    static void setHandleOpenURLAnswer(bool answer);
    static std::vector<std::string> recordedCalls();
    static void resetForTesting();
};

} // namespace lirvo
