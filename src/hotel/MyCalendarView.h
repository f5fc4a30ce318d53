#pragma once

#include "hotel/MonthGridView.h"
#include "hotel/MyCalendarViewDelegate.h"
#include "ui/AlertView.h"

#include <memory>
#include <string>

namespace lirvo {

// The stay calendar's grid: the months from today's to the one in which the
// 60 bookable days end, a check-out at most 28 nights after the check-in
// (a longer stay is booked by telephone: the alert offers the hotline).
// Made with `create`.
class MyCalendarView final : public MonthGridView, public ui::AlertViewDelegate {
public:
    static constexpr std::int32_t kMaxNights = 28;
    static constexpr double kScrollSeconds = 0.3;
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kCallTitle = "呼叫";

    // Style 0 or 1 only chooses the days' pressed background (check-in or
    // check-out colours).
    static std::shared_ptr<MyCalendarView> create(const ui::Rect& frame, std::int32_t style = 0);

    MyCalendarView(const ui::Rect& frame, std::int32_t style);

    std::shared_ptr<MyCalendarViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<MyCalendarViewDelegate> delegate) { m_delegate = std::move(delegate); }

    // The 28-night alert's text, with the hotline.
    static std::string longStayMessage();
    // "tel:" and the percent-escaped hotline.
    static std::string hotlineAddress();

    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

private:
    void didPickCheckin(MyDayButton& checkin, MyDayButton* checkout) override;
    void didPickCheckout(MyDayButton* checkin, MyDayButton& checkout) override;
    void didRefuseLongStay() override;

    std::weak_ptr<MyCalendarViewDelegate> m_delegate;
};

} // namespace lirvo
