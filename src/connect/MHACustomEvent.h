#pragma once

#include "connect/MHAEvent.h"

#include <mutex>
#include <string>

namespace lirvo {

// A custom event of the application: its id with arguments ("ar") or
// properties ("kv"), and for a timed event its duration ("du").
class MHACustomEvent final : public MHAEvent {
public:
    static constexpr std::int32_t kType = 1000;

    std::int32_t getType() const override { return kType; }
    void encode(core::Value& dictionary) const override;

    std::string eventID() const;
    void setEventID(std::string eventID);
    // Arrays and dictionaries are kept as private copies.
    core::Value args() const;
    void setArgs(const core::Value& args);
    core::Value kvs() const;
    void setKvs(const core::Value& kvs);
    std::uint32_t duration() const { return m_duration; }
    void setDuration(std::uint32_t seconds) { m_duration = seconds; }

private:
    mutable std::mutex m_lock; // guards the values below
    std::string m_eventID;
    core::Value m_args;
    core::Value m_kvs;
    std::atomic<std::uint32_t> m_duration{0};
};

} // namespace lirvo
