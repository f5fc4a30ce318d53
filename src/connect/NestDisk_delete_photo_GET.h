/*
 * Registers a cgi that takes one file id, directly under the family's root; the music deletion
 * derives from it and reuses that property.
 */
#pragma once

#include "connect/NestDisk_BaseRequest.h"

namespace lirvo {

// Deletes a cloud photo.
class NestDisk_delete_photo_GET : public NestDisk_BaseRequest {
public:
    // Delegates to the protected constructor, the same one a derived request calls with its own
    // class.
    NestDisk_delete_photo_GET()
        : NestDisk_delete_photo_GET(requestClass()) {}

    static const HRAPIRequestClass& requestClass() {
        static const HRAPIRequestClass& registered = HRAPIRequestClass::registerBuiltIn(
            "NestDisk_delete_photo_GET", NestDisk_BaseRequest::requestClass().name(), {"param_file_id"});
        return registered;
    }

    LIRVO_HR_PARAM_PROPERTY(file_id)

protected:
    explicit NestDisk_delete_photo_GET(const HRAPIRequestClass& requestClass)
        : NestDisk_BaseRequest(requestClass) {}
};

} // namespace lirvo
