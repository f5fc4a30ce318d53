#pragma once

#include "booking/BookingServer.h"
#include "booking/LoggedRequest.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace lirvo::launcher {

// The booking service the launcher points the client at: the stand-in in
// this process on a free loopback port (its request log readable), or a
// stand-in program already running at an address (`--service`), whose log
// stays with it.
class ServiceStandIn final {
public:
    ServiceStandIn() = default;
    ServiceStandIn(const ServiceStandIn&) = delete;
    ServiceStandIn& operator=(const ServiceStandIn&) = delete;

    // Starts the stand-in in this process; its clock is the app's clock.
    bool startEmbedded(std::string* error);
    // Uses a running stand-in; false when nothing answers at the address.
    bool useRunning(const std::string& address, std::string* error);

    // "http://127.0.0.1:<port>", without a trailing slash.
    const std::string& baseAddress() const { return m_baseAddress; }
    bool hasRequestLog() const { return m_server != nullptr; }
    booking::BookingServer* server() const { return m_server.get(); }

    // The requests that arrived since the last call, ordered by path and,
    // for one path, by arrival (threads send in no fixed order).
    std::vector<booking::LoggedRequest> takeNewRequests();
    // Every request of the run, in the same order.
    std::vector<booking::LoggedRequest> allRequests() const;

private:
    std::unique_ptr<booking::BookingServer> m_server;
    std::string m_baseAddress;
    std::size_t m_seen{0}; // sequence number of the last request handed out
};

} // namespace lirvo::launcher
