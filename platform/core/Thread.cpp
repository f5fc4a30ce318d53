/*
 * Starts a named thread and returns only once its run loop can be used. The new thread publishes
 * its loop through a shared handshake, then runs the body or, without one, its loop until quit()
 * is called. It captures the quit flag but never the Thread, so it can outlive that object.
 */
#include "core/Thread.h"

#include "core/Log.h"
#include "core/RunLoop.h"

#include <condition_variable>
#include <mutex>
#include <pthread.h>

namespace core {

Thread::Thread(Private, std::string name)
    : m_name(std::move(name)) {}

std::shared_ptr<Thread> Thread::create(std::string name, std::function<void()> body) {
    auto thread = std::make_shared<Thread>(Private{}, std::move(name));

    struct Start {
        std::mutex lock;
        std::condition_variable changed;
        std::shared_ptr<RunLoop> loop;
    };
    // Shared, since the new thread may still be unlocking it after create() returns.
    auto start = std::make_shared<Start>();
    auto quit = thread->m_quit;
    std::string threadName = thread->m_name.substr(0, 15); // the kernel keeps 15 bytes

    thread->m_thread = std::thread([start, quit, threadName, body = std::move(body)] {
        pthread_setname_np(pthread_self(), threadName.c_str());
        RunLoop& loop = RunLoop::current();
        {
            std::lock_guard guard(start->lock);
            start->loop = loop.shared_from_this();
            start->changed.notify_all();
        }
        if (body) {
            body();
            return;
        }
        while (!*quit)
            loop.run();
    });

    std::unique_lock guard(start->lock);
    // The predicate covers a notify that came before this wait.
    start->changed.wait(guard, [&] { return start->loop != nullptr; });
    thread->m_loop = start->loop;
    return thread;
}

Thread::~Thread() {
    if (!m_thread.joinable())
        return;
    // Destroying a joinable std::thread would terminate the process.
    m_thread.detach();
}

void Thread::join() {
    if (!m_thread.joinable())
        return;
    if (isCurrent()) {
        Log::line("Thread: " + m_name + " cannot join itself");
        return;
    }
    m_thread.join();
}

void Thread::quit() {
    *m_quit = true;
    // Stopped after the flag is set, so the thread's while test sees it when run() returns.
    m_loop->stop();
}

} // namespace core
