/*
 * Keeps two flags that decide whether a booking may be sent when an earlier one may already exist.
 * happened sets the lasting flag, allowsSubmission asks the user, and answered records a yes for
 * the next attempt. The form must submit again itself after that yes.
 */
#include "hotel/UncertainBooking.h"

#include "service/OrderDetailService.h"
#include "ui/AlertView.h"

#include <string>

namespace lirvo {

bool UncertainBooking::failedUncertain(const OrderDetailService& service) {
    return service.orderDetailState() == OrderDetailService::kBookingState && service.failureOutcomeUnknown();
}

bool UncertainBooking::answeredUncertain(const OrderDetailService& service) {
    return service.orderDetailState() == OrderDetailService::kBookingState && service.bookingOutcomeUnknown();
}

void UncertainBooking::happened() {
    m_mayHaveBooked = true;
    // A new uncertain outcome cancels a go-ahead given before it.
    m_bookAgainChosen = false;
    ui::AlertView::create(std::string("提示"), kMayHaveBookedMessage, {}, std::string("确定"))->show();
}

bool UncertainBooking::allowsSubmission(std::weak_ptr<ui::AlertViewDelegate> delegate) {
    if (!m_mayHaveBooked || m_bookAgainChosen) {
        // The go-ahead is good for one submission. The lasting flag stays set, so the attempt
        // after that asks again.
        m_bookAgainChosen = false;
        return true;
    }
    auto question = ui::AlertView::create(std::string("提示"), kBookAgainQuestion, std::move(delegate),
                                          std::string("取消"), {kBookAgainTitle});
    question->setTag(kBookAgainAlertTag);
    question->show();
    return false;
}

bool UncertainBooking::answered(const ui::AlertView& alert, int buttonIndex) {
    // Cancel is button 0, so 1 is the book-again button.
    if (alert.tag() != kBookAgainAlertTag || buttonIndex != 1)
        return false;
    m_bookAgainChosen = true;
    return true;
}

} // namespace lirvo
