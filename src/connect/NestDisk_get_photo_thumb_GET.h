#pragma once

#include "connect/NestDisk_download_photo_GET.h"

namespace lirvo {

// Asks for a download ticket for a photo's thumbnail ("thumb" names its size), then fetches it as a photo
// download does.
class NestDisk_get_photo_thumb_GET : public NestDisk_download_photo_GET {
public:
    NestDisk_get_photo_thumb_GET()
        : NestDisk_get_photo_thumb_GET(requestClass()) {}

    static const HRAPIRequestClass& requestClass() {
        static const HRAPIRequestClass& registered = HRAPIRequestClass::registerBuiltIn(
            "NestDisk_get_photo_thumb_GET", NestDisk_download_photo_GET::requestClass().name(),
            {"param_thumb"});
        return registered;
    }

    LIRVO_HR_PARAM_PROPERTY(thumb)

protected:
    explicit NestDisk_get_photo_thumb_GET(const HRAPIRequestClass& requestClass)
        : NestDisk_download_photo_GET(requestClass) {}
};

} // namespace lirvo
