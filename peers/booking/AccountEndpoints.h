#pragma once

#include "booking/Endpoint.h"

namespace booking {

// The member's account: login, registration, password reset, frequent guests,
// frequent hotels, orders and their cancellation, stays open for photos.
class AccountEndpoints final {
public:
    static void addTo(EndpointTable& table);
    static constexpr std::size_t kMaxGuests = 20;
    static constexpr std::size_t kMinPasswordLength = 6;
    static constexpr std::size_t kMaxPasswordLength = 20;
};

} // namespace booking
