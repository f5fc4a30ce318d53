#pragma once

#include "booking/Catalog.h"
#include "booking/Endpoint.h"
#include "booking/PictureMaker.h"

#include <memory>
#include <vector>

namespace booking {

// The image host's pictures and the service's plain web pages.
class MediaEndpoints final {
public:
    // `pictures` is shared with the table's handlers and lives as long as they do.
    static void addTo(EndpointTable& table, std::shared_ptr<PictureMaker> pictures);
    static constexpr int kDefaultPictureWidth = 160;
    static constexpr const char* kPicturePath = "/interface/hotelpic.php";

    // The pictures the addresses in `value` (at any depth) name, each once, in
    // the order they first appear: what the service can have made before a
    // client asks (the home's banner, the recommended apps' icons).
    static std::vector<PictureMaker::Wanted> picturesNamedIn(const Json& value);
};

} // namespace booking
