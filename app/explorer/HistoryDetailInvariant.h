#pragma once

#include "booking/LoggedRequest.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ViewController;
}

namespace lirvo::explorer {

// An order's detail opened from the order list shows the order the list's record names: the
// record the last answered page of the list gave for that order (its reply as it left the booking
// stand-in, read here with the explorer's own strict reading, never the app's) and the detail
// agree on the hotel, the amount, the room count and the stay's dates, each as far as the record
// gives it. Checked once, as the detail arrives; a detail whose own answer, or whose record's
// page, was rewritten or scripted is not checked (it may lawfully show something else).
class HistoryDetailInvariant final {
public:
    using Requests = std::function<std::vector<booking::LoggedRequest>(const std::string& path)>;
    void setRequests(Requests requests) { m_requests = std::move(requests); }

    // Before a step: the screen on show, and what the step does.
    void beforeStep(const std::string& line);
    // After a step: why a detail that just arrived from the order list differs from its record, if so.
    std::optional<std::string> afterStep();

private:
    Requests m_requests;
    std::weak_ptr<ui::ViewController> m_screenBefore;
    std::string m_lineBefore;
    std::vector<std::weak_ptr<ui::ViewController>> m_checked;
};

} // namespace lirvo::explorer
