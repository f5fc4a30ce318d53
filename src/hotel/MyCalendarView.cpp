/*
 * Supplies the month grid with its months and limits, and passes its picks on to a weakly held
 * delegate. A stay past the limit raises an alert instead, whose call button opens the telephone
 * address.
 */
#include "hotel/MyCalendarView.h"

#include "core/Url.h"
#include "service/Constants.h"
#include "ui/Application.h"

namespace lirvo {

std::shared_ptr<MyCalendarView> MyCalendarView::create(const ui::Rect& frame, std::int32_t style) {
    auto view = std::make_shared<MyCalendarView>(frame, style);
    MyCalendar calendar;
    calendar.setAllCount(kWindowDays);
    view->build(calendar.getMonth());
    return view;
}

// The rules go in by position: scroll time, longest stay, and true to refuse a check-in on the
// grid's last day.
MyCalendarView::MyCalendarView(const ui::Rect& frame, std::int32_t style)
    : MonthGridView(frame, style, Rules{kScrollSeconds, kMaxNights, true}) {}

std::string MyCalendarView::longStayMessage() {
    return "最多只能选择28天，如需预订更长时间，请拨打客服热线" + Constants::bookingHotline();
}

std::string MyCalendarView::hotlineAddress() {
    return "tel:" + core::Url::percentEscape(Constants::bookingHotline(), core::Url::kCarriedCharacters);
}

void MyCalendarView::didPickCheckin(MyDayButton& checkin, MyDayButton* checkout) {
    if (auto delegate = m_delegate.lock())
        delegate->calendarViewCheckin(checkin, checkout);
}

void MyCalendarView::didPickCheckout(MyDayButton* checkin, MyDayButton& checkout) {
    // A check-out without a marked check-in is not reported, because the delegate takes both days
    // by reference.
    auto delegate = m_delegate.lock();
    if (delegate && checkin)
        delegate->calendarViewCheckout(*checkin, checkout);
}

void MyCalendarView::didRefuseLongStay() {
    auto self = std::static_pointer_cast<MyCalendarView>(shared_from_this());
    ui::AlertView::create(std::nullopt, longStayMessage(),
                          std::static_pointer_cast<ui::AlertViewDelegate>(self), std::string(kCancelTitle),
                          {kCallTitle})
        ->show();
}

void MyCalendarView::alertViewClickedButtonAtIndex(ui::AlertView&, int buttonIndex) {
    // The cancel button is index 0, so 1 is the call button; other indexes do nothing.
    if (buttonIndex == 1)
        ui::Application::shared().openURL(hotlineAddress());
}

} // namespace lirvo
