#pragma once

#include "core/Url.h"

namespace lirvo {

class HTTPRequest;

// A delegate that wants to confirm redirects. When the delegate (or the
// request's queue object) is one of these, a redirect response stops the
// request until someone calls HTTPRequest::redirectToURL.
class HTTPRequestRedirectDelegate {
public:
    virtual ~HTTPRequestRedirectDelegate() = default;

    virtual void requestWillRedirectToURL(HTTPRequest& request, const core::Url& url) = 0;
    // Whether this object confirms redirects now. A go-between (a request
    // queue) confirms only while someone it reports to will continue the
    // redirect; otherwise the request follows it at once.
    virtual bool wantsToConfirmRedirects() const { return true; }
};

} // namespace lirvo
