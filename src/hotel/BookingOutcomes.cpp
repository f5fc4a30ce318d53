/*
 * Picks the fixed wording for a member, or joins two text halves around the booking hotline's
 * number for a user who is signed out.
 */
#include "hotel/BookingOutcomes.h"

#include "service/Constants.h"

namespace lirvo {

std::string BookingOutcomes::unknownMessage(bool signedIn) {
    if (signedIn)
        return kTable.unknown.text;
    return kSignedOutUnknownStart + Constants::bookingHotline() + kSignedOutUnknownEnd;
}

std::string BookingOutcomes::leaveMessage(bool signedIn) {
    if (signedIn)
        return kLeaveMessage;
    return kSignedOutLeaveStart + Constants::bookingHotline() + kSignedOutLeaveEnd;
}

} // namespace lirvo
