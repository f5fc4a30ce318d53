#pragma once

#include "core/Value.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace core {

struct Notification {
    std::string name;
    const void* sender{nullptr}; // identity only; never dereferenced
    Value userInfo;
};

class NotificationCenter;

// The token of one registration. The registration lasts while the token
// lives: destroying it (or handing it to removeObserver) unregisters, and
// from then on the callback is never called - a post running on another
// thread at that moment is waited for first, one on this same thread (the
// callback removing itself) is not.
class NotificationObserver final {
public:
    ~NotificationObserver();
    NotificationObserver(const NotificationObserver&) = delete;
    NotificationObserver& operator=(const NotificationObserver&) = delete;

    struct Registration; // shared with the center

    explicit NotificationObserver(std::shared_ptr<Registration> registration)
        : m_registration(std::move(registration)) {}

private:
    friend class NotificationCenter;
    void cancel();

    std::shared_ptr<Registration> m_registration;
};

// Delivers notifications synchronously, on the posting thread, to every
// registration that matches by name (an empty name matches all) and sender
// (nullptr matches any), in the order they were registered; a callback
// registered twice is called twice.
class NotificationCenter final {
public:
    using Callback = std::function<void(const Notification&)>;

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& defaultCenter();

    [[nodiscard]] std::shared_ptr<NotificationObserver> addObserver(std::string name, const void* sender,
                                                                    Callback callback);
    void removeObserver(const std::shared_ptr<NotificationObserver>& observer);
    void post(const std::string& name, const void* sender = nullptr, Value userInfo = {});

private:
    std::mutex m_lock;
    std::vector<std::shared_ptr<NotificationObserver::Registration>> m_registrations; // in registration order
};

} // namespace core
