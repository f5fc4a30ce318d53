#pragma once

#include <httplib.h>

#include <string>

namespace serving {

// Binds a stand-in's server so that it is the only one listening on its port.
//
// The HTTP library's default socket options set SO_REUSEPORT: a second
// stand-in started on a port already taken would bind as well, and the
// kernel would share the connections between the two, each with its own
// state. A port is shared by nobody here: the listening socket takes
// SO_REUSEADDR alone (a restart may bind while the last run's connections
// linger), so a port another program listens on is refused.
class ExclusivePort final {
public:
    ExclusivePort() = delete;

    // The options of such a listening socket; a server that sets its own
    // socket options (to learn its socket) calls this first.
    static void setSocketOptions(socket_t socket);
    // Binds `server` to `host`:`port` (0: any free port) with those options,
    // unless the server's own already call setSocketOptions. The port bound,
    // or -1 with `*error` saying in one line why ("cannot listen on
    // 127.0.0.1:8080: the port is in use").
    static int bind(httplib::Server& server, const std::string& host, int port, std::string* error,
                    bool ownSocketOptions = false);
};

} // namespace serving
