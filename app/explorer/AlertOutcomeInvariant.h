#pragma once

#include "booking/LoggedRequest.h"
#include "explorer/ToldRequests.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ui::test {
struct AlertInfo;
}

namespace lirvo {
struct ChangeOutcomeTable;
}

namespace lirvo::explorer {

// An alert a screen shows of a change it sent, in its table's words, must be what the service did:
// done needs an answer of that call that left as a yes (or one that told neither, where the state
// read again shows the change); failed (refused or not sent) needs a change the service did not
// make. Only an alert that came up in the step is read.
class AlertOutcomeInvariant final {
public:
    using Requests = ToldRequests::Requests;
    void setRequests(Requests requests) { m_requests = std::move(requests); }

    // The calls whose outcome a screen tells in an alert of its own words. (The stay photo tells
    // its outcome per tile, the booking on its result screen.)
    static std::span<const ChangeOutcomeTable* const> tables();
    // An alert by its title and message, and the alerts on show so.
    static std::string alertKey(const ui::test::AlertInfo& alert);
    static std::vector<std::string> alertKeys();

    // Before a step: the alerts on show (by `alertKey`; only one new after the step is read).
    void beforeStep(const std::vector<std::string>& alertsBefore) { m_alertsBefore = alertsBefore; }
    // After a step: why a new alert tells of a change what the service did not do, if so.
    std::optional<std::string> afterStep();

private:
    // Whether the guests read after a delete whose answer told neither shows the guest gone: a list
    // whose every guest carries an id, none of them the id it sent.
    bool guestsReadShowsIt(const booking::LoggedRequest& change) const;

    Requests m_requests;
    ToldRequests m_told;
    std::vector<std::string> m_alertsBefore;
};

} // namespace lirvo::explorer
