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
class HotelIntroduceViewController;
}

namespace lirvo::explorer {

// A hotel's introduction (酒店介绍) shows what an introduction reply for that hotel gave: its
// facilities, in order (a facility that is no text, or a blank one, left out), and each traffic line
// at its own place among the reply's (an entry that is no object left out): the place's name, its
// distance ("2.3公里") and, opened, the taxi's minutes and fare ("搭乘出租车约10分钟可到达，费用约15元").
// Read from the booking stand-in's log, as the replies left, on the check's own terms; any accepted
// reply for the hotel may be the screen's, so a line showing another line's field, or a facility of
// another hotel, breaks. A field the reply gives in a form the check does not read on its own is not
// compared.
class HotelIntroduceRowsInvariant final {
public:
    using Requests = std::function<std::vector<booking::LoggedRequest>(const std::string& path)>;
    void setRequests(Requests requests) { m_requests = std::move(requests); }

    struct Reply {
        std::string hotel;
        std::optional<std::vector<std::string>> facilities; // none: not read on the check's terms
        std::vector<nlohmann::json> traffics;
    };
    static std::optional<Reply> replyOf(const booking::LoggedRequest& request);

    // Why the introduction on show differs from every reply for its hotel, if it does.
    static std::optional<std::string> rowsDiffer(HotelIntroduceViewController& screen,
                                                 const std::vector<Reply>& replies);

    // After a step (the app running, in front).
    std::optional<std::string> afterStep();

private:
    Requests m_requests;
    AnsweredReplies<Reply> m_replies;
};

} // namespace lirvo::explorer
