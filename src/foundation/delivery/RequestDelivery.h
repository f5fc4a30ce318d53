#pragma once

#include "core/Error.h"

#include <optional>

namespace lirvo {

// What a failed request tells of its delivery, read from its error (the HTTP engine records it
// there on its connection failures and time-outs, foundation/deliveryrecord; the service layer on
// a reply it cannot read, `answered`): whether the whole request went out, whether a reply began,
// and so whether the service may have acted on it.
//
// Only the service layer decides on these: it links this target PRIVATE, so the screens, which
// hear the outcome it decided (ChangeOutcome), cannot include it.
namespace RequestDelivery {

// The whole request (head and body) was taken by the connection.
bool requestSentWhole(const core::Error& error);
// A byte of a reply came back.
bool replyStarted(const core::Error& error);
// A failure after which the service may have acted on the request: sent whole, or answered in part.
bool outcomeUnknown(const core::Error& error);
// `error` of a request that was answered (a reply the layer above cannot read): sent whole, and a
// reply began.
core::Error answered(core::Error error);

// A connection failure or a time-out of the engine's own before the request went out whole: the
// service cannot have had it. The one place this is decided, for a change's outcome and for the
// service's alert on it alike.
bool failedBeforeSending(const std::optional<core::Error>& error);

// Where a request that failed stands, given its error (none: stopped without one), whether it had
// gone out (its head handed to the connection) and whether any reply came back (a status was read).
enum class Fate {
    kNotSent,        // the service cannot have acted on it
    kMayHaveArrived, // it may have: what it did is unknown
};
Fate ofFailure(const std::optional<core::Error>& error, bool wentOut, bool replyCame);

} // namespace RequestDelivery

} // namespace lirvo
