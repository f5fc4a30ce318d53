#pragma once

#include <string>

namespace lirvo {

// The Kite vendor's hosts, deployment values read from the settings.
class KiteHosts final {
public:
    KiteHosts() = delete;

    static constexpr const char* kOpenAPIHostSetting = "KiteOpenAPIHost";
    static constexpr const char* kDefaultOpenAPIHost = "https://openapi.kite.example";

    static constexpr const char* kGraphHostSetting = "KiteGraphHost";
    static constexpr const char* kDefaultGraphHost = "https://graph.kite.example";

    static constexpr const char* kConnectCGIHostSetting = "KiteConnectCGIHost";
    static constexpr const char* kDefaultConnectCGIHost = "http://cgi.kite.example";
    static constexpr const char* kReportHostSetting = "KiteReportHost";
    static constexpr const char* kDefaultReportHost = "http://report.kite.example";
    static constexpr const char* kStaticWebHostSetting = "KiteStaticWebHost";
    static constexpr const char* kDefaultStaticWebHost = "http://static.kite.example";
    static constexpr const char* kOpenMobileHostSetting = "KiteOpenMobileHost";
    static constexpr const char* kDefaultOpenMobileHost = "http://openmobile.kite.example";
    static constexpr const char* kAuthCallbackHostSetting = "KiteAuthCallbackHostName";
    static constexpr const char* kDefaultAuthCallbackHost = "auth.kite.example";
    static constexpr const char* kStorePageSetting = "KiteStorePageAddress";
    static constexpr const char* kDefaultStorePage = "http://store.example/kite";

    // The open-API host with its scheme, without a trailing "/".
    static std::string openAPIHost();
    // The Open API base: the host followed by "/"; every cgi path is appended to it.
    static std::string openAPIBase();
    // The graph-API host (the cloud-storage cgis under "/nestdisk"), with its
    // scheme, without a trailing "/".
    static std::string graphHost();
    // The connect cgi (policy, the share's preview upload), report, static web
    // and open-mobile (the web share page) hosts, each with its scheme and
    // without a trailing "/".
    static std::string connectCGIHost();
    static std::string reportHost();
    static std::string staticWebHost();
    static std::string openMobileHost();
    // The host name in the vendor's login and share callbacks to this
    // application, and the Kite application's store page.
    static std::string authCallbackHostName();
    static std::string storePageAddress();
};

} // namespace lirvo
