#pragma once

#include "core/NotificationCenter.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace ui::test {

// Records the notifications posted on the default center while it lives,
// from any thread: all of them, or only those with the given names.
class NotificationRecorder final {
public:
    explicit NotificationRecorder(std::vector<std::string> names = {});
    NotificationRecorder(const NotificationRecorder&) = delete;
    NotificationRecorder& operator=(const NotificationRecorder&) = delete;

    std::vector<core::Notification> notifications() const;
    // The names, in the order they were posted.
    std::vector<std::string> names() const;
    std::size_t count(std::string_view name) const;
    void clear();

private:
    void record(const core::Notification& notification);

    mutable std::mutex m_lock;
    std::vector<core::Notification> m_seen;
    // Last, so the registrations end before what they write into goes.
    std::vector<std::shared_ptr<core::NotificationObserver>> m_registrations;
};

} // namespace ui::test
