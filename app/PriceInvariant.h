#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ui {
class ViewController;
}

namespace lirvo::launcher {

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
// - the booking request: its plan, dates and rooms are those of the form.
// Each check reads the plan as the screen received it, and reads the rooms
// and the arrival option the user chose off the screen.
class PriceInvariant final {
public:
    // Before a step: what the booking form shows, if it is on show.
    void beforeStep();
    // After a step (its printed lines): why the amounts or the booking sent
    // do not follow, if they do not.
    std::optional<std::string> afterStep(const std::string& printed);
    // The currency code of the plan last booked on a form ("" before any): its amounts may follow it.
    std::string currencyCode() const { return m_form ? m_form->priceCode : std::string(); }

private:
    struct FormShown {
        std::string planid;
        std::string startTime;
        std::string endTime;
        int rooms{0};                       // 0: not shown
        std::optional<std::int64_t> amount; // the bar's amount
        bool guarantee{false};              // the bar said a guarantee is asked
        std::string priceCode;              // the plan's currency
    };

    std::optional<std::string> checkDetail() const;
    std::optional<std::string> checkForm() const;
    std::optional<std::string> checkGuaranteeForm();
    std::optional<std::string> checkBooking(const std::string& printed) const;
    static std::optional<FormShown> formOnShow();
    // The booking form a guarantee form on show was opened from, if one is on show.
    std::optional<FormShown> guaranteeFormsOrigin();

    // The booking form as last seen on show.
    std::optional<FormShown> m_form;
    // Each guarantee form with the booking form it was opened from (the one
    // last on show when it first showed): the user may come back to an older
    // guarantee form after booking forms of other plans.
    std::vector<std::pair<std::weak_ptr<ui::ViewController>, FormShown>> m_guaranteeForms;
    // The form on show before the step: a booking it sends is compared with it.
    std::optional<FormShown> m_sending;
};

} // namespace lirvo::launcher
