#pragma once

#include "booking/BookingServer.h"
#include "booking/LoggedRequest.h"
#include "foundation/http/SentRequestLog.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace lirvo::world {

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

    // A separate host for the room prices (a running service's, `--rooms-service`);
    // false when nothing answers at the address.
    bool useRoomsService(const std::string& address, std::string* error);

    // "http://127.0.0.1:<port>", without a trailing slash.
    const std::string& baseAddress() const { return m_baseAddress; }
    // The room-price host's address; empty when it is the base address.
    const std::string& roomsAddress() const { return m_roomsAddress; }
    bool hasRequestLog() const { return m_server != nullptr; }
    booking::BookingServer* server() const { return m_server.get(); }

    // The requests of the service since the last call, in the order the
    // client sent them (its own record, SentRequestLog, must be on: the order
    // each request was started in). With the stand-in in this process they
    // are the stand-in's log entries (what arrived): the service's calls in
    // the client's order, then the pictures in the client's order (a screen
    // starts them as its cells ask, while calls answered meanwhile start
    // others: which of the two started first varies, the order among each
    // does not), then requests the client's record does not know (a web
    // page's) as they arrived. Against a running service, and for a separate
    // room-price host, they are the client's record itself.
    std::vector<booking::LoggedRequest> takeNewRequests();
    // Every request of the run, in the order takeNewRequests hands them out
    // (those it has not handed out yet last, in its order).
    std::vector<booking::LoggedRequest> allRequests();

private:
    // Address, and the base stripped from it, of a client entry for the service.
    const std::string* baseOf(const SentRequestLog::Entry& entry) const;
    // What arrived or was sent since the last look, in printing order (see takeNewRequests).
    std::vector<booking::LoggedRequest> collectNew();

    std::unique_ptr<booking::BookingServer> m_server;
    std::string m_baseAddress;
    std::string m_roomsAddress;
    std::size_t m_seen{0}; // sequence number of the last request handed out
    // Client entries sent to the in-process stand-in that it has not logged yet.
    std::vector<SentRequestLog::Entry> m_unmatched;
    // Collected by allRequests() and not handed out by takeNewRequests() yet.
    std::vector<booking::LoggedRequest> m_pending;
    // Everything takeNewRequests() handed out, in its order.
    std::vector<booking::LoggedRequest> m_handedOut;
};

} // namespace lirvo::world
