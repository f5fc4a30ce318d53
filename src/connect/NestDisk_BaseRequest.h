#pragma once

#include "connect/HRAPIRequest.h"
#include "connect/KiteHosts.h"

namespace lirvo {

// The cloud-storage requests: cgis under "/nestdisk" on the graph-API host over HTTPS.
// The family's root: no path or method of its own.
class NestDisk_BaseRequest : public HRAPIRequest {
public:
    NestDisk_BaseRequest()
        : NestDisk_BaseRequest(requestClass()) {}

    static const HRAPIRequestClass& requestClass() {
        static const HRAPIRequestClass& registered =
            HRAPIRequestClass::registerBuiltIn("NestDisk_BaseRequest", HRAPIRequestClass::kRootClassName, {},
                                               [] { return KiteHosts::graphHost() + "/nestdisk"; });
        return registered;
    }

protected:
    explicit NestDisk_BaseRequest(const HRAPIRequestClass& requestClass)
        : HRAPIRequest(requestClass) {}
};

} // namespace lirvo
