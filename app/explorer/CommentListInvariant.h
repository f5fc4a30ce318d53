#pragma once

#include "booking/LoggedRequest.h"
#include "explorer/ListGate.h"
#include "explorer/ListReadings.h"
#include "explorer/ListStateInvariant.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace booking {
class BookingServer;
}

namespace lirvo::explorer {

// "My comments" must show what the service holds of the member's stays, or what the list last read
// of it, once its own reads and the comments posted have ended (`ListGate`). Each tab (the stays waiting for
// a comment, those commented) lists, in order, the stays of the service's own list of that tab now (all of
// them, or its first whole pages), or those of the pages the tab took since it last asked for its first page:
// a first page that brought no list leaves the tab empty (the tab empties its rows before it asks), a further
// page that brought none leaves the rows as they were. A comment the service took and said yes to since takes
// its stay off the waiting tab: the tab shows it gone once it is back on show, whatever the last page said. A
// row is its stay (the list's own record names the order), the hotel on show and, among those commented, the
// state of the comment's review as shown. Read on the check's own terms, from the stand-in's state and its
// replies as they left; a tab whose pages since its first the check cannot read, or one of which the stand-in
// held, is not checked against them.
class CommentListInvariant final {
public:
    using Requests = std::function<std::vector<booking::LoggedRequest>(const std::string& path)>;

    // One stay as a tab lists it: its order, its hotel and, once commented, its review state (a whole
    // number: 1 and above passed, 0 waiting, below 0 refused).
    struct Row {
        std::string orderid;
        std::string hotel;
        std::optional<long long> review;
        bool operator==(const Row&) const = default;
    };
    // The stays a tab of the member lists at the service now, newest first (`waiting`: stayed and not
    // commented; else commented); none when the service has no such member or is not running.
    using Holdings = std::function<std::optional<std::vector<Row>>(const std::string& userid, bool waiting)>;
    static Holdings holdingsOf(std::function<booking::BookingServer*()> server);

    void setRequests(Requests requests) { m_requests = std::move(requests); }
    void setHoldings(Holdings holdings) { m_holdings = std::move(holdings); }

    // After a step (the app running, in front): why the tab on show is neither the service's list nor
    // the pages it took, if so.
    std::optional<std::string> afterStep(const ListGate& gate);

    // A page of a tab: isok 1 and a result whose "lists" is an array of objects naming an order (a text
    // or a whole number) and a hotel (a text), and, on the commented tab (`waiting` false), the review
    // state as a whole number or the text of one.
    // With `shownAs`, what each row of the page shows, field by field, in the same order.
    static ListStateInvariant::Read pageOf(const booking::LoggedRequest& request, bool waiting,
                                           std::vector<Row>* rows,
                                           std::vector<ExpectedRow>* shownAs = nullptr);

private:
    Requests m_requests;
    Holdings m_holdings;
};

} // namespace lirvo::explorer
