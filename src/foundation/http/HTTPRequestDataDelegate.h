#pragma once

#include "core/Bytes.h"

namespace lirvo {

class HTTPRequest;

// A delegate that takes the response body itself, chunk by chunk as it
// arrives (inflated when the response is gzip-encoded). The request then
// keeps none of the body.
class HTTPRequestDataDelegate {
public:
    virtual ~HTTPRequestDataDelegate() = default;

    virtual void requestDidReceiveData(HTTPRequest& request, const core::Bytes& data) = 0;
};

} // namespace lirvo
