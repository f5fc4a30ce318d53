#pragma once

#include "connect/HRAPIRequest.h"
#include "connect/KiteHosts.h"

namespace lirvo {

// The microblog requests: cgis under "/t" on the open-API host over HTTPS.
// The family's root: no path or method of its own.
class RoBin_baseRequest : public HRAPIRequest {
public:
    RoBin_baseRequest()
        : RoBin_baseRequest(requestClass()) {}

    static const HRAPIRequestClass& requestClass() {
        static const HRAPIRequestClass& registered =
            HRAPIRequestClass::registerBuiltIn("RoBin_baseRequest", HRAPIRequestClass::kRootClassName, {},
                                               [] { return KiteHosts::openAPIHost() + "/t"; });
        return registered;
    }

protected:
    explicit RoBin_baseRequest(const HRAPIRequestClass& requestClass)
        : HRAPIRequest(requestClass) {}
};

} // namespace lirvo
