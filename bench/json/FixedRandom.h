#pragma once

#include <cstdint>

// A small fixed-seed generator (a linear congruential one), so every run of a
// benchmark measures the same text.
class FixedRandom final {
public:
    explicit FixedRandom(std::uint32_t seed)
        : m_state(seed) {}

    std::uint32_t next() {
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }
    // 0 .. n - 1.
    std::uint32_t below(std::uint32_t n) { return next() % n; }
    // A wide value from two draws: 48 random bits.
    std::uint64_t wide() { return static_cast<std::uint64_t>(next()) << 24 | next(); }

private:
    std::uint32_t m_state;
};
