#pragma once

#include "core/Bytes.h"

#include <cstddef>
#include <cstdint>

namespace core {

// Random numbers for identifiers, codes and the like: the one source the
// system draws from. Cryptographically strong by default (the system's
// generator). Tests make it repeatable with useSeed: from then on the same
// seed gives the same numbers, never to be used for anything secret;
// useSystem goes back. Any thread.
class RandomSource final {
public:
    RandomSource() = delete;

    static void fill(void* bytes, std::size_t count);
    static Bytes bytes(std::size_t count);
    static std::uint64_t next64();
    // 0 to upperBound - 1, every value equally likely (no modulo bias); 0
    // when upperBound is 0.
    static std::uint32_t uniform(std::uint32_t upperBound);

    static void useSeed(std::uint64_t seed);
    static void useSystem();
    static bool isSeeded();
};

} // namespace core
