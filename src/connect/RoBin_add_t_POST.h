/*
 * Describes a request by a registered list of parameter names and matching accessors.
 */
#pragma once

#include "connect/RoBin_baseRequest.h"

namespace lirvo {

// Posts a microblog message.
class RoBin_add_t_POST : public RoBin_baseRequest {
public:
    RoBin_add_t_POST()
        : RoBin_add_t_POST(requestClass()) {}

    // The static local registers once, on first use, after the base class it names.
    static const HRAPIRequestClass& requestClass() {
        static const HRAPIRequestClass& registered = HRAPIRequestClass::registerBuiltIn(
            "RoBin_add_t_POST", RoBin_baseRequest::requestClass().name(),
            {"param_content", "param_clientip", "param_longitude", "param_latitude", "param_compatibleflag"});
        return registered;
    }

    // Each name needs its "param_" entry in the list above.
    LIRVO_HR_PARAM_PROPERTY(content)
    LIRVO_HR_PARAM_PROPERTY(clientip)
    LIRVO_HR_PARAM_PROPERTY(longitude)
    LIRVO_HR_PARAM_PROPERTY(latitude)
    LIRVO_HR_PARAM_PROPERTY(compatibleflag)

protected:
    // Lets a subclass pass its own class.
    explicit RoBin_add_t_POST(const HRAPIRequestClass& requestClass)
        : RoBin_baseRequest(requestClass) {}
};

} // namespace lirvo
