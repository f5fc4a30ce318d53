#include "net/ConnectionPool.h"

namespace net {

ConnectionPool& ConnectionPool::shared() {
    static ConnectionPool* pool = new ConnectionPool(); // lives for the process
    return *pool;
}

std::shared_ptr<HttpConnection> ConnectionPool::takeOver(int id, const ConnectionEndpoint& endpoint,
                                                         std::uint64_t owner, bool checkPendingInput) {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_idle.find(id);
    if (it == m_idle.end())
        return nullptr;
    std::shared_ptr<HttpConnection> connection = it->second;
    if (!connection->isOpen() || !(connection->endpoint() == endpoint))
        return nullptr;
    // Bytes that came while it was idle answer no request of ours (a server's
    // second reply to one request, say): the next stream would read them as
    // its own answer. Such a connection is never handed over.
    const std::optional<std::size_t> waiting = connection->bytesWaiting();
    const bool strayBytes = connection->hasBufferedBytes() || (waiting && *waiting > 0);
    if (strayBytes || (checkPendingInput && connection->hasPendingInput())) {
        // Not fit to carry a request that must not be sent twice: whatever it
        // holds, the next exchange on it would most likely fail part-way.
        m_idle.erase(it);
        connection->close();
        return nullptr;
    }
    m_idle.erase(it);
    connection->owner = owner;
    return connection;
}

void ConnectionPool::checkIn(int id, const std::shared_ptr<HttpConnection>& connection) {
    std::lock_guard<std::mutex> guard(m_lock);
    connection->owner = 0;
    m_idle[id] = connection;
}

void ConnectionPool::release(int id, const std::shared_ptr<HttpConnection>& connection, std::uint64_t owner) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (connection->owner == owner) {
        connection->close();
        return;
    }
    if (connection->owner == 0) {
        auto it = m_idle.find(id);
        if (it != m_idle.end() && it->second == connection)
            m_idle.erase(it);
        connection->close();
    }
    // Otherwise a newer stream carries it now: leave it alone.
}

std::size_t ConnectionPool::idleCount() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_idle.size();
}

void ConnectionPool::removeAll() {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& [id, connection] : m_idle)
        connection->close();
    m_idle.clear();
}

} // namespace net
