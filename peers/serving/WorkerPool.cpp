#include "serving/WorkerPool.h"

#include <algorithm>

namespace serving {

WorkerPool::WorkerPool(std::size_t maxThreads)
    : m_maxThreads(std::max<std::size_t>(maxThreads, 1)) {}

WorkerPool::~WorkerPool() {
    shutdown();
}

void WorkerPool::enqueue(std::function<void()> job) {
    std::lock_guard lock(m_mutex);
    if (m_stopping)
        return; // never happens: the server stops accepting before it shuts its workers
    m_jobs.push_back(std::move(job));
    // Idle threads already woken for earlier jobs count as taken.
    if (m_jobs.size() > m_idle && m_threads.size() < m_maxThreads)
        m_threads.emplace_back([this] { work(); });
    else
        m_ready.notify_one();
}

void WorkerPool::shutdown() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        threads.swap(m_threads);
    }
    m_ready.notify_all();
    for (auto& thread : threads) {
        if (thread.joinable())
            thread.join();
    }
}

std::size_t WorkerPool::threadCount() const {
    std::lock_guard lock(m_mutex);
    return m_threads.size();
}

void WorkerPool::work() {
    std::unique_lock lock(m_mutex);
    while (true) {
        ++m_idle;
        m_ready.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        --m_idle;
        if (m_jobs.empty())
            return; // stopping, and nothing left to run
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

} // namespace serving
