#include "explorer/AlertOutcomeInvariant.h"

#include "explorer/ChangeFate.h"
#include "explorer/ChangeTables.h"
#include "explorer/ListStateInvariant.h"
#include "explorer/ReadAgainInvariant.h"
#include "explorer/WirePaths.h"
#include "hotel/OrderDetailsViewController.h"
#include "launcher/KitDriver.h"
#include "shell/ChangeOutcomeTable.h"
#include "uitest/ViewTree.h"
#include "user/CustomerViewController.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace lirvo::explorer {

namespace kit = launcher::kit;

using changeFate::bodyOf;
using changeFate::described;
using changeFate::Fate;
using changeFate::fateOf;
using changeFate::fateWord;

namespace {

// The calls whose outcome a screen tells in an alert of its own words, drawn from the list of changes.
std::vector<const ChangeOutcomeTable*> alertTables() {
    std::vector<const ChangeOutcomeTable*> tables;
    for (const ChangeTable& change : ChangeTables::all())
        if (change.toldInAlert)
            tables.push_back(change.table);
    return tables;
}

// The order number the order detail on show (under any alert) shows; empty off such a detail.
std::string orderOnShow() {
    for (ui::ViewController* screen : kit::visibleChain())
        if (auto* detail = dynamic_cast<OrderDetailsViewController*>(screen);
            detail && detail->isViewLoaded()) {
            const std::string caption = "订单ID：";
            for (const std::string& text : ui::test::visibleTexts(*detail->view()))
                if (text.rfind(caption, 0) == 0)
                    return text.substr(caption.size());
        }
    return {};
}

} // namespace

std::span<const ChangeOutcomeTable* const> AlertOutcomeInvariant::tables() {
    static const std::vector<const ChangeOutcomeTable*> tables = alertTables();
    return tables;
}

std::string AlertOutcomeInvariant::alertKey(const ui::test::AlertInfo& alert) {
    return alert.title + "\n" + alert.message;
}

std::vector<std::string> AlertOutcomeInvariant::alertKeys() {
    std::vector<std::string> keys;
    for (const ui::test::AlertInfo& alert : kit::alerts())
        keys.push_back(alertKey(alert));
    return keys;
}

bool AlertOutcomeInvariant::guestsReadShowsIt(const booking::LoggedRequest& change) const {
    if (change.path != CustomerViewController::kDeleteOutcomes.path)
        return false;
    // The guests read after it, as the screen read them again.
    const std::vector<booking::LoggedRequest> reads = m_requests(WirePaths::kGuestsRead);
    const booking::LoggedRequest* read = nullptr;
    for (const booking::LoggedRequest& each : reads)
        if (each.sequence > change.sequence && each.param("userid") == change.param("userid"))
            read = &each;
    if (!read || read->status != 200)
        return false;
    std::vector<ListStateInvariant::GuestRow> rows;
    if (ListStateInvariant::guestsOf(*read, &rows) == ListStateInvariant::Read::kNone)
        return false;
    // The guest the app held, by the id it sent, no longer listed: only a list whose every guest
    // carries an id shows that, since an entry without one may be that very guest.
    const nlohmann::json reply = bodyOf(read->replyBody);
    if (!reply.is_object() || !reply.contains("result") || !reply["result"].is_array())
        return false;
    const std::string gid = change.param("gid");
    for (const nlohmann::json& entry : reply["result"]) {
        if (!entry.is_object() || !entry.contains("id"))
            return false;
        const nlohmann::json& id = entry["id"];
        std::string text;
        if (id.is_string())
            text = id.get<std::string>();
        else if (id.is_number_integer())
            text = std::to_string(id.get<long long>());
        if (text.empty() || text == gid)
            return false;
    }
    return true;
}

std::optional<std::string> AlertOutcomeInvariant::afterStep() {
    const std::vector<ui::test::AlertInfo> alerts = kit::alerts();
    for (const ui::test::AlertInfo& alert : alerts) {
        if (std::find(m_alertsBefore.begin(), m_alertsBefore.end(), alertKey(alert)) != m_alertsBefore.end())
            continue;
        for (const ChangeOutcomeTable* table : tables()) {
            const auto says = [&](const char* text) {
                return text && (alert.message == text || alert.title == text);
            };
            const bool done = says(table->done.text);
            const bool failed = says(table->refused.text) || says(table->notSent.text);
            if (!done && !failed)
                continue;
            const std::vector<booking::LoggedRequest> requests = m_told.untold(m_requests, table->path);
            const std::string told = "「" + (alert.message.empty() ? alert.title : alert.message) + "」";
            // A cancel is told over the detail of the order it names.
            if (table == &OrderDetailsViewController::kCancelOutcomes && !requests.empty())
                if (const std::string shown = orderOnShow();
                    !shown.empty() && requests.back().param("orderid") != shown)
                    return told + " over the detail of order " + shown + ", and the cancel it tells of (" +
                           described(requests.back()) + ") named order " + requests.back().param("orderid");
            if (done) {
                if (requests.empty())
                    return told + " says " + table->path + " was done and none of it reached the service";
                // A change the service took whose answer told neither is said done once the state
                // read again shows it: the last request's, or an earlier one's (an add whose answer
                // was cut after the service acted, found by the read after a later one that failed).
                const std::vector<booking::LoggedRequest> all = m_requests(table->path);
                const bool readAgain =
                    table->unknown.then == OutcomeStep::kReadsAgain &&
                    std::any_of(all.begin(), all.end(), [](const booking::LoggedRequest& request) {
                        return request.served && fateOf(request, false) == Fate::kUntold;
                    });
                const bool readShowsIt =
                    table->unknown.then == OutcomeStep::kReadsAgain && guestsReadShowsIt(requests.back());
                // A guest's change sent over a list the app took whole and without it from a reply
                // the stand-in scripted or rewrote: the app rightly takes the change its read again
                // finds as its own (the read-again check judges that read).
                const bool overARewrittenList = table->unknown.then == OutcomeStep::kReadsAgain &&
                                                ReadAgainInvariant::sentOverARewrittenListWithoutIt(
                                                    m_requests(WirePaths::kGuestsRead), requests.back());
                if (const Fate fate = fateOf(requests.back(), false);
                    fate != Fate::kSaidYes && !((fate == Fate::kUntold || fate == Fate::kNotTaken) &&
                                                (readAgain || readShowsIt || overARewrittenList)))
                    return told + " says " + table->path + " was done and " +
                           fateWord(requests.back(), fate) + " (" + described(requests.back()) + ")";
            } else if (!requests.empty()) {
                if (const Fate fate = fateOf(requests.back(), false);
                    fate == Fate::kSaidYes || fate == Fate::kUntold)
                    return told + " says " + table->path + " failed and " + fateWord(requests.back(), fate) +
                           " (" + described(requests.back()) + ")";
            }
            break;
        }
    }
    m_alertsBefore = alertKeys();
    return std::nullopt;
}

} // namespace lirvo::explorer
