#pragma once

#include "explorer/BrokenInvariant.h"
#include "explorer/ScreenBefore.h"
#include "explorer/StepFacts.h"

#include "booking/LoggedRequest.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lirvo::explorer {

// Signed in means signed in as someone (a login reply named the member), and a signed-in member
// stays signed in until they log out or a login fails: a session dropped otherwise (after a failed
// member call, say) sends the user to the login screen at the next member's page, their booking's
// guarantee or their orders, for no reason they can see. After a relaunch the start-up login of a
// kept member decides, once its outcome is known. Whether a login failed is read from the booking
// stand-in's log, as its reply left.
class SessionInvariant final {
public:
    using Requests = std::function<std::vector<booking::LoggedRequest>(const std::string& path)>;
    void setRequests(Requests requests) { m_requests = std::move(requests); }

    // Before a step: whether its touch lands on the logout item, however the step names it.
    void beforeStep(const ScreenBefore& before);
    // After a step: why the session on show is not the one the logins and logouts left, if so.
    std::optional<BrokenInvariant> afterStep(const StepFacts& facts);

private:
    // Whether the last login the service was asked for failed (refused, a fault, no answer).
    bool lastLoginFailed() const;

    Requests m_requests;
    // The member signed in after the last step checked; the step touches the logout item; after a
    // relaunch, the session's fate waits for the start-up login's outcome (a login tried meanwhile).
    bool m_signedIn{false};
    bool m_logsOut{false};
    bool m_sessionPending{false};
    bool m_loginTried{false};
};

} // namespace lirvo::explorer
