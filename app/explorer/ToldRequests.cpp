/*
 * Returns a path's logged requests past a per-path mark, then moves the mark to the last one.
 */
#include "explorer/ToldRequests.h"

namespace lirvo::explorer {

std::vector<booking::LoggedRequest> ToldRequests::untold(const Requests& requests, const std::string& path) {
    std::vector<booking::LoggedRequest> logged =
        requests ? requests(path) : std::vector<booking::LoggedRequest>();
    const std::size_t told = m_toldUpTo[path];
    std::erase_if(logged, [told](const booking::LoggedRequest& request) { return request.sequence <= told; });
    // Relies on the log being in ascending sequence; an empty result keeps the mark.
    if (!logged.empty())
        m_toldUpTo[path] = logged.back().sequence;
    return logged;
}

} // namespace lirvo::explorer
