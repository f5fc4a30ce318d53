/*
 * Stores the facts as an immutable note on the error and finds them by the note's dynamic type, so
 * a different kind of note reads as null.
 */
#include "foundation/deliveryrecord/DeliveryRecord.h"

#include <memory>

namespace lirvo {

core::Error DeliveryRecord::recordedOn(core::Error error, bool requestSentWhole, bool replyStarted) {
    error.note = std::make_shared<const DeliveryRecord>(requestSentWhole, replyStarted);
    return error;
}

const DeliveryRecord* DeliveryRecord::of(const core::Error& error) {
    return dynamic_cast<const DeliveryRecord*>(error.note.get());
}

} // namespace lirvo
