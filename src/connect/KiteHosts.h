#pragma once

#include <string>

namespace lirvo {

// The Kite vendor's hosts, deployment values read from the settings.
class KiteHosts final {
public:
    KiteHosts() = delete;

    static constexpr const char* kOpenAPIHostSetting = "KiteOpenAPIHost";
    static constexpr const char* kDefaultOpenAPIHost = "https://openapi.kite.example";

    // The open-API host with its scheme, without a trailing "/".
    static std::string openAPIHost();
    // The Open API base: the host followed by "/"; every cgi path is appended to it.
    static std::string openAPIBase();
};

} // namespace lirvo
