/*
 * Collects copies of the notifications posted on the default center into one list that readers
 * copy out or count. The constructor registers one observer per name, each passing what it gets to
 * record(), and a single mutex guards the list so that posting threads and readers can overlap.
 */
#include "uitest/NotificationRecorder.h"

#include <algorithm>

namespace ui::test {

NotificationRecorder::NotificationRecorder(std::vector<std::string> names) {
    auto& center = core::NotificationCenter::defaultCenter();
    if (names.empty()) {
        names.emplace_back(); // the empty name matches every notification
    }
    for (auto& name : names) {
        // The callback keeps a bare this, so the recorder has to stay at one address; the deleted
        // copy operations see to that.
        m_registrations.push_back(
            center.addObserver(std::move(name), nullptr, [this](const core::Notification& n) { record(n); }));
    }
}

void NotificationRecorder::record(const core::Notification& notification) {
    std::lock_guard guard(m_lock);
    m_seen.push_back(notification);
}

std::vector<core::Notification> NotificationRecorder::notifications() const {
    std::lock_guard guard(m_lock);
    return m_seen;
}

std::vector<std::string> NotificationRecorder::names() const {
    std::lock_guard guard(m_lock);
    std::vector<std::string> out;
    for (const auto& n : m_seen) {
        out.push_back(n.name);
    }
    return out;
}

std::size_t NotificationRecorder::count(std::string_view name) const {
    std::lock_guard guard(m_lock);
    return static_cast<std::size_t>(
        std::count_if(m_seen.begin(), m_seen.end(), [&](const auto& n) { return n.name == name; }));
}

void NotificationRecorder::clear() {
    std::lock_guard guard(m_lock);
    m_seen.clear();
}

} // namespace ui::test
