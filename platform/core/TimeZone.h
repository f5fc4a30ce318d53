#pragma once

#include "core/Date.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace core {

// A time zone of the system's time-zone database (the TZif files under
// /usr/share/zoneinfo, or $TZDIR), read once per lookup and then immutable,
// so a TimeZone may be used from any thread. Offsets after the last recorded
// transition follow the file's POSIX rule, so far-future dates keep their
// daylight-saving switches.
class TimeZone final {
public:
    // The zone with this database name ("Asia/Shanghai", "UTC"); nullopt for a
    // name that is malformed (the name never leaves the database folder) or
    // unknown. "UTC", "GMT" and "Asia/Shanghai" exist even without the database.
    static std::optional<TimeZone> named(const std::string& name);
    static TimeZone utc();

    const std::string& name() const;
    // Seconds east of UTC at that instant.
    int offsetFromUtc(Date date) const;
    bool isDaylightSavingTime(Date date) const;
    // The database's abbreviation at that instant ("CST", "EDT", "+0530").
    std::string abbreviation(Date date) const;
    // The instant at which this zone's wall clock shows `localSeconds`
    // (seconds since 1970-01-01 00:00 counted on the wall clock). A wall time
    // skipped by a switch to summer time lands after the switch, as far past
    // it as it was meant to be; a repeated wall time means its first instant.
    Date dateFromLocalSeconds(double localSeconds) const;
    double localSeconds(Date date) const { return date.timeIntervalSince1970() + offsetFromUtc(date); }

    bool operator==(const TimeZone& other) const { return name() == other.name(); }

    struct Rules; // the parsed database entry

private:
    explicit TimeZone(std::shared_ptr<const Rules> rules)
        : m_rules(std::move(rules)) {}

    std::shared_ptr<const Rules> m_rules; // shared, immutable
};

} // namespace core
