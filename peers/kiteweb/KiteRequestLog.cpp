/*
 * Stores requests in arrival order under one mutex and lets threads wait until enough have come
 * in. append() returns a number that setStatus() uses later to find the entry again, and readers
 * receive copies, so they can work without the lock.
 */
#include "kiteweb/KiteRequestLog.h"

#include <chrono>

namespace kiteweb {

std::size_t KiteRequestLog::append(KiteLoggedRequest request) {
    std::lock_guard lock(m_mutex);
    // Numbering under the lock keeps numbers and vector order in step. clear() does not restart
    // the numbers, so a late setStatus() for a cleared request cannot hit a newer one.
    request.sequence = m_nextSequence++;
    m_entries.push_back(std::move(request));
    m_changed.notify_all();
    return m_entries.back().sequence;
}

void KiteRequestLog::setStatus(std::size_t sequence, int status) {
    std::lock_guard lock(m_mutex);
    for (auto& entry : m_entries) {
        if (entry.sequence == sequence)
            entry.status = status;
    }
    m_changed.notify_all();
}

std::vector<KiteLoggedRequest> KiteRequestLog::entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

std::vector<KiteLoggedRequest> KiteRequestLog::entries(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    std::vector<KiteLoggedRequest> found;
    for (const auto& entry : m_entries) {
        if (entry.path == path)
            found.push_back(entry);
    }
    return found;
}

// The caller must hold m_mutex. waitFor() needs this form because its predicate runs with the lock
// held, and std::mutex cannot be locked twice by one thread.
std::size_t KiteRequestLog::countLocked(const std::string& path) const {
    if (path.empty())
        return m_entries.size();
    std::size_t n = 0;
    for (const auto& entry : m_entries)
        n += entry.path == path ? 1 : 0;
    return n;
}

std::size_t KiteRequestLog::count(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    return countLocked(path);
}

void KiteRequestLog::clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

bool KiteRequestLog::waitFor(const std::string& path, std::size_t count, double timeoutSeconds) const {
    std::unique_lock lock(m_mutex);
    // Requests already in the log count too, so the wait can end at once; after clear() the count
    // starts from zero.
    return m_changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                              [&] { return countLocked(path) >= count; });
}

} // namespace kiteweb
