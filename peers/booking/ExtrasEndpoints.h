#pragma once

#include "booking/Endpoint.h"

namespace booking {

// Promotions, app lists, feedback, crash records, device statistics, the
// version check and the push-notification registration.
class ExtrasEndpoints final {
public:
    static void addTo(EndpointTable& table);
};

} // namespace booking
