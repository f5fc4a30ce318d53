/*
 * Registers a list cgi with two paging parameters, directly under the family's root; the music
 * list derives from it and so takes the same pair.
 */
#pragma once

#include "connect/NestDisk_BaseRequest.h"

namespace lirvo {

// The user's cloud photos, "number" of them from "offset".
class NestDisk_get_photo_list_GET : public NestDisk_BaseRequest {
public:
    NestDisk_get_photo_list_GET()
        : NestDisk_get_photo_list_GET(requestClass()) {}

    static const HRAPIRequestClass& requestClass() {
        static const HRAPIRequestClass& registered = HRAPIRequestClass::registerBuiltIn(
            "NestDisk_get_photo_list_GET", NestDisk_BaseRequest::requestClass().name(),
            {"param_offset", "param_number"});
        return registered;
    }

    LIRVO_HR_PARAM_PROPERTY(offset)
    LIRVO_HR_PARAM_PROPERTY(number)

protected:
    // Takes the class from the caller, so that a derived list is built with its own registration
    // instead of this one.
    explicit NestDisk_get_photo_list_GET(const HRAPIRequestClass& requestClass)
        : NestDisk_BaseRequest(requestClass) {}
};

} // namespace lirvo
