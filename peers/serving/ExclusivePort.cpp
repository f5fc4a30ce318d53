#include "serving/ExclusivePort.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>

namespace serving {

void ExclusivePort::setSocketOptions(socket_t socket) {
    int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

int ExclusivePort::bind(httplib::Server& server, const std::string& host, int port, std::string* error,
                        bool ownSocketOptions) {
    if (!ownSocketOptions)
        server.set_socket_options(&ExclusivePort::setSocketOptions);
    // The library keeps the bind's errno: closing the failed socket and
    // freeing the address list leave it as it was.
    errno = 0;
    const int bound =
        port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
    const int reason = errno;
    if (bound > 0)
        return bound;
    if (error) {
        *error = "cannot listen on " + host + ":" + std::to_string(port);
        if (reason == EADDRINUSE)
            *error += ": the port is in use (another stand-in or program listens on it)";
        else if (reason != 0)
            *error += std::string(": ") + std::strerror(reason);
    }
    return -1;
}

} // namespace serving
