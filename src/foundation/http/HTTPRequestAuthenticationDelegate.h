#pragma once

namespace lirvo {

class HTTPRequest;

// A delegate that answers when a server (401) or a proxy (407) asks a
// request for credentials. Being one changes what the request does: it waits
// for the answer instead of failing, so a request asks answersAuthentication
// or answersProxyAuthentication before it hands a question over. Messages
// arrive on the main thread.
class HTTPRequestAuthenticationDelegate {
public:
    virtual ~HTTPRequestAuthenticationDelegate() = default;

    virtual void authenticationNeededForRequest(HTTPRequest& request) = 0;
    virtual void proxyAuthenticationNeededForRequest(HTTPRequest& request) = 0;
    // Whether questions are answered here now. A go-between (a request queue)
    // answers only while the object it passes them to does.
    virtual bool answersAuthentication() const { return true; }
    virtual bool answersProxyAuthentication() const { return true; }
};

} // namespace lirvo
