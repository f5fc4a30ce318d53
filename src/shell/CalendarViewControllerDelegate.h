#pragma once

#include "core/DateFormat.h"

namespace ui {
class ViewController;
}

namespace lirvo {

// Told by the check-in and check-out calendar once the traveller has chosen
// both days; the calendar then leaves its stack. Each day comes as its
// components on the wall clock (year, month, day, weekday 1 = Sunday).
//
// The calendar's creator sets it as
//   ScreenValues().set("defaultValue", core::Value("2013-05-01 2013-05-02"))
//       .setObject("delegate", std::weak_ptr<CalendarViewControllerDelegate>(self), "<delegate>")
// and the calendar holds it weakly: a delegate that is gone is not told.
class CalendarViewControllerDelegate {
public:
    virtual ~CalendarViewControllerDelegate() = default;

    // controller:checkin:checkout:
    virtual void controller(ui::ViewController& calendar, const core::dates::Components& checkin,
                            const core::dates::Components& checkout) = 0;
};

} // namespace lirvo
