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
class HotelListViewController;
}

namespace lirvo::explorer {

// Each row of the hotel search list on screen shows a hotel as a search reply the service gave it:
// its name, star class, score, price and cash back (`HotelRowReading`) are those of one entry naming
// the hotel the row opens, in a reply the service accepted (isok 1, a result object whose "hotels"
// is an array); an entry of a first page, all of whose entries name their hotel, stands at the row's
// own place. The replies are read from the booking stand-in's log, as they left, on the check's own
// terms: any accepted reply may be the row's (a list keeps the rows of a search that failed after it,
// and takes the pages of the query it last asked), so a row showing another entry's field, or a hotel
// at another place than its first page gives it, breaks, while which reply a list took is left to
// `RowsInvariant`. The pins of the list's map, likewise, show each its row's hotel as an entry gave it.
class HotelListRowsInvariant final {
public:
    using Requests = std::function<std::vector<booking::LoggedRequest>(const std::string& path)>;
    void setRequests(Requests requests) { m_requests = std::move(requests); }

    // One accepted search reply as this check reads it.
    struct Reply {
        std::vector<nlohmann::json> hotels;
        bool firstPage{false}; // asked for page 1, and every entry names its hotel
    };
    // An accepted reply of the hotel search; none for any other.
    static std::optional<Reply> replyOf(const booking::LoggedRequest& request);

    // Why a row of `list` on screen shows no entry of `replies` at its place, if one does not.
    static std::optional<std::string> rowsDiffer(HotelListViewController& list,
                                                 const std::vector<Reply>& replies);

    // Why a hotel pin of the list's map on show (its title the name, its subtitle the address) shows no
    // entry of `replies` naming the hotel of the pin's row, if one does not.
    static std::optional<std::string> pinsDiffer(HotelListViewController& list,
                                                 const std::vector<Reply>& replies);

    // After a step (the app running, in front).
    std::optional<std::string> afterStep();

private:
    Requests m_requests;
    // The accepted replies of the answered searches read so far.
    AnsweredReplies<Reply> m_replies;
};

} // namespace lirvo::explorer
