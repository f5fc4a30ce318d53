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
class MapViewController;
}

namespace lirvo::explorer {

// Each place pin of a hotel's surroundings map shows, in its callout, a place as a places reply gave
// it at the pin's own place in the reply (an entry that is no object left out): its name as the
// title, and its telephone and distance as the subtitle ("0000-1234/350米", "0000-1234", "350米").
// The replies are read from the booking stand-in's log, as they left, on the check's own terms; any
// accepted reply may be the pins' (a category whose places did not arrive leaves none), so a pin
// showing another place's name or telephone breaks. A field the reply gives in a form the check does
// not read on its own is not compared. The hotel's own pin shows what the detail handed the map.
class MapPlacesInvariant final {
public:
    using Requests = std::function<std::vector<booking::LoggedRequest>(const std::string& path)>;
    void setRequests(Requests requests) { m_requests = std::move(requests); }

    // The places of an accepted reply (isok 1, a result array), in order; none for any other.
    static std::optional<std::vector<nlohmann::json>> replyOf(const booking::LoggedRequest& request);

    // Why a place pin of `map` shows no place of `replies` at its place, if one does not.
    static std::optional<std::string> pinsDiffer(MapViewController& map,
                                                 const std::vector<std::vector<nlohmann::json>>& replies);

    // After a step (the app running, in front).
    std::optional<std::string> afterStep();

private:
    Requests m_requests;
    AnsweredReplies<std::vector<nlohmann::json>> m_replies;
};

} // namespace lirvo::explorer
