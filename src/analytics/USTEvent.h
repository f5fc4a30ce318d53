#pragma once

#include "analytics/USTBaseEvent.h"

#include <cstdint>

namespace lirvo {

// A counted or timed event.
class USTEvent final : public USTBaseEvent {
public:
    static constexpr int kMaxLabelBytes = 256;

    USTEvent()
        : USTBaseEvent("event") {}

    const std::string& event_id() const { return m_eventId; }
    void setEvent_id(std::string id) { m_eventId = std::move(id); }
    const std::optional<std::string>& label() const { return m_label; }
    void setLabel(std::optional<std::string> label) { m_label = std::move(label); }
    std::int32_t acc() const { return m_acc; }
    void setAcc(std::int32_t acc) { m_acc = acc; }
    std::int64_t du() const { return m_du; } // milliseconds
    void setDu(std::int64_t du) { m_du = du; }
    const core::Value& values() const { return m_values; }
    void setValues(core::Value values) { m_values = std::move(values); }

    // du = milliseconds since the event began.
    void updateDu();

    // Base plus "label" (cut to 256 bytes), "values", "ts", "tag", "acc",
    // "du" and the current span's "session_id".
    core::Value attributes() const override;

private:
    std::string m_eventId;
    std::optional<std::string> m_label;
    std::int32_t m_acc{0};
    std::int64_t m_du{0};
    core::Value m_values{core::Value::dictionary()};
};

} // namespace lirvo
