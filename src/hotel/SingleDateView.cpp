/*
 * Feeds a window of months into the base month grid and passes the grid's picks on to a delegate.
 * The factory builds the months right after construction, so a grid made with the constructor
 * alone has none from here. The delegate is held weakly, and a pick made after it is gone is
 * dropped.
 */
#include "hotel/SingleDateView.h"

#include "hotel/StayDatesText.h"

namespace lirvo {

std::shared_ptr<SingleDateView> SingleDateView::create(const ui::Rect& frame) {
    return create(frame, *MyCalendar::getCurrentDateComponents());
}

std::shared_ptr<SingleDateView> SingleDateView::create(const ui::Rect& frame, const MyDateComponents& date,
                                                       std::int32_t style) {
    auto view = std::make_shared<SingleDateView>(frame, style);
    MyCalendar calendar;
    // The window length is set before getMonth, which needs it to know how many months to return.
    calendar.setAllCount(kWindowDays);
    // No window can start on a day that does not exist; today's month stands in.
    if (StayDatesText::isCalendarDay(date))
        view->build(calendar.getMonth(date));
    else
        view->build(calendar.getMonth(*MyCalendar::getCurrentDateComponents()));
    return view;
}

SingleDateView::SingleDateView(const ui::Rect& frame, std::int32_t style)
    : MonthGridView(frame, style, Rules{kScrollSeconds, 0, false}) {
    setInitialCalendarStyle(style);
}

// The picked day is a reference, while the other end is a pointer because it may not be marked
// yet.
void SingleDateView::didPickCheckin(MyDayButton& checkin, MyDayButton* checkout) {
    if (auto delegate = m_delegate.lock())
        delegate->calendarViewCheckin(checkin, checkout);
}

void SingleDateView::didPickCheckout(MyDayButton* checkin, MyDayButton& checkout) {
    if (auto delegate = m_delegate.lock())
        delegate->calendarViewCheckout(checkin, checkout);
}

} // namespace lirvo
