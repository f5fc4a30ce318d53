#pragma once

#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

namespace lirvo {

// The calls an outside interface received, one line each, and the answers a
// test or the launcher chose for it (NO until set). Any thread may use it.
class CallRecord final {
public:
    void note(std::string line);
    std::vector<std::string> calls() const;
    void clear();

    // The name a receiver is recorded under: its class name, or "nil".
    static std::string receiverName(const void* receiver, const std::type_info& type);

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_calls; // guarded by m_lock
};

} // namespace lirvo
