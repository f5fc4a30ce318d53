#pragma once

#include "booking/LoggedRequest.h"
#include "booking/ServiceState.h"
#include "explorer/ListGate.h"
#include "explorer/ListReadings.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace booking {
class BookingServer;
}
namespace ui {
class ViewController;
}

namespace lirvo::explorer {

// A list that shows what the member changes must show what the service holds, or what the app last
// read of it, once its own reads and changes have ended (`ListGate`): a change's outcome told and
// its alert dismissed, the rows are the service's own or those of the last answer the list took,
// and a refusal leaves them as they were. Both sides come from outside the app: the booking
// stand-in's state, and its replies as they left, read here on their own terms, never by the
// app's readers.
// - The frequent guests, in the user centre and in the booking form's guest picker (signed in):
//   the names and phones on show, in order, are the member's guests at the service now, or those
//   of the last answered read of them (any read after it that brought no list leaves the rows; one
//   the picker asked for on arrival may leave it empty), with the renames and deletes a yes answered
//   since (served, or given in the service's place): those the picker sent and showed at once it
//   must show, the others it may; and it may show a rename or delete of its own told done before
//   that read, which a list keeps showing until a read agrees with it. A picker's row open for a new
//   name (being typed, or kept open holding a name not taken) is not checked; the rows beside it are.
// - The order list's states: a row's state is the order's at the service now, or the one the last
//   answer the list took gave it: its own pages of that tab, and the cancels and reads again of a
//   detail opened from it (whose outcome the list shows when the user comes back).
// A list whose last answer the check cannot read as a list of its kind (a rewritten or scripted
// reply that names a guest by a number, say) is not checked until the next answer it can read,
// unless the app told that answer as a failed read: then the rows are the read before it. The adds,
// renames and deletes a yes answered since the read the rows come from, served or given in the
// service's place, are applied to it (the app shows the change it was told of, which the service
// may never have made).
class ListStateInvariant final {
public:
    using Requests = std::function<std::vector<booking::LoggedRequest>(const std::string& path)>;
    // What the stand-in holds now: a member's guests, an order's state as its lists name it (none when
    // the service has no such member or order).
    struct Holdings {
        std::function<std::optional<std::vector<booking::Guest>>(const std::string& userid)> guests;
        std::function<std::optional<std::string>(const std::string& orderid)> orderState;
    };

    // What the stand-in `server` gives holds now (read under its state's lock); none while it is not running.
    static Holdings holdingsOf(std::function<booking::BookingServer*()> server);

    void setRequests(Requests requests) { m_requests = std::move(requests); }
    void setHoldings(Holdings holdings) { m_holdings = std::move(holdings); }

    // Before a step: the screen on show, and what the step does.
    void beforeStep(const std::string& line);
    // After a step (the app running, in front): why a list on show that `gate` judges is neither the
    // service's state nor the last answer it took, if so.
    std::optional<std::string> afterStep(const ListGate& gate);

    // One frequent guest as a list shows it.
    struct GuestRow {
        std::string name;
        std::string phone;
        bool operator==(const GuestRow&) const = default;
    };
    // What became of one answer, as this check reads it.
    enum class Read {
        kTaken,   // a list (a state) the screen shows as it is
        kNone,    // no list: a failure, a refusal, nothing readable; the rows stay as they were
        kUnknown, // a list the check cannot read on its terms: the rows on show cannot be told
    };
    // A guests reply: isok 1 and a result array of objects that name an id and whose name and phone
    // are texts, or missing or null (shown blank).
    static Read guestsOf(const booking::LoggedRequest& request, std::vector<GuestRow>* guests);
    // The JSON object a reply left as (status 200); none when it is no JSON object.
    static std::optional<nlohmann::json> replyObject(const booking::LoggedRequest& request);
    // The result an accepted reply (isok 1, a JSON object) gave; none when it was not accepted or
    // gave none. Its shape is the reader's to judge.
    static std::optional<nlohmann::json> acceptedResult(const booking::LoggedRequest& request);
    // Items as a broken check names them: "(a, b)", or "(none)".
    static std::string listed(const std::vector<std::string>& items);
    // The state an order list's page, a cancel or a read of one order gives `orderid`.
    static Read orderStateOf(const booking::LoggedRequest& request, const std::string& orderid,
                             std::string* state);

private:
    std::optional<std::string> checkGuests();
    std::optional<std::string> checkOrders();
    // Why an order row's fields other than its state are not those of the newest page that listed
    // the order (`answers`: the tab's pages and the detail's answers, newest first), if so.
    static std::optional<std::string> orderFieldsBroken(const std::string& orderid, const ShownRow& row,
                                                        const std::vector<booking::LoggedRequest>& answers);
    // The details opened from the order list and the cancels and reads they sent; the guests read
    // while the user centre's list or its forms showed.
    void noteRequests();
    void takeNewRequests(const std::string& path, std::set<std::size_t>* into);
    // Of the guest reads answered in the step, the one the check cannot read that the app told as
    // the failed read (a failure's text came up with it, and no other read of the step failed).
    void noteReadsToldFailed(const std::set<std::size_t>& reads);

    Requests m_requests;
    Holdings m_holdings;
    std::weak_ptr<ui::ViewController> m_screenBefore;
    std::string m_lineBefore;
    // The order details opened from the order list on show below them.
    std::vector<std::weak_ptr<ui::ViewController>> m_historyDetails;
    // The log's sequences of the cancels and reads a detail opened from the order list sent, and how
    // far the log was looked through for them.
    std::set<std::size_t> m_detailSent;
    // The log's sequences of the guests read while the user centre's list or its forms showed.
    std::set<std::size_t> m_userCentreReads;
    // The log's sequences of the guests' adds, renames and deletes sent from the user centre's screens.
    std::set<std::size_t> m_userCentreChanges;
    std::map<std::string, std::size_t> m_seenUpTo;
    // The alerts on show before the step, and the log's sequences of the guest reads the check
    // cannot read that the app told as failures (a failure's alert came with their answers).
    std::vector<std::string> m_alertsBefore;
    std::set<std::size_t> m_readsToldFailed;
};

} // namespace lirvo::explorer
