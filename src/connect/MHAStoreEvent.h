#pragma once

#include <cstdint>
#include <string>

namespace lirvo {

// One row of the store's events table as loaded for sending.
class MHAStoreEvent final {
public:
    static constexpr std::uint32_t kStatusWaiting = 1;
    static constexpr std::uint32_t kStatusSending = 2;

    std::uint32_t eventId{0};
    std::string content; // the event's JSON text
    std::uint32_t status{kStatusWaiting};
    std::uint32_t sendCount{0}; // failed sends so far
    std::uint32_t ts{0};        // the event's time, seconds since 1970
};

} // namespace lirvo
