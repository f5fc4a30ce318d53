#include "core/RunLoop.h"

#include "core/Clock.h"
#include "core/Log.h"
#include "core/Posix.h"
#include "core/RunLoopSource.h"
#include "core/RunLoopSpin.h"
#include "core/Timer.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <linux/futex.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <thread>
#include <time.h>
#include <unistd.h>

// lint allows system-call 1: syscall, for the futex a run loop sleeps on and is woken by (SYS_futex),
// a call the C library has no function of its own for

namespace core {

namespace {

std::chrono::microseconds& spinBeforeSleep() {
    thread_local std::chrono::microseconds spin{0};
    return spin;
}

// How often a spinning loop looks at its sources' descriptors.
constexpr std::chrono::microseconds kSpinLookInterval{5};

void relaxWhileSpinning() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

} // namespace

void setRunLoopSpinBeforeSleep(std::chrono::microseconds spin) {
    spinBeforeSleep() = spin;
}

std::chrono::microseconds runLoopSpinBeforeSleep() {
    return spinBeforeSleep();
}

std::chrono::microseconds runLoopSpinForThisMachine(std::chrono::microseconds wanted) {
    // The cores this process may run on (fewer than the machine's when its
    // affinity is limited).
    static const int cores = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) != 0)
            return static_cast<int>(std::thread::hardware_concurrency());
        return CPU_COUNT(&set);
    }();
    return cores >= 4 ? wanted : wanted / 4;
}

namespace {

// The kernel's id of the calling thread, asked once per thread: isMainThread
// and isCurrent run on every hand-over between threads.
thread_local pid_t t_threadId = 0;

void forgetThreadIdInChild() {
    t_threadId = 0; // the child's one thread has an id of its own
}

[[maybe_unused]] const int t_forkHandler = pthread_atfork(nullptr, nullptr, forgetThreadIdInChild);

pid_t currentThreadId() {
    if (t_threadId == 0)
        t_threadId = static_cast<pid_t>(gettid());
    return t_threadId;
}

// Every loop in the process, for wakeUpAll, and the main loop.
struct Registry {
    std::mutex lock;
    std::vector<std::weak_ptr<RunLoop>> loops;
    std::atomic<pid_t> mainThread{getpid()}; // the initial thread's id equals the process id
    std::shared_ptr<RunLoop> mainLoop;
    // mainLoop's object, for main() to read without the lock: every report
    // the engine sends from its thread asks for the main loop.
    std::atomic<RunLoop*> mainLoopObject{nullptr};
};

Registry& registry() {
    // Never destroyed: threads that outlive main() may still reach their loops.
    static Registry* r = new Registry;
    return *r;
}

thread_local std::shared_ptr<RunLoop> t_loop;

void remember(const std::shared_ptr<RunLoop>& loop) {
    auto& r = registry();
    std::erase_if(r.loops, [](const std::weak_ptr<RunLoop>& l) { return l.expired(); });
    r.loops.push_back(loop);
}

// What a thread waiting for a perform sleeps on.
struct PerformWait {
    std::mutex lock;
    std::condition_variable changed;
    bool done{false};
};

// Held only by the queued block: it goes when the block has run or its loop
// dropped it unrun, and either way releases the waiting thread.
class PerformReleaser final {
public:
    explicit PerformReleaser(std::shared_ptr<PerformWait> wait)
        : m_wait(std::move(wait)) {}
    ~PerformReleaser() {
        std::lock_guard guard(m_wait->lock);
        m_wait->done = true;
        m_wait->changed.notify_all();
    }
    PerformReleaser(const PerformReleaser&) = delete;
    PerformReleaser& operator=(const PerformReleaser&) = delete;

private:
    std::shared_ptr<PerformWait> m_wait;
};

} // namespace

struct RunLoop::Pass {
    bool hasTimers{false};
    Date firstTimerDue;               // when hasTimers
    std::uint64_t timerGeneration{0}; // the loop's when the turn looked
    std::vector<std::shared_ptr<RunLoopSource>> fdSources;
    std::vector<std::shared_ptr<RunLoopSource>> signalledSources;
    std::vector<short> fdEvents; // poll results, parallel to fdSources
    bool performsWaiting{false};
    bool commonMode{false}; // whether performs run in the mode of this turn
    bool isEmpty() const {
        return !hasTimers && fdSources.empty() && signalledSources.empty() && !performsWaiting;
    }
    // Lets go of the sources (a removed source is not kept alive by a
    // spare pass) and keeps the room of the lists.
    void clear() {
        hasTimers = false;
        firstTimerDue = Date();
        timerGeneration = 0;
        fdSources.clear();
        signalledSources.clear();
        fdEvents.clear();
        performsWaiting = false;
        commonMode = false;
    }
};

RunLoop::RunLoop(Private, pid_t ownerThread)
    : m_ownerThread(ownerThread) {
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wakeFd < 0)
        Log::line("RunLoop: cannot make the wake-up descriptor; the loop wakes only by its timers");
}

RunLoop::~RunLoop() {
    if (m_wakeFd >= 0)
        close(m_wakeFd);
}

RunLoop& RunLoop::current() {
    if (!t_loop) {
        auto& r = registry();
        std::lock_guard guard(r.lock);
        pid_t self = currentThreadId();
        if (self == r.mainThread.load()) {
            if (!r.mainLoop) {
                r.mainLoop = std::make_shared<RunLoop>(Private{}, self);
                remember(r.mainLoop);
                r.mainLoopObject.store(r.mainLoop.get(), std::memory_order_release);
            }
            t_loop = r.mainLoop;
        } else {
            t_loop = std::make_shared<RunLoop>(Private{}, self);
            remember(t_loop);
        }
    }
    return *t_loop;
}

RunLoop& RunLoop::main() {
    auto& r = registry();
    if (RunLoop* loop = r.mainLoopObject.load(std::memory_order_acquire))
        return *loop;
    std::lock_guard guard(r.lock);
    if (!r.mainLoop) {
        r.mainLoop = std::make_shared<RunLoop>(Private{}, r.mainThread.load());
        remember(r.mainLoop);
        r.mainLoopObject.store(r.mainLoop.get(), std::memory_order_release);
    }
    return *r.mainLoop;
}

bool RunLoop::isMainThread() {
    return currentThreadId() == registry().mainThread.load(std::memory_order_relaxed);
}

void RunLoop::setMainThread() {
    RunLoop& mine = current();
    auto& r = registry();
    std::lock_guard guard(r.lock);
    r.mainThread = currentThreadId();
    r.mainLoop = mine.shared_from_this();
    r.mainLoopObject.store(r.mainLoop.get(), std::memory_order_release);
}

void RunLoop::wakeUpAll() {
    std::vector<std::shared_ptr<RunLoop>> loops;
    {
        auto& r = registry();
        std::lock_guard guard(r.lock);
        for (auto& weak : r.loops)
            if (auto loop = weak.lock())
                loops.push_back(std::move(loop));
    }
    for (auto& loop : loops)
        loop->wakeUp();
}

bool RunLoop::isCurrent() const {
    return currentThreadId() == m_ownerThread;
}

bool RunLoop::checkOwnerThread(const char* operation) const {
    if (isCurrent())
        return true;
    Log::line(std::string("RunLoop: ") + operation +
              " called from a thread that does not own the loop; ignored");
    return false;
}

std::string RunLoop::currentMode() const {
    std::lock_guard guard(m_lock);
    return m_runningModes.empty() ? std::string() : std::string(m_runningModes.back());
}

void RunLoop::run() {
    if (!checkOwnerThread("run"))
        return;
    while (runOnce(kDefaultMode, nullptr, nullptr, false) != Outcome::Stopped) {
    }
    wakeOwed(true);
}

bool RunLoop::runMode(std::string_view mode, Date until) {
    if (!checkOwnerThread("runMode") || mode == kCommonModes)
        return false;
    const bool ran = runOnce(mode, &until, nullptr, true) != Outcome::Empty;
    wakeOwed(true);
    return ran;
}

bool RunLoop::runModeWithin(std::string_view mode, std::chrono::steady_clock::duration limit) {
    if (!checkOwnerThread("runModeWithin") || mode == kCommonModes)
        return false;
    auto deadline = std::chrono::steady_clock::now() + limit;
    const bool handled = runOnce(mode, nullptr, &deadline, false) == Outcome::Handled;
    wakeOwed(true);
    return handled;
}

void RunLoop::stop() {
    m_stopRequested = true;
    wakeUp();
}

void RunLoop::wakeUp() {
    // Paired with runOnce: it clears m_changed before it looks at its work and
    // checks it again after raising m_sleeping. Either it sees this change, or
    // this sees it asleep and writes; a loop that is awake looks again anyway
    // before it sleeps. Only the first waker of a sleep writes.
    m_changed.store(true);
    if (!m_sleeping.exchange(false))
        return;
    if (m_sleepsOnWord.load()) {
        m_wakeWord.store(1);
        syscall(SYS_futex, &m_wakeWord, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
        return;
    }
    if (m_wakeFd < 0)
        return;
    std::uint64_t one = 1;
    // A full counter (EAGAIN) already means "wake up"; nothing is lost.
    [[maybe_unused]] auto written = Posix::writeAll(m_wakeFd, &one, sizeof one);
}

void RunLoop::perform(std::function<void()> block) {
    if (!block)
        return;
    {
        std::lock_guard guard(m_lock);
        m_performs.push_back(std::move(block));
    }
    wakeUp();
    // This wake-up also carries whatever the caller had queued here for later.
    if (t_loop && !t_loop->m_owedWakeUps.empty())
        t_loop->forgetOwedWakeUp(this);
}

void RunLoop::performSoon(std::function<void()> block, std::chrono::microseconds within) {
    if (!block)
        return;
    RunLoop* caller = t_loop.get();
    if (!caller || caller == this || caller->m_runningModes.empty()) {
        perform(std::move(block));
        return;
    }
    {
        std::lock_guard guard(m_lock);
        m_performs.push_back(std::move(block));
    }
    // Nothing is told to the loop: one busy takes the block at its next
    // turn, one asleep or about to sleep is woken by the caller's loop when
    // the wait is over (or sooner by anyone).
    caller->owedWakeUpDueAt(*this, std::chrono::steady_clock::now() + within);
}

void RunLoop::wakeOwedNow() {
    if (t_loop)
        t_loop->wakeOwed(true);
}

void RunLoop::owedWakeUpDueAt(RunLoop& loop, std::chrono::steady_clock::time_point due) {
    for (auto& owed : m_owedWakeUps) {
        if (owed.identity == &loop) {
            owed.due = std::min(owed.due, due);
            return;
        }
    }
    m_owedWakeUps.push_back({loop.weak_from_this(), &loop, due});
}

void RunLoop::forgetOwedWakeUp(const RunLoop* loop) {
    std::erase_if(m_owedWakeUps, [loop](const OwedWakeUp& owed) { return owed.identity == loop; });
}

void RunLoop::wakeOwed(bool all) {
    if (m_owedWakeUps.empty())
        return;
    const auto now = std::chrono::steady_clock::now();
    // Waking another loop touches nothing of this one: each is woken as it
    // is found, and the list keeps its room.
    std::erase_if(m_owedWakeUps, [&](const OwedWakeUp& owed) {
        if (!all && owed.due > now)
            return false;
        if (auto loop = owed.loop.lock())
            loop->wakeUp();
        return true;
    });
}

void RunLoop::perform(std::function<void()> block, bool waitUntilDone) {
    if (!block)
        return;
    if (!waitUntilDone) {
        perform(std::move(block));
        return;
    }
    if (isCurrent()) {
        block();
        return;
    }
    auto wait = std::make_shared<PerformWait>();
    auto releaser = std::make_shared<PerformReleaser>(wait);
    perform([block = std::move(block), releaser = std::move(releaser)] { block(); });
    std::unique_lock guard(wait->lock);
    wait->changed.wait(guard, [&] { return wait->done; });
}

void RunLoop::performOnMain(std::function<void()> block, bool waitUntilDone) {
    main().perform(std::move(block), waitUntilDone);
}

void RunLoop::addTimer(std::shared_ptr<Timer> timer, const std::string& mode) {
    if (!timer || mode.empty())
        return;
    if (!timer->attachTo(shared_from_this()))
        return;
    {
        std::lock_guard guard(m_lock);
        TimerRecord& record = m_timers[timer.get()];
        ModeItems* items = &m_modes[mode];
        if (record.firstMode == items ||
            std::find(record.otherModes.begin(), record.otherModes.end(), items) != record.otherModes.end())
            return;
        record.timer = std::move(timer);
        if (!record.firstMode)
            record.firstMode = items;
        else
            record.otherModes.push_back(items);
        pushTimerEntries(record);
    }
    wakeUp();
}

void RunLoop::pushTimerEntries(TimerRecord& record) {
    record.generation = ++m_timerGeneration;
    TimerEntry entry{record.timer->fireDate(), record.generation, record.timer.get()};
    auto push = [&](ModeItems* items) {
        auto& heap = items->timerHeap;
        heap.push_back(entry);
        std::push_heap(heap.begin(), heap.end(), LaterEntry{});
        ++m_timerEntries;
    };
    if (record.firstMode)
        push(record.firstMode);
    for (ModeItems* items : record.otherModes)
        push(items);
    if (m_timerEntries > m_sweepTimerEntriesAt)
        sweepStaleTimerEntries();
}

bool RunLoop::isLive(const TimerEntry& entry) const {
    auto it = m_timers.find(entry.timer);
    return it != m_timers.end() && it->second.generation == entry.generation;
}

const RunLoop::TimerEntry* RunLoop::firstLiveTimer(std::vector<TimerEntry>& heap) {
    while (!heap.empty() && !isLive(heap.front())) {
        std::pop_heap(heap.begin(), heap.end(), LaterEntry{});
        heap.pop_back();
        --m_timerEntries;
    }
    return heap.empty() ? nullptr : &heap.front();
}

void RunLoop::sweepStaleTimerEntries() {
    m_timerEntries = 0;
    for (auto& [name, items] : m_modes) {
        std::erase_if(items.timerHeap, [this](const TimerEntry& entry) { return !isLive(entry); });
        std::make_heap(items.timerHeap.begin(), items.timerHeap.end(), LaterEntry{});
        m_timerEntries += items.timerHeap.size();
    }
    m_sweepTimerEntriesAt = std::max<std::size_t>(64, 2 * m_timerEntries);
}

void RunLoop::rescheduleTimer(const Timer* timer) {
    {
        std::lock_guard guard(m_lock);
        auto it = m_timers.find(timer);
        if (it != m_timers.end())
            pushTimerEntries(it->second);
    }
    wakeUp();
}

void RunLoop::addSource(std::shared_ptr<RunLoopSource> source, const std::string& mode) {
    if (!source || mode.empty())
        return;
    if (!source->attachTo(shared_from_this()))
        return;
    {
        std::lock_guard guard(m_lock);
        auto& sources = m_modes[mode].sources;
        if (std::find(sources.begin(), sources.end(), source) == sources.end())
            sources.push_back(std::move(source));
    }
    wakeUp();
}

void RunLoop::removeSource(const std::shared_ptr<RunLoopSource>& source, const std::string& mode) {
    if (!source)
        return;
    bool stillHeld = false;
    {
        std::lock_guard guard(m_lock);
        auto it = m_modes.find(mode);
        if (it != m_modes.end())
            std::erase(it->second.sources, source);
        for (auto& [name, items] : m_modes)
            if (std::find(items.sources.begin(), items.sources.end(), source) != items.sources.end())
                stillHeld = true;
    }
    if (!stillHeld)
        source->detachFrom(this);
    wakeUp();
}

void RunLoop::addCommonMode(const std::string& mode) {
    if (mode.empty() || mode == kCommonModes)
        return;
    {
        std::lock_guard guard(m_lock);
        m_commonModes.insert(mode);
        ++m_timerGeneration; // timers of the common modes may now be due in this mode
    }
    wakeUp();
}

bool RunLoop::isCommonMode(const std::string& mode) const {
    std::lock_guard guard(m_lock);
    return m_commonModes.contains(mode);
}

void RunLoop::forgetTimer(const Timer* timer) {
    std::shared_ptr<Timer> released; // let go of outside the lock
    {
        std::lock_guard guard(m_lock);
        auto it = m_timers.find(timer);
        if (it == m_timers.end())
            return;
        released = std::move(it->second.timer);
        m_timers.erase(it); // its heap entries are stale from now on
    }
    wakeUp();
}

void RunLoop::forgetSource(const RunLoopSource* source) {
    {
        std::lock_guard guard(m_lock);
        for (auto& [name, items] : m_modes)
            std::erase_if(items.sources,
                          [source](const std::shared_ptr<RunLoopSource>& s) { return s.get() == source; });
    }
    wakeUp();
}

std::shared_ptr<Timer> RunLoop::takeDueTimer(std::string_view mode, Date now, std::uint64_t newest) {
    std::lock_guard guard(m_lock);
    std::vector<TimerEntry>* from = nullptr;
    const TimerEntry* first = nullptr;
    auto consider = [&](std::string_view name) {
        auto it = m_modes.find(name);
        if (it == m_modes.end())
            return;
        const TimerEntry* top = firstLiveTimer(it->second.timerHeap);
        if (top && (!first || LaterEntry{}(*first, *top))) {
            first = top;
            from = &it->second.timerHeap;
        }
    };
    consider(mode);
    if (m_commonModes.contains(mode))
        consider(kCommonModes);
    // Timers scheduled or moved during this pass wait for the next one, so
    // a callback that keeps scheduling due timers cannot hold the loop here.
    if (!first || first->due > now || first->generation > newest)
        return nullptr;
    std::shared_ptr<Timer> timer = m_timers.at(first->timer).timer;
    std::pop_heap(from->begin(), from->end(), LaterEntry{});
    from->pop_back();
    --m_timerEntries;
    return timer;
}

std::optional<Date> RunLoop::nextTimerFireDate(const std::string& mode) {
    std::lock_guard guard(m_lock);
    std::optional<Date> first;
    auto look = [&](std::string_view name) {
        auto it = m_modes.find(name);
        if (it == m_modes.end())
            return;
        if (const TimerEntry* top = firstLiveTimer(it->second.timerHeap)) {
            if (!first || top->due < *first)
                first = top->due;
        }
    };
    look(mode);
    if (mode != kCommonModes && m_commonModes.contains(mode))
        look(kCommonModes);
    return first;
}

bool RunLoop::holdsSource(std::string_view mode, const RunLoopSource* source) const {
    auto holds = [&](std::string_view name) {
        auto it = m_modes.find(name);
        return it != m_modes.end() && std::any_of(it->second.sources.begin(), it->second.sources.end(),
                                                  [source](const auto& s) { return s.get() == source; });
    };
    std::lock_guard guard(m_lock);
    return holds(mode) || (m_commonModes.contains(mode) && holds(kCommonModes));
}

void RunLoop::collect(std::string_view mode, Pass& pass) {
    pass.clear();
    std::lock_guard guard(m_lock);
    pass.timerGeneration = m_timerGeneration.load(std::memory_order_relaxed);
    bool common = m_commonModes.contains(mode);
    auto take = [&](std::string_view name) {
        auto it = m_modes.find(name);
        if (it == m_modes.end())
            return;
        if (const TimerEntry* first = firstLiveTimer(it->second.timerHeap)) {
            if (!pass.hasTimers || first->due < pass.firstTimerDue)
                pass.firstTimerDue = first->due;
            pass.hasTimers = true;
        }
        for (auto& source : it->second.sources) {
            auto& list = source->isFdSource() ? pass.fdSources : pass.signalledSources;
            if (std::find(list.begin(), list.end(), source) == list.end())
                list.push_back(source);
        }
    };
    take(mode);
    if (common)
        take(kCommonModes);
    pass.commonMode = common;
    pass.performsWaiting = common && (!m_performs.empty() || !m_takenPerforms.empty());
}

RunLoop::Outcome RunLoop::runOnce(std::string_view mode, const Date* until,
                                  const std::chrono::steady_clock::time_point* realDeadline,
                                  bool returnWhenEmpty) {
    if (m_stopRequested.exchange(false))
        return Outcome::Stopped;
    {
        std::lock_guard guard(m_lock);
        m_runningModes.push_back(mode);
    }
    struct ModePopper {
        RunLoop& loop;
        ~ModePopper() {
            std::lock_guard guard(loop.m_lock);
            loop.m_runningModes.pop_back();
        }
    } popper{*this};

    std::unique_ptr<Pass> spare;
    if (m_sparePasses.empty()) {
        spare = std::make_unique<Pass>();
    } else {
        spare = std::move(m_sparePasses.back());
        m_sparePasses.pop_back();
    }
    struct PassReturner {
        RunLoop& loop;
        std::unique_ptr<Pass>& pass;
        ~PassReturner() {
            pass->clear();
            loop.m_sparePasses.push_back(std::move(pass));
        }
    } returner{*this, spare};
    Pass& pass = *spare;

    for (;;) {
        m_changed.store(false); // whatever changes from here on is seen below or wakes poll()
        collect(mode, pass);
        if (returnWhenEmpty && pass.isEmpty())
            return Outcome::Empty;

        // How long poll() may sleep: not at all when something is ready now;
        // otherwise until the first timer or the deadline. Under the manual
        // clock no timer or date comes by itself: only a wake-up (the clock
        // advanced, work arrived) or the real deadline ends the sleep.
        Date now = Clock::now();
        bool manual = Clock::isManual();
        bool readyNow = pass.performsWaiting;
        double sleepSeconds = INFINITY;
        for (auto& source : pass.signalledSources)
            readyNow = readyNow || source->isPending();
        if (pass.hasTimers) {
            double wait = pass.firstTimerDue.timeIntervalSinceDate(now);
            if (wait <= 0)
                readyNow = true;
            else if (!manual)
                sleepSeconds = std::min(sleepSeconds, wait);
        }
        if (until) {
            double wait = until->timeIntervalSinceDate(now);
            if (wait <= 0)
                readyNow = true;
            else if (!manual)
                sleepSeconds = std::min(sleepSeconds, wait);
        }
        if (realDeadline) {
            double wait =
                std::chrono::duration<double>(*realDeadline - std::chrono::steady_clock::now()).count();
            sleepSeconds = std::min(sleepSeconds, std::max(wait, 0.0));
        }
        // Wake-ups owed to other loops are made when due, whatever the clock.
        for (const auto& owed : m_owedWakeUps) {
            double wait = std::chrono::duration<double>(owed.due - std::chrono::steady_clock::now()).count();
            sleepSeconds = std::min(sleepSeconds, std::max(wait, 0.0));
        }
        int timeoutMs = -1;
        if (readyNow)
            timeoutMs = 0;
        else if (std::isfinite(sleepSeconds))
            timeoutMs = static_cast<int>(std::min(std::ceil(sleepSeconds * 1000.0), double(INT_MAX)));

        std::vector<pollfd>& fds = m_pollFds;
        fds.clear();
        if (m_wakeFd >= 0)
            fds.push_back({m_wakeFd, POLLIN, 0});
        std::size_t firstSource = fds.size();
        for (auto& source : pass.fdSources) {
            auto watch = source->watch();
            short events = static_cast<short>((watch.readable ? POLLIN : 0) | (watch.writable ? POLLOUT : 0));
            // A source watching nothing still takes a slot (fd -1 is skipped by
            // poll) so results stay parallel to fdSources.
            fds.push_back({events ? source->fd() : -1, events, 0});
        }
        if (timeoutMs != 0 && spinBeforeSleep().count() > 0) {
            // Work handed over in the next moments is taken without a sleep
            // and a wake-up (setRunLoopSpinBeforeSleep).
            // Never past the time the loop would sleep until.
            const auto spin = timeoutMs < 0 ? spinBeforeSleep()
                                            : std::min<std::chrono::microseconds>(
                                                  spinBeforeSleep(), std::chrono::milliseconds(timeoutMs));
            // The sources' descriptors are looked at too, now and then (each
            // look is a system call): bytes arriving on a socket end the spin
            // as work handed over does.
            const auto spinStart = std::chrono::steady_clock::now();
            const auto spinEnd = spinStart + spin;
            auto nextLook = spinStart + kSpinLookInterval;
            pollfd* sourceFds = fds.data() + firstSource;
            const nfds_t sourceCount = static_cast<nfds_t>(fds.size() - firstSource);
            bool sourceReady = false;
            while (!m_changed.load(std::memory_order_acquire)) {
                const auto now = std::chrono::steady_clock::now();
                if (now >= spinEnd)
                    break;
                if (sourceCount > 0 && now >= nextLook) {
                    nextLook = now + kSpinLookInterval;
                    if (poll(sourceFds, sourceCount, 0) > 0) {
                        sourceReady = true;
                        break;
                    }
                }
                relaxWhileSpinning();
            }
            if (sourceReady || m_changed.load(std::memory_order_acquire))
                timeoutMs = 0;
        }
        const bool watchesSources = std::any_of(fds.begin() + static_cast<std::ptrdiff_t>(firstSource),
                                                fds.end(), [](const pollfd& fd) { return fd.fd >= 0; });
        if (timeoutMs != 0) {
            // Which way this loop sleeps is told before it says it sleeps.
            m_sleepsOnWord.store(!watchesSources);
            if (!watchesSources)
                m_wakeWord.store(0);
            m_sleeping.store(true);
            // A stop requested after this turn began may have raised m_changed
            // before the turn cleared it, and a stop is not collected like a
            // perform: look at the request itself, or the loop sleeps through it.
            if (m_changed.load() || m_stopRequested.load())
                timeoutMs = 0;
        }
        // A turn that will not sleep and watches no descriptor of a source
        // has nothing to ask poll(); the wake-up descriptor is drained by the
        // next poll that sleeps. One that sleeps without descriptors waits on
        // the wake-up word, which a waker sets before it wakes the loop (a
        // word already set ends the wait at once).
        int ready = 0;
        if (!watchesSources && timeoutMs != 0) {
            timespec wait{timeoutMs / 1000, static_cast<long>(timeoutMs % 1000) * 1000000L};
            syscall(SYS_futex, &m_wakeWord, FUTEX_WAIT_PRIVATE, 0, timeoutMs < 0 ? nullptr : &wait, nullptr,
                    0);
        } else if (watchesSources || timeoutMs != 0) {
            ready = poll(fds.data(), fds.size(), timeoutMs);
        }
        m_sleeping.store(false);
        if (ready < 0 && errno != EINTR)
            Log::line("RunLoop: poll failed");
        if (m_wakeFd >= 0 && ready > 0 && (fds[0].revents & POLLIN)) {
            std::uint64_t count = 0;
            [[maybe_unused]] auto drained = Posix::read(m_wakeFd, &count, sizeof count);
        }
        wakeOwed(false);
        // Work handed over while the loop slept (or looked) is run in this
        // turn, not after another look.
        if (pass.commonMode && m_changed.load())
            pass.performsWaiting = true;
        pass.fdEvents.assign(pass.fdSources.size(), 0);
        if (ready > 0)
            for (std::size_t i = 0; i < pass.fdSources.size(); ++i)
                pass.fdEvents[i] = fds[firstSource + i].revents;

        bool handled = dispatch(mode, pass);
        if (m_stopRequested.exchange(false))
            return Outcome::Stopped;
        if (handled)
            return Outcome::Handled;
        if (until && Clock::now() >= *until)
            return Outcome::TimedOut;
        if (realDeadline && std::chrono::steady_clock::now() >= *realDeadline)
            return Outcome::TimedOut;
    }
}

bool RunLoop::dispatch(std::string_view mode, Pass& pass) {
    bool handled = false;

    // Performs: those queued before this turn, taken in one batch under one
    // lock (one wake-up serves whatever arrived by then) and run in order. A
    // stop() inside one leaves the rest taken for the next turn; a run of
    // this loop inside one goes on with the same batch, and this turn runs
    // none of what such a run took after it.
    if (pass.performsWaiting) {
        {
            std::lock_guard guard(m_lock);
            if (m_commonModes.contains(mode)) {
                for (auto& block : m_performs)
                    m_takenPerforms.push_back(std::move(block));
                m_performsTaken += m_performs.size();
                m_performs.clear();
            }
        }
        const std::uint64_t lastOfThisTurn = m_performsTaken;
        while (!m_takenPerforms.empty() && m_performsRun < lastOfThisTurn) {
            if (m_stopRequested)
                return handled;
            std::function<void()> block = std::move(m_takenPerforms.front());
            m_takenPerforms.pop_front();
            ++m_performsRun;
            wakeOwed(false); // an earlier callback of this turn may have taken long
            block();
            handled = true;
        }
    }

    for (auto& source : pass.signalledSources) {
        if (m_stopRequested)
            return handled;
        // Most turns signal nothing: a source that is not pending is passed
        // over without asking the loop's lock whether it is still here.
        if (!source->isPending() || !holdsSource(mode, source.get()))
            continue;
        if (auto callback = source->takeSignal()) {
            wakeOwed(false);
            if (*callback)
                (*callback)();
            handled = true;
        }
    }

    for (std::size_t i = 0; i < pass.fdSources.size(); ++i) {
        if (m_stopRequested)
            return handled;
        short events = pass.fdEvents[i];
        if (events == 0)
            continue;
        auto& source = pass.fdSources[i];
        // Re-checked at each call: an earlier callback may have removed the
        // source (and closed its descriptor) or changed what it watches.
        if (!holdsSource(mode, source.get()))
            continue;
        auto watch = source->watch();
        constexpr short kFailure = POLLHUP | POLLERR | POLLNVAL;
        bool readable = watch.readable && (events & (POLLIN | kFailure));
        bool writable = watch.writable && (events & (POLLOUT | kFailure));
        if (!readable && !writable)
            continue;
        if (auto callback = source->fdCallback()) {
            wakeOwed(false);
            if (*callback)
                (*callback)(source->fd(), readable, writable);
            handled = true;
        }
    }

    // Due timers in order of their fire dates, taken one at a time so that a
    // callback that runs the loop again finds the rest still scheduled.
    Date now = Clock::now();
    const std::uint64_t newest = m_timerGeneration.load();
    // No timer added, moved or brought into this mode since the turn looked,
    // and none of those it saw due: nothing to ask the timers' lock.
    if (newest == pass.timerGeneration && (!pass.hasTimers || pass.firstTimerDue > now))
        return handled;
    for (;;) {
        if (m_stopRequested)
            return handled;
        std::shared_ptr<Timer> timer = takeDueTimer(mode, now, newest);
        if (!timer)
            break;
        auto callback = timer->takeDueCallback(now);
        if (!callback) {
            if (!timer->isValid()) // invalidated while it was being added
                forgetTimer(timer.get());
            continue;
        }
        if (timer->repeats())
            rescheduleTimer(timer.get());
        else
            forgetTimer(timer.get());
        wakeOwed(false);
        if (*callback)
            (*callback)(*timer);
        handled = true;
    }
    return handled;
}

} // namespace core
