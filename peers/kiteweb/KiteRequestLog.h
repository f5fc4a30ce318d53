#pragma once

#include "kiteweb/KiteLoggedRequest.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace kiteweb {

// The requests of one run, in arrival order. Safe to use from any thread.
class KiteRequestLog final {
public:
    std::size_t append(KiteLoggedRequest request);
    void setStatus(std::size_t sequence, int status);
    std::vector<KiteLoggedRequest> entries() const;
    std::vector<KiteLoggedRequest> entries(const std::string& path) const;
    std::size_t count(const std::string& path) const; // "" for every path
    void clear();
    // Waits until `count` requests on `path` ("" for any) arrived; false at the limit.
    bool waitFor(const std::string& path, std::size_t count, double timeoutSeconds) const;

private:
    std::size_t countLocked(const std::string& path) const;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<KiteLoggedRequest> m_entries;
    std::size_t m_nextSequence{1};
};

} // namespace kiteweb
