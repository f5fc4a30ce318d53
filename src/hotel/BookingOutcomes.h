#pragma once

#include "service/OrderDetailService.h"
#include "shell/ChangeOutcomeTable.h"

namespace lirvo {

// How the booking form and the two card guarantee forms tell a booking's
// outcome: one table for the three, since one booking goes out from any of
// them. A done booking and a refused one go on to the result screen (which
// shows the order, or the refusal in the reply's words); one that was not
// sent leaves the form as it was (the service's alert said why); one whose
// outcome is unknown says the order may exist, and the next submission from
// any of the three asks first.
struct BookingOutcomes final {
    BookingOutcomes() = delete;

    static constexpr ChangeOutcomeTable kTable{
        "/v20/postBook.php",
        {nullptr, false, OutcomeStep::kShowsResult},
        {OrderDetailService::kBookingRefusedMessage, true, OutcomeStep::kShowsResult},
        {nullptr, false, OutcomeStep::kStays},
        {"订单可能已提交，请在我的订单中查看或留意确认短信", false, OutcomeStep::kAsksFirst},
        "订单可能已提交，是否再次预订？",
        "再次预订",
    };
    // The booking form's leave alert once a booking may have gone through
    // ("not submitted" would be untrue).
    static constexpr const char* kLeaveMessage = "您的订单可能已提交,请在我的订单中查看,是否确定离开当前页?";
    // The ScreenValues key the shared record (an UncertainChange) is handed on under.
    static constexpr const char* kValueKey = "uncertainBooking";
};

} // namespace lirvo
