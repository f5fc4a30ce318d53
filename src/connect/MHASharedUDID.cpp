/*
 * Forwards each call to one SharedUDIDScheme made on first use, so all callers work on the same
 * state.
 */
#include "connect/MHASharedUDID.h"

#include "connect/SharedUDIDScheme.h"

namespace lirvo {

namespace {

SharedUDIDScheme& scheme() {
    static SharedUDIDScheme* s = new SharedUDIDScheme; // never destroyed: callers may outlive statics
    return *s;
}

} // namespace

std::string MHASharedUDID::value() {
    // Passing null drops the failure reason; valueWithError is the form that hands it out.
    return scheme().valueWithError(nullptr);
}

std::string MHASharedUDID::valueWithError(core::Error* error) {
    return scheme().valueWithError(error);
}

void MHASharedUDID::setOptOut(bool optOut) {
    scheme().setOptOut(optOut);
}

void MHASharedUDID::resetForTesting() {
    scheme().forget();
}

} // namespace lirvo
