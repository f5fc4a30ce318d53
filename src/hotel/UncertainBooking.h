#pragma once

#include <memory>

namespace ui {
class AlertView;
class AlertViewDelegate;
} // namespace ui

namespace lirvo {

class OrderDetailService;

// What the booking form and the card guarantee forms know after a booking
// whose outcome they cannot know: the request reached the service whole and
// its answer never came back, or the service said yes without naming the
// order. The order may exist, so the form says so, asks before it books
// again, and no longer says on leaving that nothing was submitted. The forms
// of one booking share one record (the booking form hands it on), so a
// second submission from any of them asks first.
class UncertainBooking final {
public:
    static constexpr const char* kMayHaveBookedMessage = "订单可能已提交，请在我的订单中查看或留意确认短信";
    static constexpr const char* kBookAgainQuestion = "订单可能已提交，是否再次预订？";
    static constexpr const char* kBookAgainTitle = "再次预订";
    static constexpr const char* kLeaveMessage = "您的订单可能已提交,请在我的订单中查看,是否确定离开当前页?";
    // The tag of the question; its delegate hands the answer to answered().
    static constexpr int kBookAgainAlertTag = 213;

    // The ScreenValues key the record is handed on under.
    static constexpr const char* kValueKey = "uncertainBooking";

    // Whether the booking call that just failed or answered leaves its
    // outcome unknown: failed after the service had it whole (asked while
    // the failure is told), or answered yes without an order number.
    static bool failedUncertain(const OrderDetailService& service);
    static bool answeredUncertain(const OrderDetailService& service);

    // The outcome is unknown: remembered, and the user is told.
    void happened();
    bool mayHaveBooked() const { return m_mayHaveBooked; }
    // Before a submission: true when it may go out now (nothing is
    // uncertain, or the user has just chosen to book again); otherwise the
    // user is asked, with `delegate` hearing the answer.
    bool allowsSubmission(std::weak_ptr<ui::AlertViewDelegate> delegate);
    // The question's answer: true when the user chose to book again, and
    // the next submission then goes out; false for any other alert.
    bool answered(const ui::AlertView& alert, int buttonIndex);

private:
    bool m_mayHaveBooked{false};
    bool m_bookAgainChosen{false};
};

} // namespace lirvo
