#pragma once

#include "shell/MyDateComponents.h"

#include <cstddef>
#include <memory>
#include <string>

namespace lirvo {

// The preset stay both date screens get from their caller: check-in
// "yyyy-MM-dd", one separator, check-out "yyyy-MM-dd" (21 characters),
// read by fixed character positions only. A part that is missing (a short
// text) or not a number reads as 0, so such a date names no calendar day.
class StayDatesText final {
public:
    static constexpr std::size_t kCheckinStart = 0;
    static constexpr std::size_t kCheckoutStart = 11;

    // Year, month and day of the date starting at that position (week 0).
    static std::shared_ptr<MyDateComponents> dateAt(const std::string& text, std::size_t start);
    // The month or day characters as they stand ("05").
    static std::string monthTextAt(const std::string& text, std::size_t start);
    static std::string dayTextAt(const std::string& text, std::size_t start);
    // Whether the components name a day of the calendar.
    static bool isCalendarDay(const MyDateComponents& date);
};

} // namespace lirvo
