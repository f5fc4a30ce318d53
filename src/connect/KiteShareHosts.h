#pragma once

#include <string>

namespace lirvo {

// Where the Kite share reaches the vendor, deployment values read from the
// settings: the open-mobile web host (the web share page), the connect CGI
// host (the preview picture upload), the host name of the vendor's callbacks
// to this application and the Kite application's store page.
class KiteShareHosts final {
public:
    KiteShareHosts() = delete;

    static constexpr const char* kOpenMobileHostSetting = "KiteOpenMobileHost";
    static constexpr const char* kDefaultOpenMobileHost = "http://openmobile.kite.example";
    static constexpr const char* kConnectCGIHostSetting = "KiteConnectCGIHost";
    static constexpr const char* kDefaultConnectCGIHost = "http://connect.kite.example";
    static constexpr const char* kAuthCallbackHostSetting = "KiteAuthCallbackHostName";
    static constexpr const char* kDefaultAuthCallbackHost = "auth.kite.example";
    static constexpr const char* kStorePageSetting = "KiteStorePageAddress";
    static constexpr const char* kDefaultStorePage = "http://store.example/kite";

    // Hosts with their scheme, without a trailing "/".
    static std::string openMobileHost();
    static std::string connectCGIHost();
    static std::string authCallbackHostName();
    static std::string storePageAddress();
};

} // namespace lirvo
