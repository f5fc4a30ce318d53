#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace serving {

// The requests a stand-in received in one run, in arrival order. Safe to use
// from any thread.
//
// Each stand-in has its own entry type; the log needs of an entry its
// `sequence` (set here, 1 for the first request), `path` and `status`, and of
// an entry that keeps them, `scriptMarks` (what the stand-in's script did).
//
// Only the latest entries are kept (a window of `capacity` requests), so a
// long run under load holds a bounded log; tests read what they just caused.
// The counts and waits go by every request since the last clear, kept or not.
template <typename Entry> class RequestLog final {
public:
    static constexpr std::size_t kDefaultCapacity = 4096;

    explicit RequestLog(std::size_t capacity = kDefaultCapacity)
        : m_capacity(std::max<std::size_t>(capacity, 1)) {}

    // Adds an entry (its sequence is set here) and returns that sequence.
    std::size_t append(Entry request) {
        std::lock_guard lock(m_mutex);
        request.sequence = m_nextSequence++;
        const std::size_t sequence = request.sequence;
        ++m_total;
        ++m_perPath[request.path];
        m_entries.push_back(std::move(request));
        while (m_entries.size() > m_capacity) {
            m_fileBytes.erase(m_entries.front().sequence);
            m_entries.pop_front();
        }
        m_changed.notify_all();
        return sequence;
    }
    // Records the reply status of the entry with the given sequence.
    void setStatus(std::size_t sequence, int status) {
        std::lock_guard lock(m_mutex);
        if (Entry* entry = findLocked(sequence))
            entry->status = status;
        m_changed.notify_all();
    }
    // Records the reply's body as it left (an entry type with a replyBody).
    void setReplyBody(std::size_t sequence, std::string body) {
        std::lock_guard lock(m_mutex);
        if (Entry* entry = findLocked(sequence))
            entry->replyBody = std::move(body);
    }
    // Changes the entry with the given sequence in place, under the log's lock.
    template <typename Change> void update(std::size_t sequence, Change&& change) {
        std::lock_guard lock(m_mutex);
        if (Entry* entry = findLocked(sequence))
            change(*entry);
        m_changed.notify_all();
    }
    // Notes what the script did to the entry (its scriptMarks).
    void addScriptMark(std::size_t sequence, std::string mark) {
        std::lock_guard lock(m_mutex);
        if (Entry* entry = findLocked(sequence))
            entry->scriptMarks.push_back(std::move(mark));
    }

    // Test-only store of the bytes of uploaded files, by the entry's sequence,
    // in the order of its files (for entries that keep no file bytes).
    void keepFileBytes(std::size_t sequence, std::vector<std::string> bytes) {
        std::lock_guard lock(m_mutex);
        if (findLocked(sequence) != nullptr)
            m_fileBytes[sequence] = std::move(bytes);
    }
    std::vector<std::string> fileBytes(std::size_t sequence) const {
        std::lock_guard lock(m_mutex);
        auto it = m_fileBytes.find(sequence);
        return it == m_fileBytes.end() ? std::vector<std::string>() : it->second;
    }

    // The entries in the window, oldest first.
    std::vector<Entry> entries() const {
        std::lock_guard lock(m_mutex);
        return {m_entries.begin(), m_entries.end()};
    }
    // The entries in the window whose path is `path`.
    std::vector<Entry> entries(const std::string& path) const {
        std::lock_guard lock(m_mutex);
        std::vector<Entry> result;
        for (const auto& entry : m_entries) {
            if (entry.path == path)
                result.push_back(entry);
        }
        return result;
    }
    // Requests on `path` ("" for any path) since the last clear.
    std::size_t count(const std::string& path) const {
        std::lock_guard lock(m_mutex);
        return countLocked(path);
    }
    void clear() {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
        m_fileBytes.clear();
        m_total = 0;
        m_perPath.clear();
    }

    // Waits until at least `count` requests on `path` ("" for any path) have
    // arrived; false when `timeoutSeconds` passed first.
    bool waitFor(const std::string& path, std::size_t count, double timeoutSeconds) const {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                  [&] { return countLocked(path) >= count; });
    }

private:
    std::size_t countLocked(const std::string& path) const {
        if (path.empty())
            return m_total;
        auto it = m_perPath.find(path);
        return it == m_perPath.end() ? 0 : it->second;
    }
    Entry* findLocked(std::size_t sequence) {
        // Sequences in the window follow one another, so the entry's place is known.
        if (m_entries.empty() || sequence < m_entries.front().sequence)
            return nullptr;
        const std::size_t at = sequence - m_entries.front().sequence;
        return at < m_entries.size() ? &m_entries[at] : nullptr;
    }

    const std::size_t m_capacity;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::deque<Entry> m_entries; // sequences ascending, without gaps
    std::size_t m_nextSequence{1};
    std::size_t m_total{0};                                      // since the last clear
    std::unordered_map<std::string, std::size_t> m_perPath;      // since the last clear
    std::map<std::size_t, std::vector<std::string>> m_fileBytes; // only of entries in the window
};

} // namespace serving
