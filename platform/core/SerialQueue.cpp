#include "core/SerialQueue.h"

#include "core/Log.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <pthread.h>

namespace core {

// The queues a block occupies while it runs: its own, plus, for a block
// submitted with sync(), every queue whose block waits for it.
struct SerialQueue::Held {
    const Shared* queue{nullptr};
    std::shared_ptr<const Held> waitingCaller;

    bool contains(const Shared* candidate) const {
        for (const Held* h = this; h; h = h->waitingCaller.get())
            if (h->queue == candidate)
                return true;
        return false;
    }
};

struct SerialQueue::Shared {
    struct Item {
        std::function<void()> block;
        std::shared_ptr<const Held> held; // the submitter's chain when submitted by sync()
    };

    std::mutex lock;
    std::condition_variable itemsChanged;
    std::deque<Item> items;
    bool shuttingDown{false};

    void push(Item item) {
        std::lock_guard guard(lock);
        items.push_back(std::move(item));
        itemsChanged.notify_one();
    }
};

namespace {

thread_local std::shared_ptr<const SerialQueue::Held> t_held;

void work(std::shared_ptr<SerialQueue::Shared> shared, std::string threadName) {
    pthread_setname_np(pthread_self(), threadName.c_str());
    std::unique_lock guard(shared->lock);
    for (;;) {
        shared->itemsChanged.wait(guard, [&] { return shared->shuttingDown || !shared->items.empty(); });
        if (shared->items.empty())
            return;
        auto item = std::move(shared->items.front());
        shared->items.pop_front();
        guard.unlock();
        t_held = std::make_shared<SerialQueue::Held>(SerialQueue::Held{shared.get(), std::move(item.held)});
        item.block();
        item.block = nullptr; // captures go before the next block runs
        t_held.reset();
        guard.lock();
    }
}

} // namespace

SerialQueue::SerialQueue(std::string label)
    : m_label(std::move(label))
    , m_shared(std::make_shared<Shared>()) {
    m_thread = std::thread(work, m_shared, m_label.substr(0, 15)); // the kernel keeps 15 bytes of a name
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard guard(m_shared->lock);
        m_shared->shuttingDown = true;
        m_shared->itemsChanged.notify_all();
    }
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach(); // our own block destroys us: the thread drains the rest and ends by itself
    else
        m_thread.join();
}

void SerialQueue::async(std::function<void()> block) {
    if (block)
        m_shared->push({std::move(block), nullptr});
}

bool SerialQueue::sync(std::function<void()> block) {
    if (t_held && t_held->contains(m_shared.get())) {
        Log::line("SerialQueue " + m_label + ": sync called from a block running on this queue; not run");
        return false;
    }
    if (!block)
        return true;
    std::mutex doneLock;
    std::condition_variable doneChanged;
    bool done = false;
    m_shared->push({[&] {
                        block();
                        std::lock_guard doneGuard(doneLock);
                        done = true;
                        doneChanged.notify_all();
                    },
                    t_held});
    std::unique_lock doneGuard(doneLock);
    doneChanged.wait(doneGuard, [&] { return done; });
    return true;
}

bool SerialQueue::isCurrent() const {
    return t_held && t_held->queue == m_shared.get();
}

} // namespace core
