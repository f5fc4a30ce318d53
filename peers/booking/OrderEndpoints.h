#pragma once

#include "booking/Endpoint.h"

namespace booking {

// Booking a room (with or without a card guarantee), saved cards and wallet passes.
class OrderEndpoints final {
public:
    static void addTo(EndpointTable& table);
    static constexpr int kMaxRoomsPerBooking = 6;
};

} // namespace booking
