#pragma once

#include "kiteweb/KiteLoggedRequest.h"
#include "kiteweb/KiteLoginEndpoints.h"
#include "kiteweb/KiteStatsCollector.h"
#include "kiteweb/KiteWebServer.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace lirvo::world {

// The Kite vendor's web services beside the booking stand-in: started in this
// process on free loopback ports, its certificate trusted as an anchor and
// the Kite hosts pointed at it (the analytics collector's too). Its log masks
// "access_token" and "skey".
class KiteStandIn final {
public:
    KiteStandIn() = default;
    ~KiteStandIn();
    KiteStandIn(const KiteStandIn&) = delete;
    KiteStandIn& operator=(const KiteStandIn&) = delete;

    // Starts it, trusts its certificate and sets the host settings.
    bool start(std::string* error);
    bool isRunning() const { return m_server != nullptr; }
    std::string openApiAddress() const { return m_server ? m_server->openApiAddress() : std::string(); }
    std::string plainAddress() const { return m_server ? m_server->plainAddress() : std::string(); }
    kiteweb::KiteWebServer* server() const { return m_server.get(); }
    // The vendor's login pages ("oauth2.0/m_authorize", "oauth2.0/m_me"); null until started.
    kiteweb::KiteLoginEndpoints* loginPages() const { return m_loginPages.get(); }

    // The requests that arrived since the last call, in arrival order.
    std::vector<kiteweb::KiteLoggedRequest> takeNewRequests();
    std::vector<kiteweb::KiteLoggedRequest> allRequests() const;
    // "GET /user/get_user_info format=json access_token=***": the request as the dumps show it.
    // An analytics batch shows its encoding and the events as JSON, session
    // and vendor ids as "<session-id>" and "<vendor-id>".
    static std::string describe(const kiteweb::KiteLoggedRequest& request);

private:
    std::unique_ptr<kiteweb::KiteWebServer> m_server;
    kiteweb::KiteStatsCollector m_collector; // on m_server's plain listener
    std::unique_ptr<kiteweb::KiteLoginEndpoints> m_loginPages;
    std::size_t m_seen{0}; // sequence number of the last request handed out
};

} // namespace lirvo::world
