#pragma once

#include "booking/Endpoint.h"
#include "booking/ServiceState.h"

namespace booking {

// What members write about their stays: comments and stay photos.
class MemberContentEndpoints final {
public:
    static void addTo(EndpointTable& table);
    static constexpr std::size_t kMaxPictureBytes = 4 * 1024 * 1024;
    // A stay takes at most this many photos.
    static constexpr std::size_t kMaxStayPhotos = 9;
    static constexpr const char* kStayFullMessage = "该订单最多上传9张照片";
    // How many more photos the stay may take (never below 0).
    static std::size_t photosStillAllowed(const Order& order);
};

} // namespace booking
