#pragma once

#include "booking/LoggedRequest.h"
#include "explorer/AnsweredReplies.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {
class ImageViewController;
}

namespace lirvo::explorer {

// The photo viewer of a hotel's photos shows, above the photo, the title a photos reply for that
// hotel gave the photo at the page on show ("3/12" below it: the page and the count of the reply's
// photos, an entry that is no object left out). Read from the booking stand-in's log, as the replies
// left, on the check's own terms; any accepted reply for the hotel of as many photos may be the
// viewer's, so a page titled by another photo breaks. A title the reply gives in a form the check
// does not read on its own is not compared; the photos a review hands the viewer are not read here.
class HotelPhotoPagesInvariant final {
public:
    using Requests = std::function<std::vector<booking::LoggedRequest>(const std::string& path)>;
    void setRequests(Requests requests) { m_requests = std::move(requests); }

    // One accepted reply: its hotel and its photos' titles in order (none for a title that is no text).
    struct Reply {
        std::string hotel;
        std::vector<std::optional<std::string>> titles;
    };
    static std::optional<Reply> replyOf(const booking::LoggedRequest& request);

    // Why the page on show is titled by no photo of `replies` at its place, if it is not.
    static std::optional<std::string> pageDiffers(ImageViewController& viewer,
                                                  const std::vector<Reply>& replies);

    // After a step (the app running, in front).
    std::optional<std::string> afterStep();

private:
    Requests m_requests;
    AnsweredReplies<Reply> m_replies;
};

} // namespace lirvo::explorer
