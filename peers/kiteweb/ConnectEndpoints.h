#pragma once

#include <string>

namespace kiteweb {

class KiteWebServer;

// The plain listener's default pages besides the login page: the policy cgi
// of the connect CGI host, the report cgi and the static web host's root
// page. Replies are changed through the server's script.
class ConnectEndpoints final {
public:
    ConnectEndpoints() = delete;

    static constexpr const char* kPolicyPath = "/kiteconnectopen/openapi/policy_conf";
    static constexpr const char* kReportPath = "/report/report";
    static constexpr const char* kStaticRootPath = "/";

    // {"ret": 0} with the five "Common_…" keys.
    static std::string defaultPolicy();
    static void install(KiteWebServer& server);
};

} // namespace kiteweb
