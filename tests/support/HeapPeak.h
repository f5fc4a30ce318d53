#pragma once

#include <cstddef>
#include <cstdint>

namespace support {

// Counts the bytes the process holds from malloc (and so from operator new,
// zlib, the image decoders and the script engine) and the most it held since
// the last reset, for tests that bound the memory an input may cost.
//
//   support::HeapPeak::reset();
//   decode(hostileBytes);
//   EXPECT_LT(support::HeapPeak::growth(), 2u << 20);
//
// The counting replaces the program's malloc family with wrappers of the C
// library's own; it is off in sanitizer builds, whose allocator must stay
// theirs (available() says so, and the figures read 0).
class HeapPeak final {
public:
    static bool available();
    // Starts a new measurement: the peak becomes what is held now.
    static void reset();
    // Bytes held now, and the most held since reset() (usable sizes).
    static std::int64_t current();
    static std::int64_t peak();
    // peak() minus what was held at reset().
    static std::int64_t growth();
};

} // namespace support
