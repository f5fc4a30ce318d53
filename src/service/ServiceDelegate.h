#pragma once

#include "core/Error.h"
#include "service/ChangeOutcome.h"

#include <optional>

namespace lirvo {

// What a web service tells the screen that made a call, each time with the
// service's handle number. Calls arrive on the main thread.
//
// Started and finished only inform, so they default to doing nothing. Which
// failure callback a service uses (and for one service whether it shows an
// alert) depends on which of them the screen answers, so each failure form is
// its own small interface, asked with dynamic_cast.
class ServiceDelegate {
public:
    virtual ~ServiceDelegate() = default;

    // The request has started on the network.
    virtual void serviceStarted(int /*handle*/) {}
    // A reply arrived and the service has parsed it into its result properties.
    virtual void serviceFinished(int /*handle*/) {}
};

// The call failed or was cancelled.
class ServiceFailedDelegate : public virtual ServiceDelegate {
public:
    virtual void serviceFailed(int handle) = 0;
};

// The call failed or was cancelled, with the request's error: the HTTP
// engine's domain and codes (1 connection failure, 2 time-out, 4 cancelled,
// ...), the service layer's own domain for a reply that had no text, or none
// for a call cancelled before it failed.
class ServiceFailedWithErrorDelegate : public virtual ServiceDelegate {
public:
    virtual void serviceFailed(int handle, const std::optional<core::Error>& error) = 0;
};

// The end of a call that changes something on the service (a booking, a
// cancel, a guest or account change, a message sent), told as its one
// outcome: done, refused, not sent or unknown (ChangeOutcome). Every operation
// that makes such a call takes its caller as this interface, so a caller that
// could not hear the outcome does not compile; the caller hears the call's end
// here, once, in place of serviceFinished and the failure forms (the reply has
// been parsed, and the service's own alerts shown, before it is told); its
// other calls end as before.
class ChangeOutcomeDelegate : public virtual ServiceDelegate {
public:
    virtual void serviceChangeEnded(int handle, const ChangeOutcome& outcome) = 0;
};

} // namespace lirvo
