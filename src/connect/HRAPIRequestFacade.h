#pragma once

#include <string>

namespace lirvo {

// The facade hook of the cgi request objects: what HeronOAuth, which sends a
// request (sendAPIRequest:callback:) and keeps its call under a request key,
// offers the request back. HeronOAuth implements it; tests use a double.
class HRAPIRequestFacade {
public:
    virtual ~HRAPIRequestFacade() = default;

    // Stops the call kept under `requestKey` (it loses its target and
    // delegate) and forgets it. Main thread.
    virtual void cancelWithRequestKey(const std::string& requestKey) = 0;
};

} // namespace lirvo
