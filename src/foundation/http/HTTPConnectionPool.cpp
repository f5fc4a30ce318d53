/*
 * Decides which record a request's next stream goes out on, and keeps the list of records and both
 * counters under one recursive lock. assign() marks a record busy, release() makes it idle again
 * with a time limit, and a later assign() may then take it over. A record leaves the list through
 * remove(), through expirePersistentConnections(), or when assign() finds the held one expired.
 * Streams dropped here are closed after the function's own lock scope has ended, or handed back to
 * the caller.
 */
#include "foundation/http/HTTPConnectionPool.h"

#include "core/Clock.h"
#include "net/HttpReadStream.h"

#include <algorithm>

namespace lirvo {

namespace {

// An exact match: a URL that names port 443 and one that names none (port 0) do not share a
// connection, even for the same https host.
bool leadsTo(const HTTPConnectionRecord& record, const std::string& host, int port,
             const std::string& scheme) {
    return record.host == host && record.scheme == scheme && record.port == port;
}

} // namespace

HTTPConnectionPool& HTTPConnectionPool::shared() {
    // Never destroyed: the network thread may still use it while the process exits.
    static HTTPConnectionPool& pool = *new HTTPConnectionPool();
    return pool;
}

HTTPConnectionPool::Assignment
HTTPConnectionPool::assign(std::shared_ptr<HTTPConnectionRecord> held, const std::string& host, int port,
                           const std::string& scheme, std::optional<unsigned>& requestID,
                           std::shared_ptr<net::HttpReadStream> stream, bool mayTakeIdle) {
    std::lock_guard guard(m_lock);
    core::Date now = core::Clock::now();
    std::shared_ptr<HTTPConnectionRecord> record;
    if (held) {
        // An expired held record leaves the list before the idle search below, which could
        // otherwise pick it again. One that is merely busy or leads elsewhere stays listed.
        bool expired = held->expires && *held->expires < now;
        if (leadsTo(*held, host, port, scheme) && !expired && !held->request)
            record = held;
        else if (expired)
            std::erase(m_records, held);
    }
    if (!record && mayTakeIdle) {
        // The last idle match wins.
        for (const auto& candidate : m_records) {
            if (!candidate->request && leadsTo(*candidate, host, port, scheme))
                record = candidate;
        }
    }
    Assignment assignment;
    if (record) {
        // Taken out before the new stream overwrites the field below, so that the caller still
        // gets the old stream to close later.
        assignment.streamToClose = std::move(record->stream);
    } else {
        record = std::make_shared<HTTPConnectionRecord>();
        record->id = ++m_lastConnectionID;
        record->host = host;
        record->port = port;
        record->scheme = scheme;
        m_records.push_back(record);
    }
    if (!requestID)
        requestID = ++m_lastRequestID;
    record->request = requestID;
    record->stream = std::move(stream);
    assignment.record = std::move(record);
    return assignment;
}

void HTTPConnectionPool::release(const std::shared_ptr<HTTPConnectionRecord>& record, core::Date expires) {
    if (!record)
        return;
    std::lock_guard guard(m_lock);
    record->request.reset();
    record->expires = expires;
}

void HTTPConnectionPool::setExpires(const std::shared_ptr<HTTPConnectionRecord>& record, core::Date expires) {
    if (!record)
        return;
    std::lock_guard guard(m_lock);
    record->expires = expires;
}

void HTTPConnectionPool::remove(const std::shared_ptr<HTTPConnectionRecord>& record,
                                const std::shared_ptr<net::HttpReadStream>& keep) {
    if (!record)
        return;
    std::shared_ptr<net::HttpReadStream> stream;
    {
        std::lock_guard guard(m_lock);
        record->request.reset();
        std::erase(m_records, record);
        // The `keep` stream is not closed, only let go of by the record; when both are null there
        // is nothing to close.
        if (record->stream != keep)
            stream = std::move(record->stream);
        record->stream.reset();
    }
    if (stream)
        stream->close();
}

void HTTPConnectionPool::expirePersistentConnections() {
    std::vector<std::shared_ptr<net::HttpReadStream>> closing;
    {
        std::lock_guard guard(m_lock);
        core::Date now = core::Clock::now();
        // A busy record, or one never given an expiry, stays. The limit itself counts as over: at
        // expires == now the record goes.
        std::erase_if(m_records, [&](const std::shared_ptr<HTTPConnectionRecord>& record) {
            if (record->request || !record->expires || *record->expires > now)
                return false;
            if (record->stream)
                closing.push_back(std::move(record->stream));
            return true;
        });
    }
    for (const auto& stream : closing)
        stream->close();
}

std::size_t HTTPConnectionPool::size() const {
    std::lock_guard guard(m_lock);
    return m_records.size();
}

bool HTTPConnectionPool::contains(const std::shared_ptr<HTTPConnectionRecord>& record) const {
    std::lock_guard guard(m_lock);
    return std::find(m_records.begin(), m_records.end(), record) != m_records.end();
}

} // namespace lirvo
