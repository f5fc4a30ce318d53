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
class CommentListViewController;
}

namespace lirvo::explorer {

// Each row of a hotel's comments on screen shows a comment as a comments reply for that hotel gave
// it: its text, its writer, its time and its overall score ("8.5", "10"); a comment of a first page
// stands at the row's own place. The replies are read from the booking stand-in's log, as they left,
// on the check's own terms (a result object whose "list" is an array; an entry that is no object is
// left out); any accepted reply for the hotel may be the row's, so a row showing another comment's
// field breaks. A field the reply gives in a form the check does not read on its own is not compared.
class HotelCommentRowsInvariant final {
public:
    using Requests = std::function<std::vector<booking::LoggedRequest>(const std::string& path)>;
    void setRequests(Requests requests) { m_requests = std::move(requests); }

    struct Reply {
        std::string hotel;
        bool firstPage{false};
        std::vector<nlohmann::json> comments;
    };
    static std::optional<Reply> replyOf(const booking::LoggedRequest& request);

    // Why a row of `list` on screen shows no comment of `replies` at its place, if one does not.
    static std::optional<std::string> rowsDiffer(CommentListViewController& list,
                                                 const std::vector<Reply>& replies);

    // After a step (the app running, in front).
    std::optional<std::string> afterStep();

private:
    Requests m_requests;
    AnsweredReplies<Reply> m_replies;
};

} // namespace lirvo::explorer
