/*
 * Converts between day numbers counted from 1970-01-01, "yyyy-MM-dd" texts and Unix times by plain
 * arithmetic, without the C library's time zone. The two civil helpers undo each other, which
 * parse() relies on when it formats its result and compares. dayOf() and dateTime() add the zone
 * offset before they divide.
 */
#include "booking/DayText.h"

#include <cstdio>

namespace booking {

namespace {

// Days from civil date and back (proleptic Gregorian calendar).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // The year is taken to begin in March, so a leap day falls at its end; January and February
    // count to the year before.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March is month 0, February 11. For 1970-01-01 era is 4, doy 306 and doe 135080, and 584388 +
    // 135080 - 719468 = 0.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

int digits(std::string_view text, std::size_t from, std::size_t count) {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

std::optional<std::int64_t> DayText::parse(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    int year = digits(text, 0, 4);
    int month = digits(text, 5, 2);
    int day = digits(text, 8, 2);
    // digits() gives -1 for a non-digit, which fails here too.
    if (year < 1970 || month < 1 || month > 12 || day < 1)
        return std::nullopt;
    std::int64_t result = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // Reject 2013-02-30 and the like: the day must survive the round trip.
    if (format(result) != text)
        return std::nullopt;
    return result;
}

std::string DayText::format(std::int64_t day) {
    std::int64_t y = 0;
    unsigned m = 0;
    unsigned d = 0;
    civilFromDays(day, y, m, d);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
    return buffer;
}

int DayText::weekday(std::int64_t day) {
    // Day 0 was a Thursday, 4. Adding 4 + 7 keeps earlier days right: -1 gives 10 % 7 = 3,
    // Wednesday.
    return static_cast<int>(((day % 7) + 11) % 7);
}

std::int64_t DayText::dayOf(std::int64_t unixSeconds) {
    std::int64_t local = unixSeconds + kZoneOffsetSeconds;
    // Rounds down, so local second -1 falls in day -1, not 0.
    return local >= 0 ? local / 86400 : (local - 86399) / 86400;
}

std::string DayText::dateTime(std::int64_t unixSeconds) {
    std::int64_t day = dayOf(unixSeconds);
    std::int64_t secondOfDay = unixSeconds + kZoneOffsetSeconds - day * 86400;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, " %02d:%02d:%02d", static_cast<int>(secondOfDay / 3600),
                  static_cast<int>(secondOfDay / 60 % 60), static_cast<int>(secondOfDay % 60));
    return format(day) + buffer;
}

} // namespace booking
