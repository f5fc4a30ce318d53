/*
 * Forwards each call to one scheme object, created on first use and kept for the life of the
 * process, so reading the identifier, opting out and resetting all act on the same object.
 */
#include "analytics/UsageStatsSharedUDID.h"

#include "connect/SharedUDIDScheme.h"

namespace lirvo {

namespace {

SharedUDIDScheme& scheme() {
    static SharedUDIDScheme* s = new SharedUDIDScheme; // never destroyed: callers may outlive statics
    return *s;
}

} // namespace

std::string UsageStatsSharedUDID::value() {
    return scheme().valueWithError(nullptr);
}

std::string UsageStatsSharedUDID::valueWithError(core::Error* error) {
    return scheme().valueWithError(error);
}

void UsageStatsSharedUDID::setOptOut(bool optOut) {
    scheme().setOptOut(optOut);
}

void UsageStatsSharedUDID::resetForTesting() {
    scheme().forget();
}

} // namespace lirvo
