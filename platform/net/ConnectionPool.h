#pragma once

#include "net/HttpConnection.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace net {

// Kept-alive connections waiting for the next stream that carries the same
// private stream id. One connection per id, used by one stream at a time
// (no pipelining). Process-wide and thread-safe. A connection the server
// dropped while idle is found out by the next stream (a retryable error),
// never silently replaced: the caller's retry rule decides.
class ConnectionPool final {
public:
    static ConnectionPool& shared();

    // Hands the idle connection of `id` to the stream `owner` if it leads to
    // the same endpoint and is still open; null otherwise.
    std::shared_ptr<HttpConnection> takeOver(int id, const ConnectionEndpoint& endpoint, std::uint64_t owner);
    // A stream finished a response and the connection may carry another.
    void checkIn(int id, const std::shared_ptr<HttpConnection>& connection);
    // The stream `owner` closes. Its connection closes too unless a newer
    // stream has taken it over; an idle one leaves the pool and closes.
    void release(int id, const std::shared_ptr<HttpConnection>& connection, std::uint64_t owner);

    std::size_t idleCount() const;
    // Closes every idle connection (tests).
    void removeAll();

private:
    mutable std::mutex m_lock;
    std::map<int, std::shared_ptr<HttpConnection>> m_idle; // by private stream id
};

} // namespace net
