/*
 * Cuts dates out of a fixed-layout string by position and tells whether the result is a real day.
 * Parsing does not report errors: an unreadable part becomes 0, so callers run isCalendarDay
 * before relying on a date.
 */
#include "hotel/StayDatesText.h"

#include "core/Gregorian.h"
#include "core/Text.h"

namespace lirvo {

namespace {

// In "2024-05-17" the year takes positions 0 to 3, the month 5 and 6, the day 8 and 9. The
// separators at 4 and 7 are not checked.
constexpr std::size_t kYearLength = 4;
constexpr std::size_t kMonthOffset = 5;
constexpr std::size_t kDayOffset = 8;
constexpr std::size_t kPairLength = 2;

// Only digits count: the prefix reader would also take a sign or blanks.
std::int64_t numberAt(const std::string& text, std::size_t start, std::size_t length) {
    const std::string part = core::text::utf16Substring(text, start, length);
    // Unpadded dates fail here or in the digit test: "2024-5-1" yields "5-" for the month and
    // nothing for the day, so both read as 0.
    if (part.size() != length)
        return 0;
    for (char c : part)
        if (c < '0' || c > '9')
            return 0;
    return core::text::intValue(part);
}

} // namespace

std::shared_ptr<MyDateComponents> StayDatesText::dateAt(const std::string& text, std::size_t start) {
    auto date = std::make_shared<MyDateComponents>();
    date->setYear(numberAt(text, start, kYearLength));
    date->setMonth(numberAt(text, start + kMonthOffset, kPairLength));
    date->setDay(numberAt(text, start + kDayOffset, kPairLength));
    return date;
}

std::string StayDatesText::monthTextAt(const std::string& text, std::size_t start) {
    return core::text::utf16Substring(text, start + kMonthOffset, kPairLength);
}

std::string StayDatesText::dayTextAt(const std::string& text, std::size_t start) {
    return core::text::utf16Substring(text, start + kDayOffset, kPairLength);
}

bool StayDatesText::isCalendarDay(const MyDateComponents& date) {
    // The month is checked first, so daysInMonth is asked only about months 1 to 12. 30 February
    // fails on the last test.
    return date.year() >= 1 && date.month() >= 1 && date.month() <= 12 && date.day() >= 1 &&
           date.day() <= core::gregorian::daysInMonth(date.year(), static_cast<int>(date.month()));
}

} // namespace lirvo
