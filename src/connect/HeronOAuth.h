#pragma once

#include <string>
#include <vector>

namespace lirvo {

// The Kite connect layer's one entry the application delegate calls: an URL
// another app handed over, offered in case it answers a Kite login or share.
//
// Until the connect layer is built, this records each URL offered and gives
// the answer set for it, NO by default.
class HeronOAuth final {
public:
    HeronOAuth() = delete;

    // The Kite connect application id: a deployment value; "heron" followed
    // by it is one of the application's URL schemes (Info.plist).
    static constexpr const char* kAppIdSetting = "KiteAppId";
    static constexpr const char* kDefaultAppId = "100392817";

    static bool HandleOpenURL(const std::string& url);

    static void setHandleOpenURLAnswer(bool answer);
    static std::vector<std::string> recordedCalls();
    static void resetForTesting();
};

} // namespace lirvo
