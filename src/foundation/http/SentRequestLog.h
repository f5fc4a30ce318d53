#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace lirvo {

// What the process's HTTP requests put on the wire, as the client sent them:
// off unless a tool that prints a run (the launcher) switches it on. Each
// request takes its place in the order it was started (by its caller, so the
// order is the same on every run whatever thread sends it first); its head
// and body are recorded as it goes out, its status when it ends. Any thread.
//
// The body is kept as sent, secrets and all: whoever prints it masks them.
class SentRequestLog final {
public:
    struct Entry {
        std::uint64_t order{0}; // 1 for the first request started while the log was on
        std::string method;
        std::string url;         // absolute, as sent (the first attempt; redirects not followed)
        std::string contentType; // of the body; empty without one
        std::string body;        // as sent before any compression; empty without one
        int status{0};           // 0 while it runs, or when it ended without a reply
        bool ended{false};
        // Ended: whether every byte of it was handed to the connection, so that the server gets it
        // even when the client gave it up after that (a request cancelled after it went out).
        bool deliveredWhole{false};
        // When it went out, in real time (a request sent again: its last going out).
        std::chrono::steady_clock::time_point sentAt{};
    };
    // A request sent and not ended yet.
    struct Waiting {
        std::uint64_t order{0};
        std::string method;
        std::string url;
        std::chrono::steady_clock::time_point sentAt{};
    };

    static void setEnabled(bool enabled);
    static bool isEnabled();

    // The request's place: 0 while the log is off (nothing is then recorded for it).
    static std::uint64_t takeOrder();
    static void recordSent(Entry entry);
    static void recordEnded(std::uint64_t order, int status, bool deliveredWhole = false);

    // The entries not yet handed out whose request has been sent, in the
    // order they were started; an entry is handed out once.
    static std::vector<Entry> takeSent();
    // Everything recorded, in order.
    static std::vector<Entry> all();
    // Forgets everything (the order starts again at 1).
    static void reset();

    // The requests sent that have not ended, in order, with when each went
    // out: what a tool waiting for their answers times, each on its own, and
    // names when one hangs.
    static std::vector<Waiting> waiting();
};

} // namespace lirvo
