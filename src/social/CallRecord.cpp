/*
 * Keeps a list of call lines behind one mutex.
 */
#include "social/CallRecord.h"

#include "ui/Responder.h"

namespace lirvo {

void CallRecord::note(std::string line) {
    std::lock_guard guard(m_lock);
    m_calls.push_back(std::move(line));
}

// Returns a copy made under the lock, so the caller can walk it while other threads go on adding
// lines.
std::vector<std::string> CallRecord::calls() const {
    std::lock_guard guard(m_lock);
    return m_calls;
}

void CallRecord::clear() {
    std::lock_guard guard(m_lock);
    m_calls.clear();
}

std::string CallRecord::receiverName(const void* receiver, const std::type_info& type) {
    return receiver == nullptr ? std::string("nil") : ui::platformClassName(type);
}

} // namespace lirvo
