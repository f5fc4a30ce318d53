/*
 * Supplies the date arithmetic behind hotel stays and builds the month grids of day cells. The
 * static helpers keep no state; the grid side works on the instance's fields. getMonth() fixes
 * today and the start date, then buildFromMarkDate() asks getDays() for one month after another
 * until the days counted from the start date cover m_allCount. setAllCount() therefore has to come
 * before getMonth(): with the initial 0 only the start month is built. getDays() relies on
 * m_dayCount growing month by month in calendar order to tell which cells lie inside the window.
 */
#include "shell/MyCalendar.h"

#include "core/Clock.h"
#include "core/DateFormat.h"
#include "core/Gregorian.h"

#include <algorithm>
#include <limits>

namespace lirvo {

namespace {

constexpr const char* kDayPattern = "yyyy-MM-dd";
constexpr const char* kTimePattern = "yyyy-MM-dd HH:mm:ss";

// Week-day names by style: one character, "周" and "星期".
constexpr const char* kShortNames[] = {"一", "二", "三", "四", "五", "六", "日"};
constexpr const char* kWeekNames[] = {"周一", "周二", "周三", "周四", "周五", "周六", "周日"};
constexpr const char* kLongNames[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};

core::GregorianDate gregorianOf(const core::dates::Components& parts) {
    core::GregorianDate date;
    date.year = static_cast<std::int32_t>(parts.year);
    date.month = static_cast<std::int8_t>(parts.month);
    date.day = static_cast<std::int8_t>(parts.day);
    date.hour = static_cast<std::int8_t>(parts.hour);
    date.minute = static_cast<std::int8_t>(parts.minute);
    date.second = parts.second;
    return date;
}

// Values past either end stop at the int32 limit; a bare cast would turn a very large day count
// into an unrelated number.
std::int32_t clampToInt32(long long value) {
    return static_cast<std::int32_t>(std::clamp<long long>(value, std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max()));
}

// Takes 64-bit values so that the year is checked before anything is narrowed. The month test has
// to stand before daysInMonth(), which is then reached only with a month in 1...12. 30 February
// fails on the last test.
bool isCalendarDay(std::int64_t year, std::int64_t month, std::int64_t day) {
    return year >= std::numeric_limits<std::int32_t>::min() &&
           year <= std::numeric_limits<std::int32_t>::max() && month >= 1 && month <= 12 && day >= 1 &&
           day <= core::gregorian::daysInMonth(year, static_cast<int>(month));
}

} // namespace

// ---- class operations ----

std::string MyCalendar::getTodayDate(const std::string& format) {
    return core::dates::format(core::Clock::now(), format);
}

std::string MyCalendar::getTomorrowDate(const std::string& format) {
    return core::dates::format(core::dates::addingDays(core::Clock::now(), 1), format);
}

std::string MyCalendar::getCurrentTime() {
    return core::dates::format(core::Clock::now(), kTimePattern);
}

core::GregorianDate MyCalendar::getCurrentGregorianDate() {
    return gregorianOf(core::dates::components(core::Clock::now()));
}

std::shared_ptr<MyDateComponents> MyCalendar::getCurrentDateComponents() {
    // One clock reading supplies all three fields, so they cannot straddle midnight. The week day
    // is not filled in: the cell's week stays 0, for which weekFormat() gives none.
    const core::dates::Components today = core::dates::components(core::Clock::now());
    auto cell = std::make_shared<MyDateComponents>();
    cell->setYear(today.year);
    cell->setMonth(today.month);
    cell->setDay(today.day);
    return cell;
}

std::shared_ptr<core::DateComponents> MyCalendar::convertToDateComponents(const std::string& text) {
    const std::optional<core::Date> date = core::dates::parse(text, kDayPattern);
    if (!date)
        return nullptr;
    const core::dates::Components parts = core::dates::components(*date);
    auto components = std::make_shared<core::DateComponents>();
    components->setYear(parts.year);
    components->setMonth(parts.month);
    components->setDay(parts.day);
    return components;
}

std::int32_t MyCalendar::calculateDays(const std::string& checkIn, const std::string& nextDate) {
    const std::optional<core::Date> from = core::dates::parse(checkIn, kDayPattern);
    const std::optional<core::Date> to = core::dates::parse(nextDate, kDayPattern);
    // Two equal dates give 0 as well, so the result alone does not tell a same-day pair from
    // unreadable text.
    if (!from || !to)
        return 0;
    return clampToInt32(core::dates::daysBetween(*from, *to));
}

std::int32_t MyCalendar::theDate(const core::DateComponents& date, const core::DateComponents& compareDate) {
    const std::int64_t first[] = {date.year(), date.month(), date.day()};
    const std::int64_t second[] = {compareDate.year(), compareDate.month(), compareDate.day()};
    // The first field that differs decides, from year down to day. For 2024-05-31 against
    // 2024-06-01 the years match and 5 < 6 returns 1, so the days 31 and 1 are not compared.
    for (int i = 0; i < 3; ++i) {
        if (first[i] > second[i])
            return -1;
        if (first[i] < second[i])
            return 1;
    }
    return 0;
}

std::int32_t MyCalendar::getWeek(const core::GregorianDate& date) {
    // A month number outside the year moves the year, as the calendar does.
    std::int64_t year = date.year;
    std::int64_t month0 = static_cast<std::int64_t>(date.month) - 1;
    // Division rounds toward zero, so negative months need the shift by 11 to round down. Month 13
    // gives month0 12: one year on, January. Month 0 gives month0 -1: (-1 - 11) / 12 = -1,
    // December of the year before.
    year += month0 >= 0 ? month0 / 12 : (month0 - 11) / 12;
    // The remainder of a negative number is negative or zero; adding 12 and reducing again brings
    // it into 0...11.
    month0 = ((month0 % 12) + 12) % 12;
    const std::int64_t days = core::gregorian::daysFromCivil(year, static_cast<int>(month0) + 1, date.day);
    const int sundayFirst = core::gregorian::weekdayFromDays(days); // 0 = Sunday
    return sundayFirst == 0 ? 7 : sundayFirst;
}

std::int32_t MyCalendar::getMonthDaysCount(const core::GregorianDate& date) {
    switch (date.month) {
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        return core::gregorian::isLeapYear(date.year) ? 29 : 28;
    default:
        return 31;
    }
}

std::optional<std::string> MyCalendar::weekFormat(std::int32_t week, std::int32_t style) {
    if (week < 1 || week > 7)
        return std::nullopt;
    // The name tables start with Monday, so week 1 reads index 0. The range check must come first,
    // since week 0 would become a huge unsigned index.
    const std::size_t index = static_cast<std::size_t>(week - 1);
    if (style == 1)
        return kWeekNames[index];
    if (style == 2)
        return kLongNames[index];
    return kShortNames[index];
}

std::optional<std::string> MyCalendar::weekFormat(std::int32_t week) {
    return weekFormat(week, 0);
}

std::optional<std::string> MyCalendar::getChineseWeek(std::int32_t week) {
    return weekFormat(week, 1);
}

// ---- one grid ----

std::vector<MyCalendar::Month> MyCalendar::getMonth() {
    m_currentDate = getCurrentGregorianDate();
    // Copied rather than read from the clock again, so the start date and today are the same day
    // even around midnight.
    m_markDate = m_currentDate;
    return buildFromMarkDate();
}

std::vector<MyCalendar::Month> MyCalendar::getMonth(const core::DateComponents& start) {
    m_currentDate = getCurrentGregorianDate();
    // Components that name no calendar day give no grid (the fixed-width
    // record cannot hold them, and no window can start there).
    if (!isCalendarDay(start.year(), start.month(), start.day()))
        return {};
    // The narrowing casts lose nothing here because isCalendarDay() has already bounded all three
    // values. After a refused start m_markDate keeps its earlier value.
    m_markDate = core::GregorianDate{static_cast<std::int32_t>(start.year()),
                                     static_cast<std::int8_t>(start.month()),
                                     static_cast<std::int8_t>(start.day()),
                                     0,
                                     0,
                                     0};
    return buildFromMarkDate();
}

std::vector<MyCalendar::Month> MyCalendar::buildFromMarkDate() {
    std::vector<Month> months;
    months.push_back(getDays(m_markDate));
    // The start day itself counts, hence the + 1: a start on 30 January gives 31 - 30 + 1 = 2
    // days.
    m_currentCount = getMonthDaysCount(m_markDate) - m_markDate.day + 1;
    core::GregorianDate month{m_markDate.year, m_markDate.month, 1, 0, 0, 0};
    // With a start on 30 January 2023 and a window of 30 days, the count goes from 2 to 30 after
    // February and the loop stops. The strict comparison keeps a window that ends on a month's
    // last day from adding a further month.
    while (m_currentCount < m_allCount) {
        if (month.month == 12) {
            month.month = 1;
            ++month.year;
        } else {
            ++month.month;
        }
        months.push_back(getDays(month));
        m_currentCount += getMonthDaysCount(month);
    }
    return months;
}

// Reads m_markDate and m_currentDate, which getMonth() sets, and advances m_dayCount. An extra
// call before or between the months of a grid would shift the window for the months after it.
MyCalendar::Month MyCalendar::getDays(const core::GregorianDate& month) {
    Month cells;
    const std::int32_t length = getMonthDaysCount(month);
    // The year is compared too, because a window longer than a year meets the same month number
    // again.
    const bool startMonth = month.year == m_markDate.year && month.month == m_markDate.month;
    const bool presentMonth = month.year == m_currentDate.year && month.month == m_currentDate.month;
    for (std::int32_t day = 1; day <= length; ++day) {
        auto cell = std::make_shared<MyDateComponents>();
        cell->setYear(month.year);
        cell->setMonth(month.month);
        cell->setDay(day);
        cell->setWeek(
            getWeek(core::GregorianDate{month.year, month.month, static_cast<std::int8_t>(day), 0, 0, 0}));
        // Cells before the start date are counted as well, so m_dayCount - m_markDate.day is the
        // distance from the start. For a start on 30 January, 1 February is cell 32 and lies 2
        // days in; with a 30-day window 28 February, at distance 29, is the last available day.
        ++m_dayCount;
        // The window starts on the start date (its day 0) and holds allCount
        // days; the running count carries it across the months in order.
        if (startMonth && day < m_markDate.day)
            cell->setAvailable(false);
        else if (startMonth && day == m_markDate.day)
            cell->setAvailable(true);
        else
            cell->setAvailable(m_dayCount - m_markDate.day < m_allCount);
        if (!presentMonth)
            cell->setStatus(MyDateComponents::kStatusOther);
        else if (day < m_currentDate.day)
            cell->setStatus(MyDateComponents::kStatusBeforeToday);
        else if (day == m_currentDate.day)
            cell->setStatus(MyDateComponents::kStatusToday);
        else
            cell->setStatus(MyDateComponents::kStatusOther);
        cells.push_back(std::move(cell));
    }
    return cells;
}

} // namespace lirvo
