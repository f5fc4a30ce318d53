#pragma once

#include "core/Date.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <set>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

namespace core {

class Timer;
class RunLoopSource;

// One run loop per thread: it sleeps in poll() on the file descriptors of its
// sources plus a wake-up descriptor, and when woken runs the performs, the
// signalled and ready sources and the due timers of the mode it runs in.
//
// Modes: every timer and source is added in a named mode and runs only while
// the loop runs in that mode. kCommonModes is no mode of its own: an item
// added there runs in every common mode, which is the default mode plus any
// mode registered with addCommonMode(). Private modes (for example a
// synchronous HTTP exchange) are just other names: while a loop runs in one,
// nothing else on that thread runs.
//
// The main run loop belongs to the process's initial thread (the thread that
// runs main()), whichever thread first asks for it; setMainThread() moves the
// role to another thread for programs that need that.
//
// Thread-safety: perform, wakeUp, stop, addTimer, addSource, removeSource and
// addCommonMode may be called from any thread. run and runMode only on the
// loop's own thread.
class RunLoop final : public std::enable_shared_from_this<RunLoop> {
    struct Private {};

public:
    static constexpr const char kDefaultMode[] = "kCFRunLoopDefaultMode";
    static constexpr const char kCommonModes[] = "kCFRunLoopCommonModes";

    // The calling thread's loop, made on first use.
    static RunLoop& current();
    static RunLoop& main();
    static bool isMainThread();
    // Makes the calling thread the main thread and its loop the main loop.
    // Call it before other threads hand work to the main loop.
    static void setMainThread();
    // Wakes every run loop in the process (the manual clock moved).
    static void wakeUpAll();

    RunLoop(Private, pid_t ownerThread);
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // Runs the default mode until stop(), even while the mode is empty (work
    // handed over from other threads wakes it).
    void run();
    // Runs `mode` until at least one perform, source or timer was handled, the
    // loop is stopped, or `until` (by core::Clock) has come. Returns false at
    // once when the mode has nothing that could run (no timers, no sources,
    // no performs for it), when `mode` is kCommonModes, or when called from
    // another thread; true otherwise.
    bool runMode(std::string_view mode, Date until);
    // Like runMode, but waits at most `limit` of real time whatever clock is
    // in use, and waits even while the mode is empty. Returns whether anything
    // was handled. For code that waits for outside events, such as tests
    // spinning the main loop while a socket answers.
    bool runModeWithin(std::string_view mode, std::chrono::steady_clock::duration limit);
    // Ends the innermost run/runMode of this loop after the callback now
    // running; a stop while the loop is not running ends its next run at once.
    void stop();
    void wakeUp();

    // Runs the block on this loop's thread in a common mode, after every block
    // performed before it (FIFO).
    void perform(std::function<void()> block);
    // Like perform(block), for a block that may wait a moment for company: a
    // loop asleep is not woken for it at once, but by the next perform or
    // change that wakes it, or at the latest `within` after now by the calling
    // thread's loop while that loop runs (a caller whose loop is not running,
    // and a loop's own thread, perform at once). A loop already about to
    // sleep sleeps on: it takes the block at its next turn, like one asleep
    // (it would otherwise run it at once, often only to wait for a lock the
    // sender still holds). Order with every other perform is kept. It saves a
    // wake-up where one report is usually soon followed by another (a request
    // started, then its answer).
    void performSoon(std::function<void()> block, std::chrono::microseconds within);
    // Makes at once the wake-ups the calling thread's loop still owes for
    // performSoon: for code about to block its thread (a name lookup), so
    // that nothing sent "soon" waits for it.
    static void wakeOwedNow();
    // With waitUntilDone, blocks the caller until the block has run; on the
    // loop's own thread it runs the block at once instead. A loop that ends
    // without running the block releases the waiter.
    void perform(std::function<void()> block, bool waitUntilDone);
    // perform on the main loop; waiting on the main thread runs the block
    // inline, not waiting always queues it.
    static void performOnMain(std::function<void()> block, bool waitUntilDone = false);

    void addTimer(std::shared_ptr<Timer> timer, const std::string& mode);
    void addSource(std::shared_ptr<RunLoopSource> source, const std::string& mode);
    void removeSource(const std::shared_ptr<RunLoopSource>& source, const std::string& mode);
    void addCommonMode(const std::string& mode);
    bool isCommonMode(const std::string& mode) const;

    // The earliest fire date of the timers that would run in `mode` (those
    // added in it and, for a common mode, those added in kCommonModes);
    // nullopt when there is none. Any thread. Lets a test driver step the
    // manual clock from one due timer to the next.
    std::optional<Date> nextTimerFireDate(const std::string& mode);

    // Whether the calling thread owns this loop.
    bool isCurrent() const;
    // The innermost mode this loop is running, empty when it is not running.
    std::string currentMode() const;

private:
    friend class Timer;
    friend class RunLoopSource;

    enum class Outcome { Handled, TimedOut, Stopped, Empty };

    // One scheduling of a timer in one mode. A timer's entries go stale when
    // it is rescheduled (new generation) or leaves the loop; stale entries
    // are skipped when they reach the top of a heap, or swept out together
    // once they outnumber the live ones.
    struct TimerEntry {
        Date due;
        std::uint64_t generation{0}; // also orders timers due at the same moment
        const Timer* timer{nullptr}; // identity only; the record owns the timer
    };
    struct LaterEntry {
        bool operator()(const TimerEntry& a, const TimerEntry& b) const {
            return a.due != b.due ? a.due > b.due : a.generation > b.generation;
        }
    };
    struct ModeItems {
        std::vector<TimerEntry> timerHeap; // min-heap on (due, generation)
        std::vector<std::shared_ptr<RunLoopSource>> sources;
    };
    struct TimerRecord {
        std::shared_ptr<Timer> timer;
        // The items of every mode the timer was added in (entries of
        // m_modes, which are never removed): the first, then any others.
        ModeItems* firstMode{nullptr};
        std::vector<ModeItems*> otherModes;
        std::uint64_t generation{0}; // of its live entries
    };

    struct Pass; // what one turn of the loop found to do

    Outcome runOnce(std::string_view mode, const Date* until,
                    const std::chrono::steady_clock::time_point* realDeadline, bool returnWhenEmpty);
    // Fills `pass` (emptied first) with what a turn in `mode` may run.
    void collect(std::string_view mode, Pass& pass);
    bool dispatch(std::string_view mode, Pass& pass);
    // Timer bookkeeping; all with m_lock held.
    void pushTimerEntries(TimerRecord& record);
    bool isLive(const TimerEntry& entry) const;
    const TimerEntry* firstLiveTimer(std::vector<TimerEntry>& heap);
    void sweepStaleTimerEntries();
    // For Timer: its fire date changed (setFireDate or a repeat).
    void rescheduleTimer(const Timer* timer);
    std::shared_ptr<Timer> takeDueTimer(std::string_view mode, Date now, std::uint64_t newest);
    bool holdsSource(std::string_view mode, const RunLoopSource* source) const;
    void forgetTimer(const Timer* timer);
    void forgetSource(const RunLoopSource* source);
    bool checkOwnerThread(const char* operation) const;
    // Wake-ups this (the calling thread's) loop owes other loops for
    // performSoon; owner thread only.
    void owedWakeUpDueAt(RunLoop& loop, std::chrono::steady_clock::time_point due);
    void forgetOwedWakeUp(const RunLoop* loop);
    void wakeOwed(bool all);

    const pid_t m_ownerThread; // kernel id of the thread that runs this loop
    int m_wakeFd{-1};          // eventfd, owned
    // wakeUp writes the eventfd only while the loop sleeps (or is about to)
    // in poll(); m_changed tells a loop about to sleep that something moved
    // since it looked, so it looks again instead of sleeping.
    std::atomic<bool> m_sleeping{false};
    std::atomic<bool> m_changed{false};
    // A turn that watches no descriptor sleeps on m_wakeWord (a futex)
    // instead of in poll(): a wake-up is then one system call on each side
    // and no descriptor to drain. Set by the loop before it raises
    // m_sleeping, so a waker that finds it asleep knows which way to wake it.
    std::atomic<bool> m_sleepsOnWord{false};
    std::atomic<std::uint32_t> m_wakeWord{0};
    std::vector<pollfd> m_pollFds; // owner thread only; reused by every turn
    mutable std::mutex m_lock;
    std::map<std::string, ModeItems, std::less<>> m_modes;  // by mode name, kCommonModes included
    std::unordered_map<const Timer*, TimerRecord> m_timers; // every timer on this loop
    // Written under m_lock; read without it by a turn that asks whether any
    // timer changed since it looked (a common mode added counts as a change).
    std::atomic<std::uint64_t> m_timerGeneration{0};
    std::size_t m_timerEntries{0};         // in all heaps, stale ones included
    std::size_t m_sweepTimerEntriesAt{64}; // a sweep when the heaps grow past this
    std::set<std::string, std::less<>> m_commonModes{kDefaultMode};
    std::deque<std::function<void()>> m_performs;
    // Performs taken from m_performs for running, in order; owner thread only.
    std::deque<std::function<void()>> m_takenPerforms;
    std::uint64_t m_performsTaken{0}; // into m_takenPerforms, ever; owner thread only
    std::uint64_t m_performsRun{0};   // out of it, ever; owner thread only
    // Innermost last, each the caller's own text, alive while its run lasts;
    // changed by the owner thread under m_lock.
    std::vector<std::string_view> m_runningModes;
    struct OwedWakeUp {
        std::weak_ptr<RunLoop> loop;
        const RunLoop* identity{nullptr};
        std::chrono::steady_clock::time_point due;
    };
    std::vector<OwedWakeUp> m_owedWakeUps; // owner thread only
    // Passes of finished turns, emptied, kept for their room: a turn makes
    // no lists of its own. One per nesting level in use; owner thread only.
    std::vector<std::unique_ptr<Pass>> m_sparePasses;
    std::atomic<bool> m_stopRequested{false};
};

} // namespace core
