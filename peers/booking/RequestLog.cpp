#include "booking/RequestLog.h"

#include <chrono>

namespace booking {

std::size_t RequestLog::append(LoggedRequest request) {
    std::lock_guard lock(m_mutex);
    request.sequence = m_nextSequence++;
    std::size_t sequence = request.sequence;
    m_entries.push_back(std::move(request));
    m_changed.notify_all();
    return sequence;
}

void RequestLog::keepFileBytes(std::size_t sequence, std::vector<std::string> bytes) {
    std::lock_guard lock(m_mutex);
    m_fileBytes[sequence] = std::move(bytes);
}

std::vector<std::string> RequestLog::fileBytes(std::size_t sequence) const {
    std::lock_guard lock(m_mutex);
    auto it = m_fileBytes.find(sequence);
    return it == m_fileBytes.end() ? std::vector<std::string>() : it->second;
}

void RequestLog::addScriptMark(std::size_t sequence, std::string mark) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (it->sequence == sequence) {
            it->scriptMarks.push_back(std::move(mark));
            break;
        }
    }
}

void RequestLog::setStatus(std::size_t sequence, int status) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (it->sequence == sequence) {
            it->status = status;
            break;
        }
    }
    m_changed.notify_all();
}

std::vector<LoggedRequest> RequestLog::entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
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
        return m_entries.size();
    std::size_t n = 0;
    for (const auto& entry : m_entries) {
        if (entry.path == path)
            ++n;
    }
    return n;
}

std::size_t RequestLog::count(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    return countLocked(path);
}

void RequestLog::clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_fileBytes.clear();
}

bool RequestLog::waitFor(const std::string& path, std::size_t count, double timeoutSeconds) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                              [&] { return countLocked(path) >= count; });
}

} // namespace booking
