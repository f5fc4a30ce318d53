#pragma once

#include "core/Error.h"
#include "core/Value.h"

#include <functional>
#include <optional>
#include <string>

namespace lirvo {

class HTTPRequest;

// How a call that changes something on the service ended, as the screen that
// waits on it hears it: one of four outcomes, decided here, in one place, for
// every such call (the services' and the stay photo's upload alike).
//
// - done: a reply that reads as a JSON object whose "isok" is 1 and that
//   names what the call needs (a booking's order number).
// - refused: a reply that reads as a JSON object whose "isok" is another
//   number (0 the service's no; a 5xx answer counts only with "isok" 0).
// - not sent: the request never went out whole (a refused connection, a TLS
//   failure, a connect time-out, a reset while sending, a cancel before it
//   went out): the service cannot have acted on it, and the user may send it
//   again.
// - unknown: everything else once it went out whole: no reply, a reset, a
//   reply cut off, a reply that is no JSON object or names no "isok", a 5xx
//   without a readable "isok" 0, a yes that names nothing the call needs, a
//   cancel after it went out. The service may have acted: the screen says so
//   and never sends it again unasked.
struct ChangeOutcome {
    enum class Kind { kDone, kRefused, kNotSent, kUnknown };

    Kind kind{Kind::kUnknown};
    // The call state of the service that made the call (0 for a call of no service).
    int call{0};
    // The reply's "msg" for done and refused, as the reply says it; empty when
    // it says nothing (no "msg", or only blanks).
    std::string message;
    // The service has already told the user (its refusal alert, or its alert
    // for a connection that failed or timed out before the request was sent):
    // the screen adds no text of its own.
    bool messageShown{false};
    // The reply object for done and refused; null otherwise.
    core::Value reply;

    bool done() const { return kind == Kind::kDone; }
    bool refused() const { return kind == Kind::kRefused; }
    bool notSent() const { return kind == Kind::kNotSent; }
    bool unknown() const { return kind == Kind::kUnknown; }

    // The reply's "isok" as the outcome was decided by (a change's reading,
    // ReplyFacts::isokForChanges); none unless done or refused.
    std::optional<long long> isok() const;

    // "done", "refused", "not sent", "unknown".
    static const char* word(Kind kind);

    // ---- the decision ----
    // What a call needs its yes to name; true for a call that needs nothing.
    using NamesWhatTheCallNeeds = std::function<bool(const core::Value& reply)>;
    // A reply of `status` whose body read as `text` (none: no body, or one
    // that is no text). Its "isok" is read by a change's rule
    // (ReplyFacts::isokForChanges).
    static ChangeOutcome ofReply(int status, const std::optional<std::string>& text,
                                 const NamesWhatTheCallNeeds& needs = {});
    // The same for the reply `request` finished with.
    static ChangeOutcome ofAnsweredRequest(const HTTPRequest& request,
                                           const NamesWhatTheCallNeeds& needs = {});
    // A request that failed: not sent when the service cannot have had it,
    // else unknown, by what its error tells of its delivery (read here, in the
    // service layer, and nowhere above it).
    static ChangeOutcome ofFailedRequest(const HTTPRequest& request);
    // A request the user stopped (the loading overlay's drag): unknown once
    // it had gone out, else not sent.
    static ChangeOutcome ofCancel(bool wentOut);
};

} // namespace lirvo
