#pragma once

namespace lirvo {

class MyDayButton;

// Hears the single-date grid's picks, with the two marked days. Both optional.
class SingleDateViewDelegate {
public:
    virtual ~SingleDateViewDelegate() = default;

    // calendarViewCheckin:checkOut: (the check-out may be nullptr).
    virtual void calendarViewCheckin(MyDayButton& /*checkin*/, MyDayButton* /*checkOut*/) {}
    // calendarViewCheckout:checkOut: (the check-in may be nullptr).
    virtual void calendarViewCheckout(MyDayButton* /*checkin*/, MyDayButton& /*checkOut*/) {}
};

} // namespace lirvo
