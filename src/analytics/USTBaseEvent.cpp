/*
 * Stamps a record with its creation moment and builds the base fields that other records extend.
 */
#include "analytics/USTBaseEvent.h"

#include "core/Clock.h"
#include "core/DateFormat.h"

namespace lirvo {

USTBaseEvent::USTBaseEvent(std::string type)
    : m_type(std::move(type)) {
    // One reading feeds all three fields, so date, time and ts cannot straddle a second or
    // midnight.
    const core::Date now = core::Clock::now();
    m_ts = now.timeIntervalSince1970();
    m_date = core::dates::format(now, "yyyy-MM-dd");
    m_time = core::dates::format(now, "HH:mm:ss");
}

core::Value USTBaseEvent::attributes() const {
    core::Value dictionary = core::Value::dictionary();
    dictionary.set("date", core::Value(m_date));
    dictionary.set("time", core::Value(m_time));
    if (m_sessionId)
        dictionary.set("session_id", core::Value(*m_sessionId));
    return dictionary;
}

} // namespace lirvo
