#pragma once

#include "net/HttpConnection.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace net {

// Kept-alive connections waiting for the next stream that carries the same
// private stream id. One connection per id, used by one stream at a time
// (no pipelining). Process-wide and thread-safe. A connection holding
// bytes that came while it was idle is never handed over (they would be
// read as the next answer). By default a connection the server dropped
// while idle is found out by the next stream (an error the caller may
// answer by sending again on a new connection). A stream
// whose request must not go out twice asks for the connection to be looked
// at first: one that has anything waiting (bytes, the server's close or an
// error) is closed and not handed over, so that stream opens a new one.
class ConnectionPool final {
public:
    static ConnectionPool& shared();

    // Hands the idle connection of `id` to the stream `owner` if it leads to
    // the same endpoint and is still open; null otherwise. With
    // `checkPendingInput`, a connection with pending input (the server sent
    // something, closed it or it failed while idle) is closed and dropped
    // instead, and null is answered.
    std::shared_ptr<HttpConnection> takeOver(int id, const ConnectionEndpoint& endpoint, std::uint64_t owner,
                                             bool checkPendingInput = false);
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
