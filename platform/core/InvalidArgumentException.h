#pragma once

#include "core/Exception.h"

namespace core {

// "NSInvalidArgumentException": An argument is not acceptable (nil, out of the allowed values).
class InvalidArgumentException final : public Exception {
public:
    static constexpr const char* kName = "NSInvalidArgumentException";
    explicit InvalidArgumentException(const std::string& reason)
        : Exception(kName, reason) {}
};

} // namespace core
