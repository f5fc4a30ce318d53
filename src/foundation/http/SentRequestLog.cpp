/*
 * Keeps one process-wide table of requests, keyed by the order number that ties together the steps
 * of a request: takeOrder, then recordSent and recordEnded. The number 0 passes through both
 * recording calls without effect. Those two calls may arrive in either order, and the entry ends
 * up with its status either way. Readers get copies made under the same lock.
 */
#include "foundation/http/SentRequestLog.h"

#include <atomic>
#include <map>
#include <set>

namespace lirvo {

namespace {

// The lock guards everything except enabled, which is atomic so that takeOrder can turn a request
// away without locking. Each order in waiting also has its entry in entries, because both change
// under one lock.
struct LogState {
    std::mutex lock;
    std::atomic<bool> enabled{false};
    std::uint64_t nextOrder{1};
    std::map<std::uint64_t, SentRequestLog::Entry> entries;   // by order
    std::map<std::uint64_t, std::pair<int, bool>> endedEarly; // ended before their head was recorded
    std::set<std::uint64_t> taken;                            // handed out by takeSent
    std::set<std::uint64_t> waiting;                          // sent, not ended
};

// Made on first use and never destroyed: network threads may record at exit.
LogState& logState() {
    static auto* s = new LogState;
    return *s;
}

} // namespace

void SentRequestLog::setEnabled(bool enabled) {
    logState().enabled = enabled;
}

bool SentRequestLog::isEnabled() {
    return logState().enabled.load();
}

std::uint64_t SentRequestLog::takeOrder() {
    LogState& s = logState();
    if (!s.enabled)
        return 0;
    std::lock_guard guard(s.lock);
    return s.nextOrder++;
}

void SentRequestLog::recordSent(Entry entry) {
    if (entry.order == 0)
        return;
    entry.sentAt = std::chrono::steady_clock::now();
    LogState& s = logState();
    std::lock_guard guard(s.lock);
    // The end was reported first. For example, recordEnded(3, 200, true) found no entry 3 and left
    // {200, true} here; the entry now starts out ended with status 200 and never joins the waiting
    // set.
    if (auto early = s.endedEarly.find(entry.order); early != s.endedEarly.end()) {
        entry.status = early->second.first;
        entry.deliveredWhole = early->second.second;
        entry.ended = true;
        s.endedEarly.erase(early);
    }
    if (!entry.ended)
        s.waiting.insert(entry.order);
    // A second sending under the same order replaces the whole entry, its earlier status included.
    s.entries[entry.order] = std::move(entry);
}

void SentRequestLog::recordEnded(std::uint64_t order, int status, bool deliveredWhole) {
    if (order == 0)
        return;
    LogState& s = logState();
    std::lock_guard guard(s.lock);
    auto found = s.entries.find(order);
    if (found == s.entries.end()) {
        s.endedEarly[order] = {status, deliveredWhole};
        return;
    }
    found->second.status = status;
    found->second.deliveredWhole = deliveredWhole;
    found->second.ended = true;
    s.waiting.erase(order);
}

std::vector<SentRequestLog::Entry> SentRequestLog::takeSent() {
    LogState& s = logState();
    std::lock_guard guard(s.lock);
    std::vector<Entry> fresh;
    for (auto& [order, entry] : s.entries) {
        // The insert fails for an order already handed out, so an entry replaced by a later
        // sending is not returned twice.
        if (!s.taken.insert(order).second)
            continue;
        fresh.push_back(entry);
    }
    return fresh;
}

std::vector<SentRequestLog::Entry> SentRequestLog::all() {
    LogState& s = logState();
    std::lock_guard guard(s.lock);
    std::vector<Entry> everything;
    for (const auto& [order, entry] : s.entries)
        everything.push_back(entry);
    return everything;
}

void SentRequestLog::reset() {
    LogState& s = logState();
    std::lock_guard guard(s.lock);
    s.nextOrder = 1;
    s.entries.clear();
    s.endedEarly.clear();
    s.taken.clear();
    s.waiting.clear();
}

std::vector<SentRequestLog::Waiting> SentRequestLog::waiting() {
    LogState& s = logState();
    std::lock_guard guard(s.lock);
    std::vector<Waiting> out;
    for (const std::uint64_t order : s.waiting) {
        // The entry exists for every waiting order, so this lookup never adds a blank one.
        const Entry& entry = s.entries[order];
        out.push_back({order, entry.method, entry.url, entry.sentAt});
    }
    return out;
}

} // namespace lirvo
