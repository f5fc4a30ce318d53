#pragma once

#include "service/Constants.h"
#include "service/OrderDetailService.h"
#include "shell/ChangeOutcomeTable.h"

#include <string>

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

    static constexpr ChangeOutcomeTable kTable{{
        .path = Constants::kPostBookPath,
        .done = {.then = OutcomeStep::kShowsResult},
        .refused = {.text = OrderDetailService::kBookingRefusedMessage,
                    .replyFirst = true,
                    .then = OutcomeStep::kShowsResult},
        .notSent = {.then = OutcomeStep::kStays},
        .unknown = {.text = "订单可能已提交，请在我的订单中查看或留意确认短信",
                    .then = OutcomeStep::kAsksFirst},
        .askAgain = "订单可能已提交，是否再次预订？",
        .againButton = "再次预订",
    }};
    // The booking form's leave alert once a booking may have gone through
    // ("not submitted" would be untrue).
    static constexpr const char* kLeaveMessage = "您的订单可能已提交,请在我的订单中查看,是否确定离开当前页?";
    // Signed out, 我的订单 lists only the bookings this phone saw done, so an
    // order that may exist is never there: the two texts point to the
    // confirmation SMS and the booking hotline (the one the form's telephone
    // button dials) instead.
    static constexpr const char* kSignedOutUnknownStart = "订单可能已提交，请留意确认短信或致电预订热线";
    static constexpr const char* kSignedOutUnknownEnd = "查询";
    static constexpr const char* kSignedOutLeaveStart = "您的订单可能已提交,请留意确认短信或致电预订热线";
    static constexpr const char* kSignedOutLeaveEnd = "查询,是否确定离开当前页?";
    // What the forms say of a booking whose outcome is unknown, and what the
    // booking form's leave alert says then, for a member or for a user who
    // is signed out.
    static std::string unknownMessage(bool signedIn);
    static std::string leaveMessage(bool signedIn);
    // The ScreenValues key the shared record (an UncertainChange) is handed on under.
    static constexpr const char* kValueKey = "uncertainBooking";
};

} // namespace lirvo
