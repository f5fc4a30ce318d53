/*
 * Publishing and subscribing on the posting thread, with a Registration shared between the center
 * and each token. post() picks the matching registrations under the center's lock, then runs their
 * callbacks with neither that lock nor the registration's held, so a callback may itself post, add
 * or remove observers. Each Registration lists the threads inside its callback, which lets removal
 * wait for the others. Where both locks are needed, the center's is taken first.
 */
#include "core/NotificationCenter.h"

#include <algorithm>
#include <condition_variable>
#include <thread>

namespace core {

struct NotificationObserver::Registration {
    std::string name;
    const void* sender{nullptr};
    NotificationCenter::Callback callback;

    std::mutex lock;
    std::condition_variable idle;
    bool removed{false};
    std::vector<std::thread::id> delivering; // threads inside the callback now

    bool matches(const std::string& postedName, const void* postedSender) const {
        return (name.empty() || name == postedName) && (sender == nullptr || sender == postedSender);
    }

    // The thread is listed under the same lock that guards removed: remove() either finds it and
    // waits, or has set removed first and the callback is skipped.
    void deliver(const Notification& notification) {
        {
            std::lock_guard guard(lock);
            if (removed || !callback)
                return;
            delivering.push_back(std::this_thread::get_id());
        }
        callback(notification);
        NotificationCenter::Callback released;
        std::lock_guard guard(lock);
        // Takes out a single entry: a callback that posts and is entered again has its thread
        // listed twice, and the outer call is still running.
        delivering.erase(std::find(delivering.begin(), delivering.end(), std::this_thread::get_id()));
        if (removed && delivering.empty())
            released = std::move(callback); // removed from inside a callback: let captures go now
        idle.notify_all();
    }

    // Stops delivery; waits for deliveries on other threads to end.
    void remove() {
        NotificationCenter::Callback released; // destroyed after the lock is let go
        std::unique_lock guard(lock);
        removed = true;
        auto self = std::this_thread::get_id();
        // Waiting for this thread's own entries would never end. While they remain, callback is
        // still executing and must not be moved; the last deliver() to leave releases it.
        idle.wait(guard, [&] {
            return std::all_of(delivering.begin(), delivering.end(), [&](auto id) { return id == self; });
        });
        if (delivering.empty())
            released = std::move(callback);
    }
};

NotificationObserver::~NotificationObserver() {
    cancel();
}

void NotificationObserver::cancel() {
    if (m_registration)
        m_registration->remove();
}

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter* center = new NotificationCenter; // lives as long as the process
    return *center;
}

std::shared_ptr<NotificationObserver> NotificationCenter::addObserver(std::string name, const void* sender,
                                                                      Callback callback) {
    auto registration = std::make_shared<NotificationObserver::Registration>();
    registration->name = std::move(name);
    registration->sender = sender;
    registration->callback = std::move(callback);
    {
        std::lock_guard guard(m_lock);
        // Destroying a token only marks its registration removed; the entry itself leaves the list
        // here, at the next addObserver().
        std::erase_if(m_registrations, [](const auto& r) {
            std::lock_guard rGuard(r->lock);
            return r->removed;
        });
        m_registrations.push_back(registration);
    }
    return std::make_shared<NotificationObserver>(std::move(registration));
}

void NotificationCenter::removeObserver(const std::shared_ptr<NotificationObserver>& observer) {
    if (!observer || !observer->m_registration)
        return;
    // Comes before m_lock is taken: the callback being waited for may need m_lock itself, to post
    // for instance.
    observer->cancel();
    std::lock_guard guard(m_lock);
    std::erase(m_registrations, observer->m_registration);
}

void NotificationCenter::post(const std::string& name, const void* sender, Value userInfo) {
    Notification notification{name, sender, std::move(userInfo)};
    std::vector<std::shared_ptr<NotificationObserver::Registration>> targets;
    {
        std::lock_guard guard(m_lock);
        for (auto& registration : m_registrations)
            if (registration->matches(name, sender))
                targets.push_back(registration);
    }
    for (auto& registration : targets)
        registration->deliver(notification);
}

} // namespace core
