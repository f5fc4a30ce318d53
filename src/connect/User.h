#pragma once

#include <cstdint>
#include <string>

namespace lirvo {

// The analytics engine's user record: one row of the store's user table,
// keyed by the device identifier. `userType` carries 2 once the user came
// back on a later day or with another application version.
class User final {
public:
    std::string uid;
    std::int32_t userType{0};
    std::string appVer;
    std::uint32_t tagTime{0}; // seconds since 1970
};

} // namespace lirvo
