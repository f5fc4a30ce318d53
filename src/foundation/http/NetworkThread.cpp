#include "foundation/http/NetworkThread.h"

#include "core/RunLoop.h"
#include "core/RunLoopSource.h"
#include "core/Thread.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace lirvo {

namespace {

struct NetworkThreadState {
    std::mutex lock; // serialises the creation of the thread
    std::atomic<core::Thread*> thread{nullptr};
    std::shared_ptr<core::Thread> owner; // keeps the thread for the life of the process
    std::atomic<int> started{0};
};

// Never destroyed: requests may still be running while the process exits.
NetworkThreadState& networkThreadState() {
    static NetworkThreadState& shared = *new NetworkThreadState();
    return shared;
}

// The thread's body: a source that never fires keeps the loop from running
// out of work, and the loop runs for as long as the process lives. It sleeps
// in poll() whenever it has nothing to do: work handed over wakes it through
// the loop's eventfd, and whatever arrived by then runs in that one turn. A
// spin before sleeping saved a wake-up on an idle machine but took the core
// the awaited work needed on a busy one.
void runRequests() {
    core::RunLoop& loop = core::RunLoop::current();
    loop.addSource(core::RunLoopSource::createSignalled({}), core::RunLoop::kDefaultMode);
    for (;;)
        loop.run();
}

core::Thread& thread() {
    NetworkThreadState& shared = networkThreadState();
    if (core::Thread* existing = shared.thread.load(std::memory_order_acquire))
        return *existing;
    std::lock_guard guard(shared.lock);
    if (core::Thread* existing = shared.thread.load(std::memory_order_relaxed))
        return *existing;
    shared.owner = core::Thread::create("HTTPRequest", runRequests);
    shared.started.fetch_add(1);
    shared.thread.store(shared.owner.get(), std::memory_order_release);
    return *shared.owner;
}

} // namespace

core::RunLoop& NetworkThread::runLoop() {
    return thread().runLoop();
}

void NetworkThread::perform(std::function<void()> block) {
    runLoop().perform(std::move(block));
}

bool NetworkThread::isCurrent() {
    core::Thread* existing = networkThreadState().thread.load(std::memory_order_acquire);
    return existing && existing->isCurrent();
}

int NetworkThread::threadsStarted() {
    return networkThreadState().started.load();
}

} // namespace lirvo
