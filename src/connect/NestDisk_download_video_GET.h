#pragma once

#include "connect/NestDisk_download_photo_GET.h"

namespace lirvo {

// Asks for a download ticket for a video, then fetches it as a photo download does.
class NestDisk_download_video_GET : public NestDisk_download_photo_GET {
public:
    NestDisk_download_video_GET()
        : NestDisk_download_video_GET(requestClass()) {}

    static const HRAPIRequestClass& requestClass() {
        static const HRAPIRequestClass& registered = HRAPIRequestClass::registerBuiltIn(
            "NestDisk_download_video_GET", NestDisk_download_photo_GET::requestClass().name(), {});
        return registered;
    }

protected:
    explicit NestDisk_download_video_GET(const HRAPIRequestClass& requestClass)
        : NestDisk_download_photo_GET(requestClass) {}
};

} // namespace lirvo
