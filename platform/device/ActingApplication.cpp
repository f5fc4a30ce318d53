/*
 * Keeps for each thread the bundle identifier that the innermost live scope set, with the client's
 * own as the fallback, so scopes must end on the thread that made them, in reverse order.
 */
#include "device/ActingApplication.h"

#include "core/Bundle.h"

#include <optional>

namespace device {

namespace {

// The application acting on this thread when a scope set one.
thread_local std::optional<std::string> tActing;

} // namespace

std::string ActingApplication::bundleIdentifier() {
    if (tActing)
        return *tActing;
    return clientBundleIdentifier();
}

std::string ActingApplication::clientBundleIdentifier() {
    return core::Bundle::identifier();
}

ActingApplication::Scope::Scope(std::string bundleIdentifier) {
    if (tActing) {
        m_previous = *tActing;
        m_hadPrevious = true;
    }
    tActing = std::move(bundleIdentifier);
}

ActingApplication::Scope::~Scope() {
    // The outermost scope clears the value, so later reads follow the bundle again.
    if (m_hadPrevious)
        tActing = m_previous;
    else
        tActing.reset();
}

} // namespace device
