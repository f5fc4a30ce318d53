#pragma once

#include "booking/LoggedRequest.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace booking {

// The requests of one run, in arrival order. Safe to use from any thread.
//
// Only the latest entries are kept (a window of `capacity` requests), so a
// long run under load holds a bounded log; tests read what they just caused.
// The counts and waits go by every request since the last clear, kept or not.
class RequestLog final {
public:
    static constexpr std::size_t kDefaultCapacity = 4096;

    explicit RequestLog(std::size_t capacity = kDefaultCapacity);

    // Adds an entry (its sequence is set here) and returns that sequence.
    std::size_t append(LoggedRequest request);
    // Records the reply status of the entry with the given sequence.
    void setStatus(std::size_t sequence, int status);
    // Notes what the script did to the entry (its scriptMarks).
    void addScriptMark(std::size_t sequence, std::string mark);

    // Test-only store of the bytes of uploaded files, by the entry's sequence,
    // in the order of its `files` (the entries themselves keep no file bytes).
    void keepFileBytes(std::size_t sequence, std::vector<std::string> bytes);
    std::vector<std::string> fileBytes(std::size_t sequence) const;

    // The entries in the window, oldest first.
    std::vector<LoggedRequest> entries() const;
    // The entries in the window whose path is `path`.
    std::vector<LoggedRequest> entries(const std::string& path) const;
    // Requests on `path` ("" for any path) since the last clear.
    std::size_t count(const std::string& path) const;
    void clear();

    // Waits until at least `count` requests on `path` ("" for any path) have
    // arrived; false when `timeoutSeconds` passed first.
    bool waitFor(const std::string& path, std::size_t count, double timeoutSeconds) const;

private:
    std::size_t countLocked(const std::string& path) const;
    LoggedRequest* findLocked(std::size_t sequence);

    const std::size_t m_capacity;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::deque<LoggedRequest> m_entries; // sequences ascending, without gaps
    std::size_t m_nextSequence{1};
    std::size_t m_total{0};                                      // since the last clear
    std::unordered_map<std::string, std::size_t> m_perPath;      // since the last clear
    std::map<std::size_t, std::vector<std::string>> m_fileBytes; // only of entries in the window
};

} // namespace booking
