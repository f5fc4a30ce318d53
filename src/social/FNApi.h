#pragma once

#include "social/FNApiDelegate.h"

#include <memory>
#include <string>
#include <vector>

namespace lirvo {

// The Finch app's interface as the application delegate uses it: register
// the app at launch, and offer it every URL another app hands over.
//
// Until the Finch interface is built, this records the calls ("registerApp:
// fn8a2c6e0b4d9f1357", "handleOpenURL:delegate: <url> ShareView") and gives the
// answers set for it, NO by default: a URL is never taken.
class FNApi final {
public:
    FNApi() = delete;

    // The app id the Finch app knows this app by: a deployment value.
    static constexpr const char* kAppIdSetting = "FinchAppId";
    static constexpr const char* kDefaultAppId = "fn8a2c6e0b4d9f1357";

    static bool registerApp(const std::string& appId);
    static bool handleOpenURL(const std::string& url, const std::shared_ptr<FNApiDelegate>& delegate);

    static void setRegisterAppAnswer(bool answer);
    static void setHandleOpenURLAnswer(bool answer);
    static std::vector<std::string> recordedCalls();
    static void resetForTesting();
};

} // namespace lirvo
