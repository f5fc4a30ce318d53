#pragma once

#include "booking/Endpoint.h"
#include "booking/PictureMaker.h"

#include <memory>

namespace booking {

// The image host's pictures and the service's plain web pages.
class MediaEndpoints final {
public:
    // `pictures` is shared with the table's handlers and lives as long as they do.
    static void addTo(EndpointTable& table, std::shared_ptr<PictureMaker> pictures);
    static constexpr int kDefaultPictureWidth = 160;
};

} // namespace booking
