#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// Small blocking-socket helpers shared by the loopback test servers.
namespace support::sockets {

// A listening socket on 127.0.0.1 and a port the system picks; -1 on failure.
int listenOnLoopback(std::uint16_t& port);
// A loopback port nothing listens on: connecting to it is refused at once. The same port for the
// whole process, held by a socket that never listens, so no other socket is given it.
int closedLoopbackPort();
// A connected socket to 127.0.0.1:port; -1 on failure.
int connectToLoopback(std::uint16_t port);
// True for the names a test server may connect to (nothing leaves the machine).
bool isLoopbackHost(const std::string& host);
// Sends every byte (false when the peer is gone).
bool sendAll(int fd, const void* data, std::size_t length);
// Copies bytes both ways until one side closes or `stop` is set.
void relay(int a, int b, const std::atomic<bool>& stop);
// Reads one HTTP response whose body has a Content-Length: its status, or 0
// when the connection ends (or `seconds` pass) before the whole response.
int readResponseStatus(int fd, double seconds);
// Waits until the peer ends the connection (end of stream or reset),
// discarding what arrives before; false when `seconds` pass first.
bool waitForPeerClose(int fd, double seconds);
// Plays a peer that says one thing: accepts one connection on `listener`,
// sends `reply`, ends its side and drains the client until it closes. Gives
// up waiting for a connection once `done` is set.
void answerOnce(int listener, const std::string& reply, const std::atomic<bool>& done);

} // namespace support::sockets
