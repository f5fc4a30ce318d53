#pragma once

#include "connect/NestDisk_upload_photo_GET.h"

namespace lirvo {

// Asks for an upload ticket for a video, then sends the file as a photo upload does.
class NestDisk_upload_video_GET : public NestDisk_upload_photo_GET {
public:
    NestDisk_upload_video_GET()
        : NestDisk_upload_video_GET(requestClass()) {}

    static const HRAPIRequestClass& requestClass() {
        static const HRAPIRequestClass& registered = HRAPIRequestClass::registerBuiltIn(
            "NestDisk_upload_video_GET", NestDisk_upload_photo_GET::requestClass().name(), {});
        return registered;
    }

protected:
    explicit NestDisk_upload_video_GET(const HRAPIRequestClass& requestClass)
        : NestDisk_upload_photo_GET(requestClass) {}
};

} // namespace lirvo
