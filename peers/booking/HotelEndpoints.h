#pragma once

#include "booking/Endpoint.h"

namespace booking {

// One hotel's rooms and prices, comments, photos, introduction and surroundings.
class HotelEndpoints final {
public:
    static void addTo(EndpointTable& table);
    static constexpr int kCommentPageSize = 10;
    static constexpr double kAroundRadiusMetres = 3000;
    static constexpr std::size_t kAroundMaxPlaces = 10;
};

} // namespace booking
