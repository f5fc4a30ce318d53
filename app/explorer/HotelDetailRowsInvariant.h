#pragma once

#include "booking/LoggedRequest.h"
#include "explorer/AnsweredReplies.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {
class HotelDetailViewController;
}

namespace lirvo::explorer {

// Each rate plan row of the hotel detail on screen shows a plan as a rooms reply for that hotel gave
// it, at the row's own place among the reply's plans (every room's plans in order, a room or plan that
// is no object, or a plan naming no plan id, left out): the room's name, its area and the plan's name
// ("22平米 标准价"), the rooms left, the price a night (the plan's whole stay divided by the reply's
// nights, rounded up) and the cash back ("¥15"). The replies are read from the booking stand-in's
// log, as they left, on the check's own terms; any accepted reply for the hotel may be the rows' (the
// list keeps its plans after a read that failed), so a row showing another plan's or another room's
// field breaks, while which reply the list took is left to the other checks. A field the reply gives
// in a form the check does not read on its own is not compared.
class HotelDetailRowsInvariant final {
public:
    using Requests = std::function<std::vector<booking::LoggedRequest>(const std::string& path)>;
    void setRequests(Requests requests) { m_requests = std::move(requests); }

    // One accepted rooms reply as this check reads it: its hotel, its nights and its plans, each with
    // its room, in the order the list shows them.
    struct Reply {
        std::string hotel;
        long long nights{1};
        std::vector<std::pair<nlohmann::json, nlohmann::json>> plans; // (room, plan)
    };
    static std::optional<Reply> replyOf(const booking::LoggedRequest& request);

    // Why a plan row of `detail` on screen shows no plan of `replies` at its place, if one does not.
    static std::optional<std::string> rowsDiffer(HotelDetailViewController& detail,
                                                 const std::vector<Reply>& replies);

    // After a step (the app running, in front).
    std::optional<std::string> afterStep();

private:
    Requests m_requests;
    AnsweredReplies<Reply> m_replies;
};

} // namespace lirvo::explorer
