#pragma once

#include "connect/HRAPIRequest.h"

#include <memory>

namespace lirvo {

// The parameters of HeronOAuth's photo/list_photo, GET: the photos of an album.
// Used only as a dictionary: it has no path or method of its own.
class HRListPhotoDic final : public HRAPIRequest {
public:
    static std::shared_ptr<HRListPhotoDic> dictionary() { return std::make_shared<HRListPhotoDic>(); }

    LIRVO_HR_RECORD_PROPERTY(Albumid, "albumid")
};

} // namespace lirvo
