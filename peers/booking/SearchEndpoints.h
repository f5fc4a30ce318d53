#pragma once

#include "booking/Endpoint.h"

namespace booking {

// Hotel search and the recommended hotels of a city.
class SearchEndpoints final {
public:
    static void addTo(EndpointTable& table);
    static constexpr int kDefaultPageSize = 10;
    static constexpr double kDefaultRadiusMetres = 5000;
};

} // namespace booking
