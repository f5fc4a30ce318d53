/*
 * Registers a cgi without parameters of its own, directly under the family's root, so a caller has
 * no key or range to set before sending it.
 */
#pragma once

#include "connect/NestDisk_BaseRequest.h"

namespace lirvo {

// The keys of all the user's cloud records.
class NestDisk_query_all_record_GET : public NestDisk_BaseRequest {
public:
    NestDisk_query_all_record_GET()
        : NestDisk_query_all_record_GET(requestClass()) {}

    static const HRAPIRequestClass& requestClass() {
        // The parent's requestClass() runs first, so the root is registered before this class.
        static const HRAPIRequestClass& registered = HRAPIRequestClass::registerBuiltIn(
            "NestDisk_query_all_record_GET", NestDisk_BaseRequest::requestClass().name(), {});
        return registered;
    }

protected:
    explicit NestDisk_query_all_record_GET(const HRAPIRequestClass& requestClass)
        : NestDisk_BaseRequest(requestClass) {}
};

} // namespace lirvo
