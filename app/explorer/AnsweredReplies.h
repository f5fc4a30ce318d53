#pragma once

#include "booking/LoggedRequest.h"

#include <cstddef>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace lirvo::explorer {

// The replies a check of the search side reads off the booking stand-in's log: each request once,
// when it has its answer, as the check's own reader takes it (one the reader refuses is left out),
// in the order the requests went out. Any reply taken may be what the screen shows.
template <typename Reply> class AnsweredReplies final {
public:
    using Reader = std::optional<Reply> (*)(const booking::LoggedRequest& request);

    // The replies taken, after those of `requests` not taken yet.
    const std::vector<Reply>& take(const std::vector<booking::LoggedRequest>& requests, Reader read) {
        for (const booking::LoggedRequest& request : requests) {
            // (One with no answer yet is read once it has one.)
            if (request.status == 0 || !m_read.insert(request.sequence).second)
                continue;
            if (std::optional<Reply> reply = read(request))
                m_replies.push_back(std::move(*reply));
        }
        return m_replies;
    }

    // The replies taken so far.
    const std::vector<Reply>& taken() const { return m_replies; }

private:
    std::set<std::size_t> m_read;
    std::vector<Reply> m_replies;
};

} // namespace lirvo::explorer
