#pragma once

namespace lirvo {

class MyDayButton;

// Hears the stay calendar's grid: every check-in pick and every accepted
// check-out pick, with the two marked days. Both optional.
class MyCalendarViewDelegate {
public:
    virtual ~MyCalendarViewDelegate() = default;

    // calendarViewCheckin:checkOut: (the check-out may be nullptr).
    virtual void calendarViewCheckin(MyDayButton& /*checkin*/, MyDayButton* /*checkOut*/) {}
    // calendarViewCheckout:checkOut:
    virtual void calendarViewCheckout(MyDayButton& /*checkin*/, MyDayButton& /*checkOut*/) {}
};

} // namespace lirvo
