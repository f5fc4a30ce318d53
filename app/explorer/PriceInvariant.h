#pragma once

#include "booking/LoggedRequest.h"
#include "core/Value.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ui {
class ViewController;
}

namespace lirvo {
class OrderFormViewController;
}

namespace lirvo::explorer {

// The amounts a user is shown follow from the rate plan the service sent, and
// the booking that goes out is the one on show when it was sent:
// - the hotel detail: each plan row's price per night is its whole stay
//   divided by the nights, rounded up;
// - the booking form: the bar's amount is the rooms times the stay's price,
//   or, when a guarantee is asked, the guarantee amount by the arrival
//   option's money rule (the whole stay, or the first night, of every room);
//   the amounts in the room and arrival rows likewise;
// - the guarantee forms: the total to guarantee is the one the booking form
//   showed when its order button was pressed;
// - the booking request: its plan, dates and rooms are those of the form (from a
//   guarantee form, of the booking form it was opened from, also when its
//   再次预订 is pressed with another screen over the form), and the card digits it held: the
//   saved-card form's 后四位 as its last_four, the new-card form's card number's last four as those
//   the stand-in's log keeps of its pucardno;
// - the result screen: its amount is the booking reply's z_price and its bonus the reply's Jiangjin;
// - the order detail: its amount, dates, rooms, guest, mobile, arrival time, state and cash back
//   (返) are those of the order-detail reply it asked for last (a read again after a cancel whose
//   outcome it was not told included), with the state a cancel since said yes with; a detail the
//   order list handed its record shows, after a cancel the service said yes to, the state that
//   cancel's answer named.
// The screens after submit are compared with the replies the stand-in actually sent (after any
// rewrite: a service may quote another total than the form). For an order booked in this walk whose
// replies were not rewritten, the replies' dates, rooms, guest, mobile and arrival time are also the
// booking's, which are the form's.
// Each check reads the plan as the screen received it, and reads the rooms
// and the arrival option the user chose off the screen.
class PriceInvariant final {
public:
    using Requests = std::function<std::vector<booking::LoggedRequest>(const std::string& path)>;
    // Where the replies the stand-in sent are read (none: the checks after submit are skipped).
    void setRequests(Requests requests) { m_requests = std::move(requests); }
    // A logged reply read as the app reads it; null when it is no JSON.
    static core::Value replyOf(const booking::LoggedRequest& request);

    // Before a step: what the booking form shows, if it is on show.
    void beforeStep();
    // After a step (its printed lines): why the amounts or the booking sent
    // do not follow, if they do not.
    std::optional<std::string> afterStep(const std::string& printed);
    // The currency code of the plan last booked on a form ("" before any): its amounts may follow it.
    std::string currencyCode() const { return m_form ? m_form->priceCode : std::string(); }
    // Whether a screen's amount text shows the amount a reply quoted, both read by the checks' own
    // reader: the same amount, or, for a quote that is no amount, none.
    static bool showsQuoted(const core::Value& quoted, const std::string& shown);
    // The booking form or a guarantee form is on show (where that code stands before amounts).
    static bool bookingFormOnShow();

private:
    struct FormShown {
        std::string planid;
        std::string startTime;
        std::string endTime;
        int rooms{0};                       // 0: not shown
        std::optional<std::int64_t> amount; // the bar's amount
        bool guarantee{false};              // the bar said a guarantee is asked
        std::string priceCode;              // the plan's currency
        std::string hotel;                  // the hotel and room the form books
        std::string room;
        std::string guest; // the guest's name and mobile as typed or picked
        std::string mobile;
        std::optional<std::string> arrival; // the arrival option's value (none: not told apart)
    };

    std::optional<std::string> checkDetail() const;
    std::optional<std::string> checkForm() const;
    std::optional<std::string> checkGuaranteeForm();
    std::optional<std::string> checkBooking(const std::string& printed) const;
    std::optional<std::string> checkResult() const;
    std::optional<std::string> checkOrderDetail(const std::string& printed);
    // The state an order's detail shows after a cancel of it the service said yes to.
    std::optional<std::string> checkDetailState(ui::ViewController& screen) const;
    // The booking request of this walk whose reply named `orderid`, if its reply was the service's own.
    std::optional<booking::LoggedRequest> bookedInThisWalk(const std::string& orderid) const;
    static std::optional<FormShown> formOnShow();
    // What a booking form shows; the nearest booking form below a screen in its stack.
    static std::optional<FormShown> formShownBy(OrderFormViewController& form);
    static std::optional<FormShown> formBelow(const ui::ViewController& screen);
    // `screen` if it is a guarantee form, else null.
    static std::shared_ptr<ui::ViewController> guaranteeForm(std::shared_ptr<ui::ViewController> screen);
    // The guarantee form a press may send a booking from: the one on show, or the one whose question
    // before sending again is up over another screen.
    static std::shared_ptr<ui::ViewController> guaranteeFormSending();
    // The booking form a guarantee form was opened from (none: no guarantee form given).
    std::optional<FormShown> guaranteeFormsOrigin(const std::shared_ptr<ui::ViewController>& screen);

    // The booking form as last seen on show.
    std::optional<FormShown> m_form;
    // Each guarantee form with the booking form it was opened from (the one
    // below it in its stack when it first showed, else the one last on show):
    // the user may come back to an older guarantee form after booking forms
    // of other plans.
    std::vector<std::pair<std::weak_ptr<ui::ViewController>, FormShown>> m_guaranteeForms;
    // The form a booking sent in the step is compared with: the one the sending guarantee form was
    // opened from (on show, or covered with its question up before the step), else the one on show.
    std::optional<FormShown> m_sending;
    // The card digits the guarantee form a press may send from held before the step: the saved-card
    // form's 后四位 as typed, or the new-card form's card number (its last four are what the
    // stand-in's log keeps of it).
    struct CardShown {
        bool newCard{false};
        std::string digits;
    };
    std::optional<CardShown> m_cardSending;
    Requests m_requests;
    // The order detail on show and the sequence of the order-detail request it made (0: none).
    std::weak_ptr<ui::ViewController> m_detailScreen;
    std::size_t m_detailRequest{0};
    // The log's last cancel when the detail on show arrived: the cancels after it are its own.
    std::size_t m_detailCancelsFrom{0};
};

} // namespace lirvo::explorer
