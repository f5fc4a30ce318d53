#pragma once

#include <atomic>
#include <sys/types.h>

// On in debug and sanitizer builds (the build sets it), off in release builds.
#ifndef LIRVO_THREAD_CHECKS
#ifdef NDEBUG
#define LIRVO_THREAD_CHECKS 0
#else
#define LIRVO_THREAD_CHECKS 1
#endif
#endif

namespace core {

// Which thread an object belongs to, checked where its callers come in.
//
// Most of the platform and the client is not locked: views, the responder
// chain, services and the image manager live on the main thread, a read
// stream on the thread of the run loop it is scheduled on. A call from any
// other thread is a race that shows up much later as a corrupted table. With
// checks on, such a call writes where it was made and on which thread to
// stderr and aborts at once; with checks off every check is empty.
//
//   core::ThreadCheck::assertMainThread();   // a main-thread-only entry point
//   m_threadCheck.assertCurrent();           // "on this object's thread"
//
// A member ThreadCheck belongs to the thread that made it. An object made on
// one thread and handed to another before its first use calls detach(): the
// next checked call then claims it. A copy belongs to the copying thread.
class ThreadCheck final {
public:
    static constexpr bool kEnabled = LIRVO_THREAD_CHECKS != 0;

    ThreadCheck();
    ThreadCheck(const ThreadCheck&);
    ThreadCheck& operator=(const ThreadCheck&);

    // Whether the calling thread owns this check (claiming it when it is
    // detached). Always true with checks off.
    bool isCurrent() const;
    // Aborts unless the calling thread owns this check. The arguments name
    // the caller; leave them to their defaults.
    void assertCurrent(const char* function = __builtin_FUNCTION(), const char* file = __builtin_FILE(),
                       int line = __builtin_LINE()) const {
        if constexpr (kEnabled) {
            if (!isCurrent())
                fail(function, file, line, "this object's thread");
        }
    }
    // Lets the next checked call, from whatever thread, claim this check.
    void detach();

    // Aborts unless called on the main thread (core::RunLoop::isMainThread).
    static void assertMainThread(const char* function = __builtin_FUNCTION(),
                                 const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
        if constexpr (kEnabled) {
            if (!isMainThread())
                fail(function, file, line, "the main thread");
        }
    }

    // The kernel's id of the calling thread (what the failure message names).
    static pid_t currentThreadId();

private:
    static bool isMainThread();
    [[noreturn]] static void fail(const char* function, const char* file, int line, const char* expected);

    static constexpr pid_t kDetached = 0;
#if LIRVO_THREAD_CHECKS
    mutable std::atomic<pid_t> m_owner;
#endif
};

} // namespace core
