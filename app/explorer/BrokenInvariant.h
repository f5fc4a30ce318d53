#pragma once

#include <string>

namespace lirvo::explorer {

// An invariant a step of a walk broke: the check's name and what it saw.
struct BrokenInvariant {
    std::string invariant; // "spinner", "leave", "alert", "tab-bar", "rows", "text", "secret", "session",
                           // "sent-once", "booking", "outcome", "price", "detail", "state"
    std::string detail;
};

} // namespace lirvo::explorer
