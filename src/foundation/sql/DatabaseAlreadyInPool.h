#pragma once

#include <stdexcept>

namespace lirvo {

// Raised by SqlDatabasePool when a database is checked in while it is already
// idle in the pool: a caller error, as the database would be handed out twice.
class DatabaseAlreadyInPool final : public std::logic_error {
public:
    static constexpr const char* kName = "Database already in pool";
    static constexpr const char* kReason =
        "The SqlDatabase being put back into the pool is already present in the pool";

    DatabaseAlreadyInPool()
        : std::logic_error(kReason) {}
    const char* name() const { return kName; }
    const char* reason() const { return what(); }
};

} // namespace lirvo
