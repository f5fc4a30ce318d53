#pragma once

#include "core/Date.h"
#include "core/TimeZone.h"

#include <optional>
#include <string>
#include <string_view>

// Dates as text and calendar days, in the platform's time zone setting
// (Asia/Shanghai unless changed) or a zone given by the caller.
//
// Patterns use the platform's date-pattern letters with English (POSIX
// locale) names:
//   y yyyy   year (yy: two digits)        M MM   month number
//   MMM      "Jan"    MMMM "January"      d dd   day of month
//   H HH     hour 0-23   h hh hour 1-12    a      "AM" / "PM"
//   m mm     minute      s ss second       S...   fraction of a second
//   EEE      "Sun"    EEEE "Sunday"       z      "GMT", "GMT+8", "GMT+5:30"
//   Z        "+0800"  ZZZZZ "+08:00"      'text' literal text, '' a quote
// Other letters are taken literally. Parsing needs the whole text to match,
// checks ranges (no 30 February, no hour 24) and reads a zone written in the
// text ("GMT", "UTC", "+0800", "GMT+08:00", "EST", ...) in place of the zone
// setting; the week day is read but not checked against the date.
namespace core::dates {

inline constexpr const char kDayFormat[] = "yyyy-MM-dd";
inline constexpr const char kDateTimeFormat[] = "yyyy-MM-dd HH:mm:ss";
inline constexpr const char kDefaultTimeZone[] = "Asia/Shanghai";

// The zone used where a call names none. Thread-safe.
TimeZone timeZone();
// False, and the setting unchanged, for an unknown zone name.
bool setTimeZone(const std::string& name);
void resetTimeZone();

std::string format(Date date, std::string_view pattern);
std::string format(Date date, std::string_view pattern, const TimeZone& zone);
std::optional<Date> parse(std::string_view text, std::string_view pattern);
std::optional<Date> parse(std::string_view text, std::string_view pattern, const TimeZone& zone);

// "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss" in the zone setting.
std::string dayString(Date date);
std::string dateTimeString(Date date);
std::optional<Date> dayFromString(std::string_view text);
std::optional<Date> dateTimeFromString(std::string_view text);

// "Sun, 06 Nov 1994 08:49:37 GMT".
std::string rfc1123String(Date date);
// Reads the forms HTTP servers send: with or without the week day ("Sun, "
// when the text has a comma) and with or without seconds (when the text has
// exactly two colons), e.g. "06 Nov 1994 08:49 GMT". Nullopt when it does not
// match.
std::optional<Date> dateFromRfc1123String(std::string_view text);

// A date read on the wall clock of a zone.
struct Components {
    long long year{1970};
    int month{1};  // 1...12
    int day{1};    // 1...31
    int hour{0};   // 0...23
    int minute{0}; // 0...59
    double second{0};
    int weekday{5}; // 1 = Sunday ... 7 = Saturday
};

Components components(Date date);
Components components(Date date, const TimeZone& zone);
// Fields out of range roll over as on a calendar: month 13 is January of the
// next year, day 0 the last day of the month before. The week day is ignored.
Date dateFromComponents(const Components& parts);
Date dateFromComponents(const Components& parts, const TimeZone& zone);

// Midnight that starts the date's day.
Date startOfDay(Date date);
Date startOfDay(Date date, const TimeZone& zone);
// The same wall-clock time `days` calendar days later (earlier when negative).
Date addingDays(Date date, long long days);
Date addingDays(Date date, long long days, const TimeZone& zone);
// Whole days from `from` to `to` on the wall clock, truncated toward zero
// (negative when `to` is earlier): 23:00 to 01:00 the next day is 0 days.
long long daysBetween(Date from, Date to);
long long daysBetween(Date from, Date to, const TimeZone& zone);

} // namespace core::dates
