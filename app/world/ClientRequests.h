#pragma once

#include "booking/LoggedRequest.h"
#include "foundation/http/SentRequestLog.h"

#include <string>

namespace lirvo::world {

// The client's own record of a request (SentRequestLog) read the way the
// booking stand-in logs what it receives: path, query and form fields, files
// without their bytes, and every secret masked by the stand-in's own rules,
// so a run against any service prints the same lines as against the
// in-process stand-in.
class ClientRequests final {
public:
    // The entry as a logged request: its sequence is the client's order, its
    // status the client's (0 when no reply came). `base` is the address the
    // entry went to ("http://host:port"), stripped from the front of its URL.
    static booking::LoggedRequest asLogged(const SentRequestLog::Entry& entry, const std::string& base);
    // Whether the entry went to the service at `base`.
    static bool isFor(const SentRequestLog::Entry& entry, const std::string& base);
    // The query of an address as the stand-in's log keeps it (secrets masked).
    static std::string maskedQuery(const std::string& path, const std::string& query);
    // Puts what the app's web views send in the client's record, where its
    // other requests go (in the order each went out, its status when it ends),
    // while the record is on.
    static void recordWebPages();
};

} // namespace lirvo::world
