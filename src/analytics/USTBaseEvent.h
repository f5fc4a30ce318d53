#pragma once

#include "core/Value.h"

#include <optional>
#include <string>

namespace lirvo {

// A recorded fact. Its dictionary (`attributes`) is what travels: built once,
// when the record is made; later changes to the object do not reach it.
// Date and time are those of its making, in the default time zone.
class USTBaseEvent {
public:
    explicit USTBaseEvent(std::string type);
    virtual ~USTBaseEvent() = default;

    double ts() const { return m_ts; }
    void setTs(double ts) { m_ts = ts; }
    const std::string& type() const { return m_type; }
    const std::string& date() const { return m_date; }
    const std::string& time() const { return m_time; }
    const std::optional<std::string>& session_id() const { return m_sessionId; }
    void setSession_id(std::optional<std::string> sessionId) { m_sessionId = std::move(sessionId); }

    // "date", "time" and, when set, "session_id".
    virtual core::Value attributes() const;

private:
    double m_ts{0};
    std::string m_type;
    std::string m_date;
    std::string m_time;
    std::optional<std::string> m_sessionId;
};

} // namespace lirvo
