#include "core/ThreadCheck.h"

#include "core/RunLoop.h"

#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <unistd.h>

namespace core {

namespace {

thread_local pid_t t_checkedThreadId = 0;

void forgetCheckedThreadIdInChild() {
    t_checkedThreadId = 0; // the child's one thread has an id of its own
}

[[maybe_unused]] const int t_checkedThreadForkHandler =
    pthread_atfork(nullptr, nullptr, forgetCheckedThreadIdInChild);

} // namespace

pid_t ThreadCheck::currentThreadId() {
    if (t_checkedThreadId == 0)
        t_checkedThreadId = static_cast<pid_t>(gettid());
    return t_checkedThreadId;
}

#if LIRVO_THREAD_CHECKS

ThreadCheck::ThreadCheck()
    : m_owner(currentThreadId()) {}

ThreadCheck::ThreadCheck(const ThreadCheck&)
    : m_owner(currentThreadId()) {}

ThreadCheck& ThreadCheck::operator=(const ThreadCheck&) {
    // The assigned-to object stays where it is.
    return *this;
}

bool ThreadCheck::isCurrent() const {
    pid_t self = currentThreadId();
    pid_t owner = kDetached;
    if (m_owner.compare_exchange_strong(owner, self, std::memory_order_acq_rel))
        return true; // was detached: this thread claims it
    return owner == self;
}

void ThreadCheck::detach() {
    m_owner.store(kDetached, std::memory_order_release);
}

#else

ThreadCheck::ThreadCheck() = default;
ThreadCheck::ThreadCheck(const ThreadCheck&) = default;
ThreadCheck& ThreadCheck::operator=(const ThreadCheck&) = default;

bool ThreadCheck::isCurrent() const {
    return true;
}

void ThreadCheck::detach() {}

#endif

bool ThreadCheck::isMainThread() {
    return RunLoop::isMainThread();
}

void ThreadCheck::fail(const char* function, const char* file, int line, const char* expected) {
    char name[32] = "?";
    pthread_getname_np(pthread_self(), name, sizeof name);
    // Straight to stderr: the log may be captured, and the process ends here.
    std::fprintf(stderr, "Thread check failed: %s (%s:%d) must run on %s; called on thread %d \"%s\"\n",
                 function, file, line, expected, static_cast<int>(currentThreadId()), name);
    std::fflush(stderr);
    std::abort();
}

} // namespace core
