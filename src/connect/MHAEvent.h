#pragma once

#include "connect/MHAEventProtocol.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace lirvo {

// An analytics event: its time (set when it is made) and session id; the
// kinds add their own fields. Made on the calling thread, then owned by the
// report pipeline; its JSON text is built on whichever analytics queue needs it.
class MHAEvent : public MHAEventProtocol {
public:
    static constexpr std::int32_t kType = 0;

    MHAEvent();
    ~MHAEvent() override = default;
    MHAEvent(const MHAEvent&) = delete;
    MHAEvent& operator=(const MHAEvent&) = delete;

    std::uint32_t ts() const { return m_ts; }
    void setTs(std::uint32_t ts) { m_ts = ts; }
    std::uint32_t sid() const { return m_sid; }
    void setSid(std::uint32_t sid) { m_sid = sid; }

    std::int32_t getType() const override { return kType; }
    void encode(core::Value& /*dictionary*/) const override {}

    // The event as one JSON object: "ts", "si", "mc", "ui", "et", "ky", then
    // the kind's own fields, in that order; absent values are left out.
    std::string toJsonString() const;
    // The same fields as a dictionary.
    core::Value toDictionary() const;

private:
    std::atomic<std::uint32_t> m_ts{0};
    std::atomic<std::uint32_t> m_sid{0};
};

} // namespace lirvo
