#pragma once

#include "core/Date.h"

#include <memory>
#include <optional>
#include <string>

namespace net {
class HttpReadStream;
}

namespace lirvo {

// One kept-alive connection as the request engine tracks it. Streams opened
// with the record's id share the connection, one request at a time.
// Touched only under the connection pool's lock.
struct HTTPConnectionRecord {
    int id{0}; // from a process-wide counter, the first connection is 1
    std::string host;
    int port{0}; // the URL's port, 0 when the URL names none
    std::string scheme;
    // The requestID of the request now using the connection; none while idle.
    std::optional<unsigned> request;
    // The stream that last used the connection. It stays open while the
    // connection waits for the next request, so that the kept-alive socket
    // stays with it; owned by the record.
    std::shared_ptr<net::HttpReadStream> stream;
    // When an idle connection stops being reusable.
    std::optional<core::Date> expires;
};

} // namespace lirvo
