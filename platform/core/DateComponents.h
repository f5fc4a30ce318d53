#pragma once

#include <cstdint>
#include <limits>

namespace core {

// A date taken apart into calendar fields, each undefined until set (the
// platform's date components). Week days count from 1 = Sunday. Made with
// std::make_shared where callers keep and compare objects; subclasses add
// fields of their own.
class DateComponents {
public:
    static constexpr std::int64_t kUndefined = std::numeric_limits<std::int64_t>::max();

    DateComponents() = default;
    virtual ~DateComponents() = default;

    std::int64_t year() const { return m_year; }
    void setYear(std::int64_t year) { m_year = year; }
    std::int64_t month() const { return m_month; }
    void setMonth(std::int64_t month) { m_month = month; }
    std::int64_t day() const { return m_day; }
    void setDay(std::int64_t day) { m_day = day; }
    std::int64_t hour() const { return m_hour; }
    void setHour(std::int64_t hour) { m_hour = hour; }
    std::int64_t minute() const { return m_minute; }
    void setMinute(std::int64_t minute) { m_minute = minute; }
    std::int64_t second() const { return m_second; }
    void setSecond(std::int64_t second) { m_second = second; }
    std::int64_t weekday() const { return m_weekday; }
    void setWeekday(std::int64_t weekday) { m_weekday = weekday; }

protected:
    DateComponents(const DateComponents&) = default;
    DateComponents& operator=(const DateComponents&) = default;

private:
    std::int64_t m_year{kUndefined};
    std::int64_t m_month{kUndefined};
    std::int64_t m_day{kUndefined};
    std::int64_t m_hour{kUndefined};
    std::int64_t m_minute{kUndefined};
    std::int64_t m_second{kUndefined};
    std::int64_t m_weekday{kUndefined};
};

} // namespace core
