#pragma once

#include <stdexcept>

namespace lirvo {

// Raised by NetworkQueue::addOperation for an operation that is not an
// HTTPRequest: a caller error, as the queue reports on requests only.
class AttemptToAddInvalidRequest final : public std::logic_error {
public:
    static constexpr const char* kName = "AttemptToAddInvalidRequest";
    static constexpr const char* kReason =
        "Attempted to add an object that was not an HTTPRequest to an NetworkQueue";

    AttemptToAddInvalidRequest()
        : std::logic_error(kReason) {}
    const char* name() const { return kName; }
    const char* reason() const { return what(); }
};

} // namespace lirvo
