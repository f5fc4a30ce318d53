/*
 * Registers a cgi that takes a key and a value, directly under the family's root; the request that
 * modifies a record derives from it to reuse both parameters.
 */
#pragma once

#include "connect/NestDisk_BaseRequest.h"

namespace lirvo {

// Creates a cloud record: "key" and its "value" (bytes).
class NestDisk_create_record_POST : public NestDisk_BaseRequest {
public:
    NestDisk_create_record_POST()
        : NestDisk_create_record_POST(requestClass()) {}

    static const HRAPIRequestClass& requestClass() {
        // The static is set on the first call, and naming the parent calls its requestClass()
        // first.
        static const HRAPIRequestClass& registered = HRAPIRequestClass::registerBuiltIn(
            "NestDisk_create_record_POST", NestDisk_BaseRequest::requestClass().name(),
            {"param_key", "param_value"});
        return registered;
    }

    LIRVO_HR_PARAM_PROPERTY(key)
    LIRVO_HR_PARAM_PROPERTY(value)

protected:
    explicit NestDisk_create_record_POST(const HRAPIRequestClass& requestClass)
        : NestDisk_BaseRequest(requestClass) {}
};

} // namespace lirvo
