#pragma once

#include <string>

namespace lirvo {

// The Kite vendor's hosts, deployment values read from the settings.
class KiteHosts final {
public:
    KiteHosts() = delete;

    static constexpr const char* kOpenAPIHostSetting = "KiteOpenAPIHost";
    static constexpr const char* kDefaultOpenAPIHost = "https://openapi.kite.example";

    static constexpr const char* kConnectCGIHostSetting = "KiteConnectCGIHost";
    static constexpr const char* kDefaultConnectCGIHost = "http://cgi.kite.example";
    static constexpr const char* kReportHostSetting = "KiteReportHost";
    static constexpr const char* kDefaultReportHost = "http://report.kite.example";
    static constexpr const char* kStaticWebHostSetting = "KiteStaticWebHost";
    static constexpr const char* kDefaultStaticWebHost = "http://static.kite.example";

    // The open-API host with its scheme, without a trailing "/".
    static std::string openAPIHost();
    // The Open API base: the host followed by "/"; every cgi path is appended to it.
    static std::string openAPIBase();
    // The connect cgi (policy), report and static web hosts, each with its
    // scheme and without a trailing "/".
    static std::string connectCGIHost();
    static std::string reportHost();
    static std::string staticWebHost();
};

} // namespace lirvo
