#pragma once

#include "explorer/ToldRequests.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ViewController;
}

namespace lirvo::explorer {

// The booking's result screen, read once as it arrives: one saying booked shows the order an answer
// that left as a yes named; one saying failed comes only after a refusal, never where the booking's
// row says the form stays or asks first.
class BookingResultInvariant final {
public:
    using Requests = ToldRequests::Requests;
    void setRequests(Requests requests) { m_requests = std::move(requests); }

    // After a step: why the result screen on show tells what the service did not, if so.
    std::optional<std::string> afterStep();

private:
    Requests m_requests;
    ToldRequests m_told;
    // The result screens checked (each is read once, as it arrives: one come back to is not told anew).
    std::vector<std::weak_ptr<ui::ViewController>> m_resultsChecked;
};

} // namespace lirvo::explorer
