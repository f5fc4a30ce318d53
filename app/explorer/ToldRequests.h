#pragma once

#include "booking/LoggedRequest.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace lirvo::explorer {

// By call, how far the stand-in's log has been told by a screen: what a screen tells of a change is
// judged against the requests logged since it last told an outcome of that call.
class ToldRequests final {
public:
    using Requests = std::function<std::vector<booking::LoggedRequest>(const std::string& path)>;

    // The requests of `path` logged since the screen last told an outcome of that call; they count
    // as told from now on.
    std::vector<booking::LoggedRequest> untold(const Requests& requests, const std::string& path);

private:
    // By path: the log's sequence of the last request whose outcome a screen told.
    std::map<std::string, std::size_t> m_toldUpTo;
};

} // namespace lirvo::explorer
