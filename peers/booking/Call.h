#pragma once

#include "booking/Catalog.h"
#include "booking/IncomingRequest.h"
#include "booking/Reply.h"
#include "booking/ServiceKeys.h"
#include "booking/ServiceState.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace booking {

// One call being answered: its parameters and what the service knows. Lives
// for the duration of the handler; the referenced objects outlive it.
//
// The service's state is locked from the call's first look at it (state(),
// member()) until the call ends, so what a call reads and changes there is
// one step to every other call; calls that answer from the catalog alone
// never wait for one another.
class Call final {
public:
    Call(const IncomingRequest& request, const Catalog& catalog, ServiceState& state, std::mutex& stateLock,
         const ServiceKeys& keys, std::string serverBase, std::int64_t nowSeconds);
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    const IncomingRequest& request() const { return m_request; }
    const Catalog& catalog() const { return m_catalog; }
    // Takes the state's lock when the call has not yet.
    ServiceState& state();
    const ServiceKeys& keys() const { return m_keys; }

    // A parameter of the call: the form of a POST first, then the query.
    bool has(std::string_view name) const;
    std::string value(std::string_view name) const;
    int intValue(std::string_view name, int fallback) const;

    std::int64_t now() const { return m_now; }
    std::int64_t today() const;
    // The service's own base address ("http://127.0.0.1:port").
    const std::string& serverBase() const { return m_serverBase; }
    // Data texts may say "{server}" for the service's own base address.
    Json withServer(const Json& value) const;
    std::string serverText(std::string_view text) const;

    // The member the call names by `idField` whose login key is in `keyField`;
    // null when either does not match.
    User* member(std::string_view idField = "userid", std::string_view keyField = "key");

private:
    const IncomingRequest& m_request; // owned by the server's handler; outlives the call
    const Catalog& m_catalog;         // owned by the server
    ServiceState& m_state;            // owned by the server; only through state()
    std::unique_lock<std::mutex> m_stateLock;
    const ServiceKeys& m_keys; // owned by the server
    std::string m_serverBase;
    std::int64_t m_now{0};
};

} // namespace booking
