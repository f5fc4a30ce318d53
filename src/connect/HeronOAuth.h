#pragma once

#include <string>
#include <vector>

namespace lirvo {

// The Kite connect layer's front object. The application delegate offers it
// every URL another app hands over (after the Robin interface, before the
// Finch interface): an app-to-app message of the Kite side, the Kite or
// Kitezone application's login or story reply, or what the registered
// facade takes.
class HeronOAuth final {
public:
    HeronOAuth() = delete;

    // The Kite connect application id: a deployment value; "heron" followed
    // by it is one of the application's URL schemes (Info.plist).
    static constexpr const char* kAppIdSetting = "KiteAppId";
    static constexpr const char* kDefaultAppId = "100392817";

    // Whether the layer consumed the URL.
    static bool HandleOpenURL(const std::string& url);
    // Whether the layer would consume it (nothing is read).
    static bool CanHandleOpenURL(const std::string& url);

    // Each URL offered to HandleOpenURL, as "HandleOpenURL: <url>" (the
    // launcher prints them).
    static std::vector<std::string> recordedCalls();
    // A fresh process: nothing recorded, the login registry empty.
    static void resetForTesting();
};

} // namespace lirvo
