#pragma once

#include <cstddef>

namespace core {

// Large buffers filled at once (a data file's text, a picture's pixels, a
// block the allocator keeps for later). Each first touch of a page of new
// memory is a fault of its own, a few microseconds apiece on a virtual
// machine; asking the system for all the pages of a buffer in one call costs
// a fraction of that.
class FreshPages final {
public:
    // Buffers smaller than this are left to the ordinary faults.
    static constexpr std::size_t kMinBytes = 64 * 1024;

    // Makes the whole pages within [at, at + bytes) present and writable
    // before they are written. Only a matter of speed: where the system
    // cannot (an older kernel), the pages come as they are first written.
    static void makePresent(void* at, std::size_t bytes);
};

} // namespace core
