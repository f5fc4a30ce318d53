/*
 * Ties each alert on show to the calls whose tables word it and to the last request logged for
 * that call when the alert was first seen, then looks for a done text beside a different verdict
 * on the same call and request. Those ties are kept in `m_alertRequests` from one step to the
 * next, so the check has to run after each step, with `setRequests` called beforehand.
 */
#include "explorer/AlertsTogetherInvariant.h"

#include "explorer/AlertOutcomeInvariant.h"
#include "explorer/ChangeFate.h"
#include "launcher/KitDriver.h"
#include "shell/ChangeOutcomeTable.h"
#include "uitest/ViewTree.h"

#include <algorithm>

namespace lirvo::explorer {

namespace kit = launcher::kit;

using changeFate::described;
using changeFate::Fate;
using changeFate::fateOf;
using changeFate::fateWord;

std::optional<std::string> AlertsTogetherInvariant::afterStep() {
    const std::vector<ui::test::AlertInfo> alerts = kit::alerts();
    // Alerts gone from the screen are forgotten first: the same words coming up again later must
    // be tied to the newest request then, not to the one their earlier showing told of.
    std::erase_if(m_alertRequests, [&alerts](const auto& entry) {
        return std::none_of(alerts.begin(), alerts.end(), [&entry](const ui::test::AlertInfo& alert) {
            return AlertOutcomeInvariant::alertKey(alert) == entry.first;
        });
    });
    enum class Says { kDone, kOther, kUnknown };
    struct Told {
        std::string text;
        std::string path;
        std::size_t request;
        Says says;
        const ChangeOutcomeTable* table;
    };
    std::vector<Told> told;
    for (const ui::test::AlertInfo& alert : alerts) {
        const std::string key = AlertOutcomeInvariant::alertKey(alert);
        // A row may carry no text, and a null matches no alert.
        const auto says = [&alert](const char* text) {
            return text && (alert.message == text || alert.title == text);
        };
        // The loop does not stop at the first match, so an alert whose words several tables share
        // gets an entry for each; the comparison of paths below keeps the calls apart.
        for (const ChangeOutcomeTable* table : AlertOutcomeInvariant::tables()) {
            const bool done = says(table->done.text);
            const bool unknown = says(table->unknown.text);
            const bool other =
                says(table->refused.text) || says(table->notSent.text) || says(table->notThere);
            if (!done && !unknown && !other)
                continue;
            const std::string path = table->path;
            auto& requests = m_alertRequests[key];
            // Noted once per alert and call, and not moved while the alert stays up. An alert that
            // came up at request 7 keeps 7 when request 9 goes out, and a second alert coming up
            // then gets 9, so the two are not held against each other. With nothing logged yet the
            // request is 0.
            if (!requests.contains(path)) {
                const std::vector<booking::LoggedRequest> logged = m_requests(path);
                requests[path] = logged.empty() ? 0 : logged.back().sequence;
            }
            const std::string text = "「" + (alert.message.empty() ? alert.title : alert.message) + "」";
            // (A text two rows share is read as the one that conflicts with done least.)
            told.push_back({text, path, requests[path],
                            done && !unknown && !other ? Says::kDone
                            : unknown                  ? Says::kUnknown
                                                       : Says::kOther,
                            table});
        }
    }
    for (const Told& done : told) {
        if (done.says != Says::kDone)
            continue;
        for (const Told& other : told) {
            if (other.says == Says::kDone || other.path != done.path || other.request != done.request)
                continue;
            // The log is read afresh, since the answer may have come in after the alert was first
            // seen. Where the noted request is not found, the iterator stays at the end and must
            // not be dereferenced, which both uses below test for first.
            const std::vector<booking::LoggedRequest> logged = m_requests(done.path);
            const auto request =
                std::find_if(logged.begin(), logged.end(), [&done](const booking::LoggedRequest& each) {
                    return each.sequence == done.request;
                });
            // A read again that failed after a done the service said yes to: the change stands, the list
            // is what could not be read.
            if (other.says == Says::kUnknown && other.table->unknown.then == OutcomeStep::kReadsAgain &&
                request != logged.end() && fateOf(*request, false) == Fate::kSaidYes)
                continue;
            return done.text + " says " + done.path + " was done and " + other.text +
                   " says otherwise, on show together for the same request (" +
                   (request == logged.end()
                        ? std::string("none reached the service")
                        : described(*request) + ": " + fateWord(*request, fateOf(*request, false))) +
                   ")";
        }
    }
    return std::nullopt;
}

} // namespace lirvo::explorer
