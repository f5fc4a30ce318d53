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
class LactionAndHotelNameViewController;
}

namespace lirvo::explorer {

// The home form's keyword picker lists, for the mode on show (by location, by hotel name) and the
// category chosen, the entries a categories reply gave that category: each row names the entry at
// its own place (a category that is no object or names itself by no text left out, as the picker
// counts only those), as the picker writes a long name: its first eight characters and "...". Read
// from the booking stand-in's log, as the replies left, on the check's own terms; any accepted reply
// may be the rows', so a row naming another entry breaks. The suggestions shown while typing, and the
// picker's own history shown in their place, are read by `SuggestionRowsInvariant`.
class KeywordPickerRowsInvariant final {
public:
    using Requests = std::function<std::vector<booking::LoggedRequest>(const std::string& path)>;
    void setRequests(Requests requests) { m_requests = std::move(requests); }

    // An accepted reply: its result object (isok 1).
    static std::optional<nlohmann::json> replyOf(const booking::LoggedRequest& request);

    // Why a row of the picker on show names no entry of `replies` at its place, if one does not.
    static std::optional<std::string> rowsDiffer(LactionAndHotelNameViewController& picker,
                                                 const std::vector<nlohmann::json>& replies);

    // After a step (the app running, in front).
    std::optional<std::string> afterStep();

private:
    Requests m_requests;
    AnsweredReplies<nlohmann::json> m_replies;
};

} // namespace lirvo::explorer
