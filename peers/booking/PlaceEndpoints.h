#pragma once

#include "booking/Endpoint.h"

namespace booking {

// Cities, a city's keyword categories, position to city, type-ahead suggestions,
// and the filter lists (brands, chains, districts and landmarks).
class PlaceEndpoints final {
public:
    static void addTo(EndpointTable& table);
    static constexpr double kServiceRangeMetres = 80000;
    static constexpr int kDefaultSuggestions = 20;
    static constexpr std::size_t kPopularHotels = 8;
};

} // namespace booking
