#pragma once

#include "core/Exception.h"

namespace core {

// "NSMallocException": Memory for a structure could not be had (or the structure would outgrow its size
// table).
class MallocException final : public Exception {
public:
    static constexpr const char* kName = "NSMallocException";
    explicit MallocException(const std::string& reason)
        : Exception(kName, reason) {}
};

} // namespace core
