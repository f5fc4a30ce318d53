#include "explorer/ReadAgainInvariant.h"

#include "explorer/ChangeFate.h"
#include "explorer/ChangeTables.h"
#include "explorer/ListStateInvariant.h"
#include "explorer/OutcomeInvariant.h"
#include "explorer/WirePaths.h"
#include "hotel/OrderDetailsViewController.h"
#include "launcher/KitDriver.h"
#include "shell/ChangeOutcomeTable.h"
#include "user/CustomerViewController.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace lirvo::explorer {

namespace kit = launcher::kit;

namespace {

// The states an order may still be cancelled in (its detail shows the cancel button), read here on
// their own: the client keeps its list as CancelReadAgain::kCancellable (src/shell/CancelReadAgain.h).
constexpr long long kStillCancellable[] = {1, 2, 3, 5, 9, 10};

// The tables drawn from the list of changes: the guests' changes whose answer told neither reads the
// guests again (and what the screen then says), and every table told in an alert, which may ask
// before sending again.
std::vector<const ChangeOutcomeTable*> tablesWhere(bool ChangeTable::*which) {
    std::vector<const ChangeOutcomeTable*> tables;
    for (const ChangeTable& change : ChangeTables::all())
        if (change.*which)
            tables.push_back(change.table);
    return tables;
}
const std::vector<const ChangeOutcomeTable*>& guestTables() {
    static const std::vector<const ChangeOutcomeTable*> tables = tablesWhere(&ChangeTable::readsGuestsAgain);
    return tables;
}
const std::vector<const ChangeOutcomeTable*>& askingTables() {
    static const std::vector<const ChangeOutcomeTable*> tables = tablesWhere(&ChangeTable::toldInAlert);
    return tables;
}

enum Kind { kSaysNotThere, kSaysDone, kSaysUnknown, kSaysAlreadyThere, kSaysStateNow };

// What the order detail says of a read again that shows the order in a state without the cancel
// button: this, then the state as the read names it.
constexpr const char* kStateNowPrefix = "订单当前状态：";

std::string readAgainAlertKey(const ui::test::AlertInfo& alert) {
    return alert.title + "\n" + alert.message;
}

std::string guestIdText(const nlohmann::json& id) {
    if (id.is_string())
        return id.get<std::string>();
    if (id.is_number_integer())
        return std::to_string(id.get<long long>());
    return {};
}

const nlohmann::json* guestsArray(const nlohmann::json& reply) {
    if (!reply.is_object() || !reply.contains("result") || !reply["result"].is_array())
        return nullptr;
    return &reply["result"];
}

bool scriptedOrRewrittenRead(const booking::LoggedRequest& request) {
    return std::any_of(request.scriptMarks.begin(), request.scriptMarks.end(), [](const std::string& mark) {
        return mark == "scripted reply" || mark.rfind("rewritten", 0) == 0;
    });
}

std::string inBrackets(const char* text) {
    return std::string("「") + text + "」";
}

// Whether the screen may have read again after its change met `fate`: an answer that told neither
// (the app cannot tell a change the service never took from one whose answer was lost), or a refusal
// whose row reads again. A yes, and a refusal whose row stays, tell their own texts.
bool readsAgainAfter(const ChangeOutcomeTable& table, OutcomeInvariant::Fate fate) {
    switch (fate) {
    case OutcomeInvariant::Fate::kUntold:
    case OutcomeInvariant::Fate::kNotTaken:
        return true;
    case OutcomeInvariant::Fate::kSaidNo:
        return table.refused.then == OutcomeStep::kReadsAgain;
    case OutcomeInvariant::Fate::kSaidYes:
        break;
    }
    return false;
}

} // namespace

namespace {

// Whether a guest entry names an id the check can read as text or a whole number.
bool namesItsId(const nlohmann::json& entry) {
    return entry.contains("id") && !guestIdText(entry["id"]).empty();
}

// A list with a guest that names no id the check can read: the app leaves such a guest out, so the
// read is not whole, whatever else its entries hold (the rows check leaves it unjudged).
bool listsAGuestWithoutAnId(const booking::LoggedRequest& read) {
    const nlohmann::json reply = nlohmann::json::parse(read.replyBody, nullptr, false);
    const nlohmann::json* result = guestsArray(reply);
    return result && std::any_of(result->begin(), result->end(), [](const nlohmann::json& entry) {
               return entry.is_object() && !namesItsId(entry);
           });
}

} // namespace

bool ReadAgainInvariant::readWhole(const booking::LoggedRequest& read) {
    std::vector<ListStateInvariant::GuestRow> rows;
    if (ListStateInvariant::guestsOf(read, &rows) != ListStateInvariant::Read::kTaken)
        return false;
    const nlohmann::json reply = nlohmann::json::parse(read.replyBody, nullptr, false);
    const nlohmann::json* result = guestsArray(reply);
    if (!result)
        return false;
    return std::all_of(result->begin(), result->end(),
                       [](const nlohmann::json& entry) { return entry.is_object() && namesItsId(entry); });
}

bool ReadAgainInvariant::sentOverARewrittenListWithoutIt(const std::vector<booking::LoggedRequest>& reads,
                                                         const booking::LoggedRequest& change) {
    if (std::none_of(guestTables().begin(), guestTables().end(),
                     [&change](const ChangeOutcomeTable* table) { return change.path == table->path; }))
        return false;
    const booking::LoggedRequest* before = nullptr;
    for (const booking::LoggedRequest& each : reads)
        if (each.sequence < change.sequence && each.param("userid") == change.param("userid"))
            before = &each;
    return before && scriptedOrRewrittenRead(*before) && listShows(change, *before) == Shows::kNoChange;
}

ReadAgainInvariant::Shows ReadAgainInvariant::guestsReadShows(const booking::LoggedRequest& change,
                                                              const booking::LoggedRequest& read) {
    if (scriptedOrRewrittenRead(read))
        return Shows::kNotJudged;
    return listShows(change, read);
}

// What a guests read shows of a change, its reply read as it left the stand-in.
ReadAgainInvariant::Shows ReadAgainInvariant::listShows(const booking::LoggedRequest& change,
                                                        const booking::LoggedRequest& read) {
    std::vector<ListStateInvariant::GuestRow> rows;
    const ListStateInvariant::Read taken = ListStateInvariant::guestsOf(read, &rows);
    if (taken == ListStateInvariant::Read::kUnknown)
        return read.status == 200 && listsAGuestWithoutAnId(read) ? Shows::kNotWhole : Shows::kNotJudged;
    if (taken == ListStateInvariant::Read::kNone || read.status != 200)
        return Shows::kFailed;
    if (!readWhole(read))
        return Shows::kNotWhole;
    const nlohmann::json reply = nlohmann::json::parse(read.replyBody, nullptr, false);
    const nlohmann::json& result = *guestsArray(reply);
    const auto text = [](const nlohmann::json& entry, const char* key) {
        return entry.contains(key) && entry[key].is_string() ? entry[key].get<std::string>() : std::string();
    };
    // A guest as the change would leave it: the name sent and, when it sent one, the mobile.
    const auto holds = [&](const nlohmann::json& entry, const char* nameKey) {
        return text(entry, "name") == change.param(nameKey) &&
               (!change.has("mobile") || text(entry, "phone") == change.param("mobile"));
    };
    if (change.path == CustomerViewController::kAddOutcomes.path) {
        const bool found = std::any_of(result.begin(), result.end(),
                                       [&](const nlohmann::json& entry) { return holds(entry, "name"); });
        return found ? Shows::kChange : Shows::kNoChange;
    }
    const std::string gid = change.param("gid");
    const auto listed = std::find_if(result.begin(), result.end(), [&gid](const nlohmann::json& entry) {
        return guestIdText(entry["id"]) == gid;
    });
    if (change.path == CustomerViewController::kDeleteOutcomes.path)
        return listed == result.end() ? Shows::kChange : Shows::kNoChange;
    return listed != result.end() && holds(*listed, "newname") ? Shows::kChange : Shows::kNoChange;
}

ReadAgainInvariant::Shows ReadAgainInvariant::orderReadShows(const booking::LoggedRequest& cancel,
                                                             const booking::LoggedRequest& read,
                                                             std::string* state) {
    if (scriptedOrRewrittenRead(read))
        return Shows::kNotJudged;
    const std::optional<long long> isok = OutcomeInvariant::isokOf(read.replyBody);
    const nlohmann::json reply = nlohmann::json::parse(read.replyBody, nullptr, false);
    if (read.status != 200 || !isok || *isok != 1 || !reply.is_object() || !reply.contains("result") ||
        !reply["result"].is_object())
        return Shows::kFailed;
    const nlohmann::json& record = reply["result"];
    const std::optional<long long> status =
        record.contains("status") ? OutcomeInvariant::wholeNumberOf(record["status"]) : std::nullopt;
    if (!record.contains("orderid") || guestIdText(record["orderid"]) != cancel.param("orderid") || !status)
        return Shows::kNotWhole;
    const bool cancellable = std::find(std::begin(kStillCancellable), std::end(kStillCancellable), *status) !=
                             std::end(kStillCancellable);
    if (state)
        *state = record.contains("orderstatus") && record["orderstatus"].is_string()
                     ? record["orderstatus"].get<std::string>()
                     : std::string();
    return cancellable ? Shows::kNoChange : Shows::kChange;
}

std::optional<std::string> ReadAgainInvariant::judgeCancelText(const std::string& told, int kind) {
    const ChangeOutcomeTable& table = OrderDetailsViewController::kCancelOutcomes;
    const std::vector<booking::LoggedRequest> cancels = m_requests(table.path);
    if (cancels.empty())
        return std::nullopt;
    const booking::LoggedRequest& cancel = cancels.back();
    if (!readsAgainAfter(table, OutcomeInvariant::fateOf(cancel, false)))
        return std::nullopt;
    const std::vector<booking::LoggedRequest> reads = m_requests(WirePaths::kOrderRead);
    const booking::LoggedRequest* read = nullptr;
    for (const booking::LoggedRequest& each : reads)
        if (each.sequence > cancel.sequence && each.param("orderid") == cancel.param("orderid"))
            read = &each;
    const std::string after = told + " after " + table.path + " request " + std::to_string(cancel.sequence);
    if (!read)
        return kind == kSaysUnknown ? std::nullopt
                                    : std::optional(after + ", with no read of the order after it");
    if (changeFate::stillPending(*read))
        return std::nullopt;
    std::string state;
    const Shows shows = orderReadShows(cancel, *read, &state);
    if (shows == Shows::kNotJudged)
        return std::nullopt;
    const std::string readWords =
        "the read again (request " + std::to_string(read->sequence) + ") " +
        (shows == Shows::kChange ? "shows the order in a state no longer cancellable, " +
                                       (state.empty() ? std::string("unnamed") : inBrackets(state.c_str()))
         : shows == Shows::kNoChange ? "shows the order in a state still cancellable"
         : shows == Shows::kNotWhole ? "names no whole state of this order"
                                     : "failed");
    if (kind == kSaysNotThere && shows != Shows::kNoChange)
        return after + ": " + readWords + ", and only a read that lacks the cancel may say it was not made";
    // No state number names a cancelled order: a read again says the state it shows, never that the
    // cancel went through.
    if (kind == kSaysDone)
        return after + ": " + readWords + ", and a read again says the state it shows, not that it was done";
    if (kind == kSaysStateNow && (shows != Shows::kChange || state.empty() ||
                                  told != inBrackets((std::string(kStateNowPrefix) + state).c_str())))
        return after + ": " + readWords +
               ", and only a read naming a state without the cancel says that state";
    if (kind == kSaysUnknown && shows == Shows::kChange && !state.empty())
        return after + ": " + readWords + ", and the unknown text is for a read that names no state it shows";
    return std::nullopt;
}

void ReadAgainInvariant::beforeStep(const std::string& line) {
    m_alertsBefore.clear();
    for (const ui::test::AlertInfo& alert : kit::alerts())
        m_alertsBefore.push_back(readAgainAlertKey(alert));
    m_screenBefore = kit::visibleScreen();
    m_lineBefore = line;
}

std::string ReadAgainInvariant::changeOf(const booking::LoggedRequest& request) {
    if (request.path == CustomerViewController::kAddOutcomes.path)
        return request.param("name");
    if (request.path == CustomerViewController::kModifyOutcomes.path ||
        request.path == CustomerViewController::kDeleteOutcomes.path)
        return request.param("gid");
    return {};
}

std::optional<std::string> ReadAgainInvariant::judgeText(const ChangeOutcomeTable& table,
                                                         const std::string& told, int kind) {
    const std::vector<booking::LoggedRequest> changes = m_requests(table.path);
    if (changes.empty())
        return std::nullopt;
    const booking::LoggedRequest& change = changes.back();
    if (!readsAgainAfter(table, OutcomeInvariant::fateOf(change, false)))
        return std::nullopt;
    const std::vector<booking::LoggedRequest> reads = m_requests(WirePaths::kGuestsRead);
    const booking::LoggedRequest* read = nullptr;
    const booking::LoggedRequest* before = nullptr;
    for (const booking::LoggedRequest& each : reads) {
        if (each.param("userid") != change.param("userid"))
            continue;
        if (each.sequence > change.sequence)
            read = &each;
        else
            before = &each;
    }
    const std::string after = told + " after " + table.path + " request " + std::to_string(change.sequence);
    if (!read) {
        // No read after the change: a text that says what a read found has nothing to stand on (the
        // unknown text may come without one: the read not sent).
        if (kind == kSaysUnknown)
            return std::nullopt;
        return after + ", with no read of the guests after it";
    }
    if (changeFate::stillPending(*read))
        return std::nullopt;
    const Shows shows = guestsReadShows(change, *read);
    if (shows == Shows::kNotJudged)
        return std::nullopt;
    const std::string readWords = "the read again (request " + std::to_string(read->sequence) + ") " +
                                  (shows == Shows::kChange     ? "shows the change"
                                   : shows == Shows::kNoChange ? "lacks the change"
                                   : shows == Shows::kNotWhole ? "lists a guest without an id"
                                                               : "failed");
    switch (kind) {
    case kSaysNotThere:
        if (shows != Shows::kNoChange)
            return after + ": " + readWords + ", and only a read that lacks it may say it is not there";
        break;
    case kSaysDone:
        if (shows != Shows::kChange)
            return after + ": " + readWords + ", and only a read that shows it may say it was done";
        if (!before || !readWhole(*before))
            return after + ": " + readWords + ", but the list it was sent over was not read whole (" +
                   (before ? "request " + std::to_string(before->sequence)
                           : std::string("no read before it")) +
                   "): the guest found may be one an earlier press made";
        break;
    case kSaysAlreadyThere:
        if (shows != Shows::kChange)
            return after + ": " + readWords + ", and only a read that shows it may say it is there already";
        break;
    case kSaysUnknown:
        if (shows == Shows::kChange || shows == Shows::kNoChange)
            return after + ": " + readWords +
                   " whole, and the unknown text is for a read that failed or was not whole";
        break;
    }
    return std::nullopt;
}

std::optional<std::string> ReadAgainInvariant::afterStep() {
    if (!m_requests)
        return std::nullopt;
    const std::shared_ptr<ui::ViewController> shown = kit::visibleScreen();
    // A screen asking first sends its change again only from its again-button.
    std::erase_if(m_asking, [](const Asking& asking) { return asking.screen.expired(); });
    // Its again-button pressed (its question may be up over another screen, a message's): the change
    // may go out, in this step or, still on its way, a later one.
    for (Asking& asking : m_asking)
        if (m_lineBefore == std::string("press \"") + asking.table->againButton + "\"")
            asking.answered = true;
    if (const std::shared_ptr<ui::ViewController> before = m_screenBefore.lock()) {
        for (auto it = m_asking.begin(); it != m_asking.end();) {
            if (it->screen.lock() != before) {
                ++it;
                continue;
            }
            // Only the same change asks first (an add of the same name, a change of the same guest).
            const std::vector<booking::LoggedRequest> sent = m_requests(it->table->path);
            const bool again =
                !sent.empty() && sent.back().sequence > it->sequence && changeOf(sent.back()) == it->change;
            if (!again) {
                ++it;
                continue;
            }
            if (!it->answered)
                return std::string("request ") + std::to_string(sent.back().sequence) + " of " +
                       it->table->path + " went out with `" + m_lineBefore +
                       "` after the screen said its change may have been made (" +
                       inBrackets(it->table->unknown.text) + "): it is sent again only from " +
                       inBrackets(it->table->againButton) + ", after " + inBrackets(it->table->askAgain);
            it = m_asking.erase(it);
        }
    }
    for (const ui::test::AlertInfo& alert : kit::alerts()) {
        const std::string key = readAgainAlertKey(alert);
        if (std::find(m_alertsBefore.begin(), m_alertsBefore.end(), key) != m_alertsBefore.end())
            continue;
        const auto says = [&alert](const char* text) {
            return text && (alert.message == text || alert.title == text);
        };
        const std::string told = "「" + (alert.message.empty() ? alert.title : alert.message) + "」";
        // (Tables that share a text, the user centre's add and change, are told apart by the call sent
        // last.)
        const ChangeOutcomeTable* teller = nullptr;
        int toldKind = -1;
        std::size_t newest = 0;
        for (const ChangeOutcomeTable* table : guestTables()) {
            if (table->unknown.then != OutcomeStep::kReadsAgain)
                continue;
            const int kind = says(table->notThere)       ? kSaysNotThere
                             : says(table->alreadyThere) ? kSaysAlreadyThere
                             : says(table->done.text)    ? kSaysDone
                             : says(table->unknown.text) ? kSaysUnknown
                                                         : -1;
            if (kind < 0)
                continue;
            const std::vector<booking::LoggedRequest> sent = m_requests(table->path);
            const std::size_t last = sent.empty() ? 0 : sent.back().sequence;
            if (!teller || last > newest) {
                teller = table;
                toldKind = kind;
                newest = last;
            }
        }
        if (teller)
            if (std::optional<std::string> broken = judgeText(*teller, told, toldKind))
                return broken;
        {
            const ChangeOutcomeTable& cancel = OrderDetailsViewController::kCancelOutcomes;
            const int kind = says(cancel.notThere)                          ? kSaysNotThere
                             : says(cancel.done.text)                       ? kSaysDone
                             : says(cancel.unknown.text)                    ? kSaysUnknown
                             : alert.message.rfind(kStateNowPrefix, 0) == 0 ? kSaysStateNow
                                                                            : -1;
            if (kind >= 0)
                if (std::optional<std::string> broken = judgeCancelText(told, kind))
                    return broken;
        }
        for (const ChangeOutcomeTable* table : askingTables()) {
            if (!table->askAgain || !table->againButton)
                continue;
            // The screen that told it (under its alert) asks before its next send; a text that the
            // change is there or not there ends the question.
            // Each change (a guest's, an add's name) keeps its question until a read settles it,
            // whatever goes out for the others.
            const std::vector<booking::LoggedRequest> sent = m_requests(table->path);
            const std::string change = sent.empty() ? std::string() : changeOf(sent.back());
            const auto same = [&](const Asking& asking) {
                return asking.screen.lock() == shown && asking.table == table && asking.change == change;
            };
            if (says(table->unknown.text) && shown) {
                std::erase_if(m_asking, same);
                m_asking.push_back({shown, table, sent.empty() ? 0 : sent.back().sequence, change});
            } else if (says(table->notThere) || says(table->alreadyThere) || says(table->done.text)) {
                std::erase_if(m_asking, same);
            }
        }
    }
    return std::nullopt;
}

} // namespace lirvo::explorer
