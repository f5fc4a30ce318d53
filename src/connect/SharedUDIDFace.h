#pragma once

#include "connect/SharedUDIDScheme.h"
#include "core/Error.h"

#include <string>

namespace lirvo {

// One face of the shared device identifier: class operations over a scheme of
// the face's own, so each face keeps its own copy of the identifier once
// worked out. A face is `class X final : public SharedUDIDFace<X> {}`. Any
// thread may call.
template <class Face> class SharedUDIDFace {
public:
    SharedUDIDFace() = delete;

    static std::string value() { return scheme().valueWithError(nullptr); }
    static std::string valueWithError(core::Error* error) { return scheme().valueWithError(error); }
    static void setOptOut(bool optOut) { scheme().setOptOut(optOut); }
    // The process ends: the held identifier is forgotten.
    static void resetForTesting() { scheme().forget(); }

private:
    static SharedUDIDScheme& scheme() {
        static SharedUDIDScheme* s = new SharedUDIDScheme; // never destroyed: callers may outlive statics
        return *s;
    }
};

} // namespace lirvo
