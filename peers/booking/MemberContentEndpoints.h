#pragma once

#include "booking/Endpoint.h"

namespace booking {

// What members write about their stays: comments and stay photos.
class MemberContentEndpoints final {
public:
    static void addTo(EndpointTable& table);
    static constexpr std::size_t kMaxPictureBytes = 4 * 1024 * 1024;
};

} // namespace booking
