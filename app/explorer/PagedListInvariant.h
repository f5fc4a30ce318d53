#pragma once

#include "booking/LoggedRequest.h"
#include "explorer/ListReadings.h"
#include "explorer/ListStateInvariant.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lirvo::explorer {

// The lists that show, page by page, what the service lists and change nothing themselves: the camera
// tab's stays that may still take photos, the hotels of the member's photo albums, and the message
// centre's activities, the recommended apps, a hotel's photo wall and the photos of one of its stays
// (each one read, no pages). Once the app is at rest,
// the list on show has the rows of the pages it took since it last asked for its first (each page's
// entries that are objects, in order, read here on the check's own terms from the replies as they
// left; a list read whole: those of one of its reads that brought a list, or none where a read
// brought none): as many rows, each showing every field of the entry at its place. A list with a page
// since its first that the check cannot read, or that the stand-in held or delayed, is not checked.
class PagedListInvariant final {
public:
    using Requests = std::function<std::vector<booking::LoggedRequest>(const std::string& path)>;

    // One kind of list: its screen, the read of its pages, and what a row shows of an entry.
    struct Kind {
        const char* screen;
        const char* words;   // the list as a broken check names it
        const char* path;    // the read of its pages
        const char* listKey; // the entries' array in the reply's result; empty: the result is the array
        bool paged;          // asked page by page from its first; else read whole
        ExpectedRow (*rowOf)(const nlohmann::json& entry);
        // A list read whole whose screen shows a list within one of its entries: each entry's list.
        std::vector<std::vector<ExpectedRow>> (*listsOf)(const nlohmann::json& list){nullptr};
    };
    static std::span<const Kind> kinds();

    // A page of `kind`: isok 1 and a result whose list is an array (its rows), or null (none; a list
    // read whole needs its array); kNone for a refusal or no reply, kUnknown for anything else.
    static ListStateInvariant::Read pageOf(const booking::LoggedRequest& request, const Kind& kind,
                                           std::vector<ExpectedRow>* rows);

    void setRequests(Requests requests) { m_requests = std::move(requests); }

    // After a step (the app running, in front): why the list on show is not the pages it took, if so.
    std::optional<std::string> afterStep(bool listsBusy);

private:
    Requests m_requests;
};

} // namespace lirvo::explorer
