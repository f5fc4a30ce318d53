#pragma once

#include "booking/LoggedRequest.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lirvo::explorer {

// Alerts on show together: a change's done text beside its failed, not-sent, unknown or not-there
// text for the same request (no request of that call went out between them) is a break.
class AlertsTogetherInvariant final {
public:
    using Requests = std::function<std::vector<booking::LoggedRequest>(const std::string& path)>;
    void setRequests(Requests requests) { m_requests = std::move(requests); }

    // After a step: why the alerts on show say a change was done and was not, if so.
    std::optional<std::string> afterStep();

private:
    Requests m_requests;
    // Each alert on show (by title and message) with, by the call whose table words it, the log's
    // last request of that call when it came up.
    std::map<std::string, std::map<std::string, std::size_t>> m_alertRequests;
};

} // namespace lirvo::explorer
