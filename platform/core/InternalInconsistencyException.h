#pragma once

#include "core/Exception.h"

namespace core {

// "NSInternalInconsistencyException": An object is used in a state that does not allow it (a mutating method
// sent to an immutable collection).
class InternalInconsistencyException final : public Exception {
public:
    static constexpr const char* kName = "NSInternalInconsistencyException";
    explicit InternalInconsistencyException(const std::string& reason)
        : Exception(kName, reason) {}
};

} // namespace core
