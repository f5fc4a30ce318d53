#pragma once

#include "booking/LoggedRequest.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ViewController;
}

namespace lirvo::explorer {

// The pass library's add view shows only after a reply that is the order's pass (or with the
// order's pass stored before and none asked for), and the stored pass changes only to such a reply.
class PassOutcomeInvariant final {
public:
    using Requests = std::function<std::vector<booking::LoggedRequest>(const std::string& path)>;
    void setRequests(Requests requests) { m_requests = std::move(requests); }

    // Before a step: the screen the step presses on, the pass files stored and the add views shown.
    void beforeStep(const std::shared_ptr<ui::ViewController>& screenBefore);
    // After a step: why the stored pass or the add view tells what the service did not give, if so.
    std::optional<std::string> afterStep();

private:
    Requests m_requests;
    std::weak_ptr<ui::ViewController> m_screenBefore;
    // The log's sequence of the last pass download judged.
    std::size_t m_judgedUpTo{0};
    // The pass files stored before the step, by name, and how many add views the library had shown.
    std::map<std::string, std::string> m_passFilesBefore;
    std::size_t m_passViewsBefore{0};
};

} // namespace lirvo::explorer
