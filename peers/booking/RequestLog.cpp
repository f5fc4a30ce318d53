/*
 * Keeps a bounded window of requests beside running totals that outlast it. A caller appends a
 * request first and uses the returned sequence to add status, marks or file bytes later. One mutex
 * guards all the changing state, and waiting threads are woken through the condition variable.
 */
#include "booking/RequestLog.h"

#include <algorithm>
#include <chrono>

namespace booking {

RequestLog::RequestLog(std::size_t capacity)
    : m_capacity(std::max<std::size_t>(capacity, 1)) {}

std::size_t RequestLog::append(LoggedRequest request) {
    std::lock_guard lock(m_mutex);
    // Numbering goes on across clear, so a sequence handed out before a clear cannot hit a newer
    // entry.
    request.sequence = m_nextSequence++;
    const std::size_t sequence = request.sequence;
    ++m_total;
    ++m_perPath[request.path];
    m_entries.push_back(std::move(request));
    while (m_entries.size() > m_capacity) {
        // File bytes leave together with their entry; otherwise the map would grow without bound.
        m_fileBytes.erase(m_entries.front().sequence);
        m_entries.pop_front();
    }
    m_changed.notify_all();
    return sequence;
}

// The caller must hold the mutex, and the pointer is good only while it does, since append may
// drop the entry. With 5 at the front, sequence 7 is at index 2; a sequence outside the window
// gives null.
LoggedRequest* RequestLog::findLocked(std::size_t sequence) {
    // Sequences in the window follow one another, so the entry's place is known.
    if (m_entries.empty() || sequence < m_entries.front().sequence)
        return nullptr;
    const std::size_t at = sequence - m_entries.front().sequence;
    return at < m_entries.size() ? &m_entries[at] : nullptr;
}

void RequestLog::keepFileBytes(std::size_t sequence, std::vector<std::string> bytes) {
    std::lock_guard lock(m_mutex);
    // An entry that has already left the window gets no bytes, as nothing would erase them later.
    if (findLocked(sequence) != nullptr)
        m_fileBytes[sequence] = std::move(bytes);
}

std::vector<std::string> RequestLog::fileBytes(std::size_t sequence) const {
    std::lock_guard lock(m_mutex);
    auto it = m_fileBytes.find(sequence);
    return it == m_fileBytes.end() ? std::vector<std::string>() : it->second;
}

void RequestLog::addScriptMark(std::size_t sequence, std::string mark) {
    std::lock_guard lock(m_mutex);
    if (LoggedRequest* entry = findLocked(sequence))
        entry->scriptMarks.push_back(std::move(mark));
}

void RequestLog::setStatus(std::size_t sequence, int status) {
    std::lock_guard lock(m_mutex);
    if (LoggedRequest* entry = findLocked(sequence))
        entry->status = status;
    m_changed.notify_all();
}

std::vector<LoggedRequest> RequestLog::entries() const {
    std::lock_guard lock(m_mutex);
    return {m_entries.begin(), m_entries.end()};
}

std::vector<LoggedRequest> RequestLog::entries(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    std::vector<LoggedRequest> result;
    for (const auto& entry : m_entries) {
        if (entry.path == path)
            result.push_back(entry);
    }
    return result;
}

std::size_t RequestLog::countLocked(const std::string& path) const {
    if (path.empty())
        return m_total;
    auto it = m_perPath.find(path);
    return it == m_perPath.end() ? 0 : it->second;
}

std::size_t RequestLog::count(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    return countLocked(path);
}

void RequestLog::clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_fileBytes.clear();
    m_total = 0;
    m_perPath.clear();
}

bool RequestLog::waitFor(const std::string& path, std::size_t count, double timeoutSeconds) const {
    std::unique_lock lock(m_mutex);
    // The lock is released while waiting, so requests can be appended. The count is checked before
    // the first wait too, so requests that have already arrived satisfy it at once.
    return m_changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                              [&] { return countLocked(path) >= count; });
}

} // namespace booking
