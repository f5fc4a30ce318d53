#pragma once

#include <string>

namespace net {

// Names under the top-level domains kept for documentation and testing
// ("example", "invalid", "test") are never real hosts. The resolver answers
// them at once, without asking a name server: a machine whose name server is
// slow or unreachable would otherwise wait out its time-outs for an answer
// that can only be "no such host".
class ReservedHostNames final {
public:
    // True for "name.example", "a.b.invalid.", "TEST" and the like.
    static bool neverResolves(const std::string& host);
};

} // namespace net
