#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace booking {

// Calendar days in the service's own time zone (China, UTC+8 all year).
class DayText final {
public:
    static constexpr std::int64_t kZoneOffsetSeconds = 8 * 3600;

    // Days since 1970-01-01 of a "yyyy-MM-dd" text; empty when it is not one.
    static std::optional<std::int64_t> parse(std::string_view text);
    static std::string format(std::int64_t day);
    // 0 Sunday .. 6 Saturday.
    static int weekday(std::int64_t day);
    // The service's day and time of a Unix time.
    static std::int64_t dayOf(std::int64_t unixSeconds);
    static std::string dateTime(std::int64_t unixSeconds); // "yyyy-MM-dd HH:mm:ss"
};

} // namespace booking
