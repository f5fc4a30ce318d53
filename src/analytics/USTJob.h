#pragma once

#include "core/Value.h"

#include <optional>
#include <string>

namespace lirvo {

class UsageStatsInternal;

// The records of one upload and the header they travel with. Not locked of
// its own: its owner (`UsageStatsInternal`) reaches it under its lock.
class USTJob final {
public:
    core::Value launches{core::Value::array()};
    core::Value terminates{core::Value::array()};
    core::Value events{core::Value::array()};
    core::Value ekv{core::Value::array()};
    core::Value errors{core::Value::array()};
    core::Value header{core::Value::dictionary()};
    UsageStatsInternal* mobInternal{nullptr}; // the owner; not owned

    // {"body": the non-empty lists} and, when asked, "header".
    core::Value toDictionary(bool withHeader) const;
    // Keeps the header and gives the JSON text of the whole job.
    std::optional<std::string> toJsonWithHeader(const core::Value& header);
    bool hasTask() const;
    void clear();

    // The body of the given lists: only the non-empty ones, in the wire's order.
    static core::Value body(const core::Value& launches, const core::Value& terminates,
                            const core::Value& events, const core::Value& ekv, const core::Value& errors);
};

} // namespace lirvo
