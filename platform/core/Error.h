#pragma once

#include "core/Value.h"

#include <cstdint>
#include <memory>
#include <string>

namespace core {

// What one part of the program records on an error for another part alone to read: a type of
// its own, derived from this one and defined in a folder only the two link. Everyone else sees an
// opaque pointer, and nothing of it in userInfo.
class ErrorNote {
public:
    virtual ~ErrorNote() = default;
};

// A reported failure: domain, numeric code, human-readable message and extra
// information (for example the underlying error under "NSUnderlyingError").
struct Error {
    std::string domain;
    std::int64_t code{0};
    std::string message;
    Value userInfo;
    // The one note recorded on it (ErrorNote); null when none is.
    std::shared_ptr<const ErrorNote> note{};

    std::string description() const;
};

} // namespace core
