/*
 * Registers this cgi under the family's root with one parameter, the record's key, and serves as
 * the base of the requests that need nothing more than that key.
 */
#pragma once

#include "connect/NestDisk_BaseRequest.h"

namespace lirvo {

// Whether the cloud record under "key" exists.
class NestDisk_check_record_GET : public NestDisk_BaseRequest {
public:
    NestDisk_check_record_GET()
        : NestDisk_check_record_GET(requestClass()) {}

    static const HRAPIRequestClass& requestClass() {
        static const HRAPIRequestClass& registered = HRAPIRequestClass::registerBuiltIn(
            "NestDisk_check_record_GET", NestDisk_BaseRequest::requestClass().name(), {"param_key"});
        return registered;
    }

    LIRVO_HR_PARAM_PROPERTY(key)

protected:
    // A derived request hands its own class through here, so it isn't built as this one.
    explicit NestDisk_check_record_GET(const HRAPIRequestClass& requestClass)
        : NestDisk_BaseRequest(requestClass) {}
};

} // namespace lirvo
