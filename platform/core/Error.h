#pragma once

#include "core/Value.h"

#include <cstdint>
#include <string>

namespace core {

// A reported failure: domain, numeric code, human-readable message and extra
// information (for example the underlying error under "NSUnderlyingError").
struct Error {
    std::string domain;
    std::int64_t code{0};
    std::string message;
    Value userInfo;

    std::string description() const;
};

} // namespace core
