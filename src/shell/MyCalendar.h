#pragma once

#include "core/DateComponents.h"
#include "core/GregorianDate.h"
#include "shell/MyDateComponents.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {

// The stay-date helpers every date screen shares, and the month grids of the
// booking calendar and the single-date picker.
//
// Every date operation works in the one configured time zone (the date
// helpers' zone setting, Asia/Shanghai), and "now" is core::Clock's. Week
// days count 1 = Monday ... 7 = Sunday throughout.
//
// An instance builds one grid, once: `dayCount` runs on from creation and is
// never reset, so each calendar view makes a fresh instance. Main thread only.
class MyCalendar final {
public:
    using Month = std::vector<std::shared_ptr<MyDateComponents>>;

    // ---- class operations (no state) ----
    // Now, in that date pattern ("yyyy-MM-dd" by every caller).
    static std::string getTodayDate(const std::string& format);
    // The calendar day after today (31 December gives 1 January), same pattern.
    static std::string getTomorrowDate(const std::string& format);
    // Now as "yyyy-MM-dd HH:mm:ss".
    static std::string getCurrentTime();
    static core::GregorianDate getCurrentGregorianDate();
    // Today's year, month and day; the cell's own fields 0.
    static std::shared_ptr<MyDateComponents> getCurrentDateComponents();
    // The year, month and day of a "yyyy-MM-dd" text; nullptr when the text is
    // no such date.
    static std::shared_ptr<core::DateComponents> convertToDateComponents(const std::string& text);
    // Whole days from the first "yyyy-MM-dd" date to the second (the nights of
    // a stay; negative when the second is earlier). 0 when either text is no date.
    static std::int32_t calculateDays(const std::string& checkIn, const std::string& nextDate);
    // -1 when the first is later, 1 when it is earlier, 0 for the same day:
    // the reverse of the usual ascending order result, as its callers expect.
    static std::int32_t theDate(const core::DateComponents& date, const core::DateComponents& compareDate);
    // Reads year, month and day only; fields out of range roll over as on a
    // calendar (month 13 is January of the next year).
    static std::int32_t getWeek(const core::GregorianDate& date);
    // Reads year and month only; a month number outside 1...12 counts 31 days.
    static std::int32_t getMonthDaysCount(const core::GregorianDate& date);
    // "一" / "周一" / "星期一" by style 0 (and any style but 1 and 2), 1, 2;
    // none for a week day outside 1...7.
    static std::optional<std::string> weekFormat(std::int32_t week, std::int32_t style);
    static std::optional<std::string> weekFormat(std::int32_t week);
    static std::optional<std::string> getChineseWeek(std::int32_t week);

    // ---- one grid ----
    MyCalendar() = default;
    MyCalendar(const MyCalendar&) = delete;
    MyCalendar& operator=(const MyCalendar&) = delete;

    std::int32_t allCount() const { return m_allCount; }
    void setAllCount(std::int32_t days) { m_allCount = days; }
    std::int32_t dayCount() const { return m_dayCount; }
    std::int32_t currentCount() const { return m_currentCount; }
    const core::GregorianDate& markDate() const { return m_markDate; }
    const core::GregorianDate& currentDate() const { return m_currentDate; }

    // The months from the start date's month to the one in which the window of
    // `allCount` days ends; the window starts today (getMonth()) or on the
    // given components' year, month and day.
    std::vector<Month> getMonth();
    std::vector<Month> getMonth(const core::DateComponents& start);
    // The day cells of the record's year and month, counting them in `dayCount`.
    Month getDays(const core::GregorianDate& month);

private:
    std::vector<Month> buildFromMarkDate();

    std::int32_t m_currentCount{0}; // days from the start date to the end of the last month built
    std::int32_t m_dayCount{0};     // every cell this instance built
    core::GregorianDate m_markDate;
    core::GregorianDate m_currentDate;
    std::int32_t m_allCount{0}; // days of the bookable window
};

} // namespace lirvo
