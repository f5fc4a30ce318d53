#pragma once

#include <cstddef>
#include <functional>

namespace serving {

// The connections this process has accepted on a loopback server's port,
// found among its open descriptors: a TCP socket whose own end is the port
// and that has a peer (a client of ours connected to the server has the port
// at its far end, and the listening socket has no peer).
//
// Each candidate is looked at through a duplicate of its descriptor, so a
// descriptor that its worker closes, and that the process opens again for
// something else, while we look, is never acted on: the duplicate holds
// on to the socket that was checked.
class AcceptedSockets final {
public:
    AcceptedSockets() = delete;

    // Ends the reading side of the connections accepted on `port` from the
    // client ports `chosen` picks: a worker waiting on one for its next
    // request sees the end at once. (The server library takes a connection
    // whose reading side has ended for one its client left, and writes
    // nothing more on it.) The number of connections reached.
    static std::size_t endReading(int port, const std::function<bool(int peerPort)>& chosen);
    // Ends both sides of the connection from the client at `peerPort` to
    // `port`, as a server that hangs up; false when there is none.
    static bool hangUp(int port, int peerPort);
    // Whether the client at `peerPort` has left its connection to `port`:
    // it closed its end (or reset it), or the connection is gone.
    static bool peerLeft(int port, int peerPort);
};

} // namespace serving
