#pragma once

#include "core/Date.h"
#include "foundation/http/HTTPConnectionRecord.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {

// The engine's records of kept-alive connections and its two counters (the
// last connection number and the last request number handed out). Process
// wide; every member takes the connection lock, which callers may also hold
// around several calls.
class HTTPConnectionPool final {
public:
    struct Assignment {
        std::shared_ptr<HTTPConnectionRecord> record;
        // The stream that used the record's connection last. The caller closes
        // it once the new stream has opened and taken the connection over.
        std::shared_ptr<net::HttpReadStream> streamToClose;
    };

    static HTTPConnectionPool& shared();

    std::recursive_mutex& lock() { return m_lock; }

    // Picks the record a request's next stream uses: the one the request
    // already holds when it still leads to the same host, scheme and port,
    // has not expired and is idle; else the last idle record in the pool for
    // them (unless `mayTakeIdle` is false: a retry after a dropped connection
    // wants a new one); else a new one. Gives the request a number when it has
    // none and marks the record as used by it, with `stream` as its stream.
    Assignment assign(std::shared_ptr<HTTPConnectionRecord> held, const std::string& host, int port,
                      const std::string& scheme, std::optional<unsigned>& requestID,
                      std::shared_ptr<net::HttpReadStream> stream, bool mayTakeIdle = true);
    // The response is over: the connection is idle and reusable until `expires`.
    void release(const std::shared_ptr<HTTPConnectionRecord>& record, core::Date expires);
    void setExpires(const std::shared_ptr<HTTPConnectionRecord>& record, core::Date expires);
    // The connection is not to be used again: the record leaves the pool and
    // its stream, unless it is `keep`, is closed.
    void remove(const std::shared_ptr<HTTPConnectionRecord>& record,
                const std::shared_ptr<net::HttpReadStream>& keep = nullptr);
    // Closes and drops idle records whose time is over.
    void expirePersistentConnections();

    std::size_t size() const;
    bool contains(const std::shared_ptr<HTTPConnectionRecord>& record) const;

private:
    mutable std::recursive_mutex m_lock;
    std::vector<std::shared_ptr<HTTPConnectionRecord>> m_records; // in the order they were made
    int m_lastConnectionID{0};
    unsigned m_lastRequestID{0};
};

} // namespace lirvo
