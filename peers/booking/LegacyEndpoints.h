#pragma once

#include "booking/Endpoint.h"

namespace booking {

// The older interface ("/utf-8/", "/wireless/v1.0/", the open gateway and the
// union host): replies of the "retHeader" and "data" shapes that no current
// screen asks for, answered from the same data and state.
class LegacyEndpoints final {
public:
    static void addTo(EndpointTable& table);
};

} // namespace booking
