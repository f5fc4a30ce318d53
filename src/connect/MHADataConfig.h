#pragma once

#include "connect/HXJCValue.h"
#include "core/Value.h"

#include <cstdint>
#include <string>

namespace lirvo {

// One piece of the engine's online configuration: type 1 the engine's own,
// type 2 the application's properties; the content is the configuration
// dictionary as JSON text.
class MHADataConfig final {
public:
    static constexpr std::uint32_t kTypeSdk = 1;
    static constexpr std::uint32_t kTypeApp = 2;

    std::uint32_t type{0};
    std::string content;
    std::string md5; // held and stored only
    std::uint32_t version{0};

    // From a reply's {"c": {...}, "v": number, "m": text}; false (logged
    // for a wrong type, silent for a missing key) when it does not fit.
    bool decode(const HXJCValue& dictionary);
    // Writes "v" = version into the dictionary (nothing for a null one).
    void encodeWithNoContent(core::Value& dictionary) const;
};

} // namespace lirvo
