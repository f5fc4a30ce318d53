#pragma once

#include "analytics/USTBaseEvent.h"

#include <cstdint>

namespace lirvo {

// The app left the front: how long it was there, the pages seen and the last
// known place.
class USTTerminate final : public USTBaseEvent {
public:
    USTTerminate()
        : USTTerminate(0) {}
    explicit USTTerminate(double duration);

    double duration() const { return m_duration; }
    void setDuration(double seconds) { m_duration = seconds; }
    // [page name, seconds] pairs.
    const core::Value& pageViews() const { return m_pageViews; }
    void setPageViews(core::Value pageViews) { m_pageViews = std::move(pageViews); }
    double latitude() const { return m_latitude; }
    double longitude() const { return m_longitude; }
    void setLatitude(double latitude) { m_latitude = latitude; }
    void setLongitude(double longitude) { m_longitude = longitude; }
    std::int64_t gps_time() const { return m_gpsTime; } // milliseconds since 1970
    void setGps_time(std::int64_t milliseconds) { m_gpsTime = milliseconds; }

    // Base plus "duration", and "activities", "lat"/"lng", "gps_time" when they say something.
    core::Value attributes() const override;

private:
    double m_duration{0};
    core::Value m_pageViews{core::Value::array()};
    double m_latitude{0};
    double m_longitude{0};
    std::int64_t m_gpsTime{0};
};

} // namespace lirvo
