#pragma once

#include "core/Exception.h"

namespace core {

// "NSRangeException": An index or range lies outside a collection.
class RangeException final : public Exception {
public:
    static constexpr const char* kName = "NSRangeException";
    explicit RangeException(const std::string& reason)
        : Exception(kName, reason) {}
};

} // namespace core
