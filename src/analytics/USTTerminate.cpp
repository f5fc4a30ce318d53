/*
 * Adds the time in front to the base dictionary, and the page views and place when there are some.
 */
#include "analytics/USTTerminate.h"

namespace lirvo {

USTTerminate::USTTerminate(double duration)
    : USTBaseEvent("terminate")
    , m_duration(duration) {}

core::Value USTTerminate::attributes() const {
    core::Value dictionary = USTBaseEvent::attributes();
    dictionary.set("duration", core::Value(m_duration));
    if (m_pageViews.isArray() && !m_pageViews.empty())
        dictionary.set("activities", m_pageViews.mutableCopy());
    // Both must be nonzero: 0 stands for an unset coordinate, and half a position is not sent.
    if (m_latitude != 0 && m_longitude != 0) {
        dictionary.set("lat", core::Value(m_latitude));
        dictionary.set("lng", core::Value(m_longitude));
    }
    if (m_gpsTime > 0)
        dictionary.set("gps_time", core::Value(static_cast<long long>(m_gpsTime)));
    return dictionary;
}

} // namespace lirvo
