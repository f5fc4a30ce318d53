#include "foundation/delivery/RequestDelivery.h"

#include "foundation/deliveryrecord/DeliveryRecord.h"
#include "foundation/http/HTTPRequestError.h"

namespace lirvo::RequestDelivery {

bool requestSentWhole(const core::Error& error) {
    const DeliveryRecord* record = DeliveryRecord::of(error);
    return record && record->requestSentWhole();
}

bool replyStarted(const core::Error& error) {
    const DeliveryRecord* record = DeliveryRecord::of(error);
    return record && record->replyStarted();
}

core::Error answered(core::Error error) {
    return DeliveryRecord::recordedOn(std::move(error), true, true);
}

bool outcomeUnknown(const core::Error& error) {
    return requestSentWhole(error) || replyStarted(error);
}

bool failedBeforeSending(const std::optional<core::Error>& error) {
    return error && HTTPRequestError::isConnectionFailureOrTimeOut(*error) && !outcomeUnknown(*error);
}

Fate ofFailure(const std::optional<core::Error>& error, bool wentOut, bool replyCame) {
    // A reply that began, or a status read, means the service had the whole request.
    if (replyCame || (error && outcomeUnknown(*error)))
        return Fate::kMayHaveArrived;
    // A connection failure or a time-out carries the facts: not sent whole. A failure that
    // carries none, of a request that had gone out, may hide a request the service had.
    if (failedBeforeSending(error) || !wentOut)
        return Fate::kNotSent;
    return Fate::kMayHaveArrived;
}

} // namespace lirvo::RequestDelivery
