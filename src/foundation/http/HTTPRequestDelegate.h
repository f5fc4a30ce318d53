#pragma once

#include "core/Value.h"

namespace lirvo {

class HTTPRequest;

// What a request tells the object that asked for it. Every message arrives
// on the main thread and does nothing unless overridden.
//
// Two further messages change what the request does merely by being there,
// so each is an interface of its own: HTTPRequestRedirectDelegate (the
// delegate confirms each redirect) and HTTPRequestDataDelegate (the delegate
// takes the body in chunks and the request keeps none of it).
class HTTPRequestDelegate {
public:
    virtual ~HTTPRequestDelegate() = default;

    virtual void requestStarted(HTTPRequest& /*request*/) {}
    virtual void requestDidReceiveResponseHeaders(HTTPRequest& /*request*/, const core::Value& /*headers*/) {}
    virtual void requestFinished(HTTPRequest& /*request*/) {}
    virtual void requestFailed(HTTPRequest& /*request*/) {}
    // A redirect response was recognised; sent before its headers message.
    virtual void requestRedirected(HTTPRequest& /*request*/) {}
};

} // namespace lirvo
