#pragma once

namespace location {

// What the user (or a restriction of the phone) allows the application.
enum class AuthorizationStatus {
    NotDetermined = 0, // never asked
    Restricted = 1,    // the phone's restrictions forbid it; the user cannot change that
    Denied = 2,        // the user said no, or turned location off for the application
    Authorized = 3,
};

} // namespace location
