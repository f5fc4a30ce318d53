/*
 * Holds one custom event's data and writes it into a record when the event is encoded. One lock
 * guards the id, arguments and properties; the last two are copied on the way in and out.
 */
#include "connect/MHACustomEvent.h"

namespace lirvo {

// Reads the members directly: the getters take the same non-recursive lock and would deadlock
// here.
void MHACustomEvent::encode(core::Value& dictionary) const {
    std::lock_guard lock(m_lock);
    dictionary.set("ei", core::Value(m_eventID));
    if (!m_args.isNull())
        dictionary.set("ar", m_args.mutableCopy());
    if (!m_kvs.isNull())
        dictionary.set("kv", m_kvs.mutableCopy());
    // Zero means no duration: 5 writes "du" = 5, 0 leaves the key out.
    if (m_duration != 0)
        dictionary.set("du", core::Value(static_cast<long long>(m_duration.load())));
}

std::string MHACustomEvent::eventID() const {
    std::lock_guard lock(m_lock);
    return m_eventID;
}

void MHACustomEvent::setEventID(std::string eventID) {
    std::lock_guard lock(m_lock);
    m_eventID = std::move(eventID);
}

core::Value MHACustomEvent::args() const {
    std::lock_guard lock(m_lock);
    return m_args.mutableCopy();
}

void MHACustomEvent::setArgs(const core::Value& args) {
    std::lock_guard lock(m_lock);
    m_args = args.mutableCopy();
}

core::Value MHACustomEvent::kvs() const {
    std::lock_guard lock(m_lock);
    return m_kvs.mutableCopy();
}

void MHACustomEvent::setKvs(const core::Value& kvs) {
    std::lock_guard lock(m_lock);
    m_kvs = kvs.mutableCopy();
}

} // namespace lirvo
