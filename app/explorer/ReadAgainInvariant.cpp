#include "explorer/ReadAgainInvariant.h"

#include "explorer/ChangeFate.h"
#include "explorer/ListStateInvariant.h"
#include "explorer/OutcomeInvariant.h"
#include "explorer/WirePaths.h"
#include "hotel/OrderDetailsViewController.h"
#include "launcher/KitDriver.h"
#include "review/MyCommentFormViewController.h"
#include "shell/ChangeOutcomeTable.h"
#include "user/AddPeopleViewController.h"
#include "user/ChoosePassViewController.h"
#include "user/CustomerViewController.h"
#include "user/FeedBackViewController.h"
#include "user/ModifPeopleViewController.h"
#include "user/MyChangZhuPeopleViewController.h"
#include "user/RegisterViewController.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace lirvo::explorer {

namespace kit = launcher::kit;

namespace {

// The states an order may still be cancelled in (its detail shows the cancel button).
constexpr long long kStillCancellable[] = {1, 2, 3, 5, 9, 10};

// The guests' changes whose answer told neither reads the guests again, and what the screen then says.
const ChangeOutcomeTable* const kGuestTables[] = {
    &AddPeopleViewController::kOutcomes,
    &ModifPeopleViewController::kOutcomes,
    &MyChangZhuPeopleViewController::kDeleteOutcomes,
    &CustomerViewController::kAddOutcomes,
    &CustomerViewController::kModifyOutcomes,
    &CustomerViewController::kDeleteOutcomes,
};
// Every screen's table that may ask before sending again.
const ChangeOutcomeTable* const kAskingTables[] = {
    &AddPeopleViewController::kOutcomes,      &ModifPeopleViewController::kOutcomes,
    &RegisterViewController::kOutcomes,       &ChoosePassViewController::kResetOutcomes,
    &CustomerViewController::kAddOutcomes,    &CustomerViewController::kModifyOutcomes,
    &CustomerViewController::kDeleteOutcomes, &MyChangZhuPeopleViewController::kDeleteOutcomes,
    &FeedBackViewController::kOutcomes,       &MyCommentFormViewController::kOutcomes,
};

enum Kind { kSaysNotThere, kSaysDone, kSaysUnknown, kSaysAlreadyThere };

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
    if (std::none_of(std::begin(kGuestTables), std::end(kGuestTables),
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
                                                             const booking::LoggedRequest& read) {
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
    const Shows shows = orderReadShows(cancel, *read);
    if (shows == Shows::kNotJudged)
        return std::nullopt;
    const std::string readWords =
        "the read again (request " + std::to_string(read->sequence) + ") " +
        (shows == Shows::kChange     ? "shows the order in a state no longer cancellable"
         : shows == Shows::kNoChange ? "shows the order in a state still cancellable"
         : shows == Shows::kNotWhole ? "names no whole state of this order"
                                     : "failed");
    if (kind == kSaysNotThere && shows != Shows::kNoChange)
        return after + ": " + readWords + ", and only a read that lacks the cancel may say it was not made";
    if (kind == kSaysDone && shows != Shows::kChange)
        return after + ": " + readWords + ", and only a read that shows it may say it was done";
    if (kind == kSaysUnknown && shows == Shows::kChange)
        return after + ": " + readWords + ", and the unknown text is for a read that settles nothing";
    return std::nullopt;
}

void ReadAgainInvariant::beforeStep(const std::string& line) {
    m_alertsBefore.clear();
    for (const ui::test::AlertInfo& alert : kit::alerts())
        m_alertsBefore.push_back(readAgainAlertKey(alert));
    m_screenBefore = kit::visibleScreen();
    m_lineBefore = line;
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
            const std::vector<booking::LoggedRequest> sent = m_requests(it->table->path);
            const bool again = !sent.empty() && sent.back().sequence > it->sequence;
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
        for (const ChangeOutcomeTable* table : kGuestTables) {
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
            const int kind = says(cancel.notThere)       ? kSaysNotThere
                             : says(cancel.done.text)    ? kSaysDone
                             : says(cancel.unknown.text) ? kSaysUnknown
                                                         : -1;
            if (kind >= 0)
                if (std::optional<std::string> broken = judgeCancelText(told, kind))
                    return broken;
        }
        for (const ChangeOutcomeTable* table : kAskingTables) {
            if (!table->askAgain || !table->againButton)
                continue;
            // The screen that told it (under its alert) asks before its next send; a text that the
            // change is there or not there ends the question.
            if (says(table->unknown.text) && shown) {
                const std::vector<booking::LoggedRequest> sent = m_requests(table->path);
                std::erase_if(m_asking, [&](const Asking& asking) {
                    return asking.screen.lock() == shown && asking.table == table;
                });
                m_asking.push_back({shown, table, sent.empty() ? 0 : sent.back().sequence});
            } else if (says(table->notThere) || says(table->alreadyThere) || says(table->done.text)) {
                std::erase_if(m_asking, [&](const Asking& asking) {
                    return asking.screen.lock() == shown && asking.table == table;
                });
            }
        }
    }
    return std::nullopt;
}

} // namespace lirvo::explorer
