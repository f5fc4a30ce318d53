#pragma once

#include "booking/LoggedRequest.h"

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace booking {

// The requests of one run, in arrival order. Safe to use from any thread.
class RequestLog final {
public:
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

    std::vector<LoggedRequest> entries() const;
    // The entries whose path is `path`.
    std::vector<LoggedRequest> entries(const std::string& path) const;
    std::size_t count(const std::string& path) const;
    void clear();

    // Waits until at least `count` requests on `path` ("" for any path) have
    // arrived; false when `timeoutSeconds` passed first.
    bool waitFor(const std::string& path, std::size_t count, double timeoutSeconds) const;

private:
    std::size_t countLocked(const std::string& path) const;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<LoggedRequest> m_entries;
    std::size_t m_nextSequence{1};
    std::map<std::size_t, std::vector<std::string>> m_fileBytes;
};

} // namespace booking
