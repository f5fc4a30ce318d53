/*
 * Serves random bytes from one of two generators, chosen by a process-wide state behind a mutex:
 * the repeatable one while a seed is set, else the system's. The other drawing methods all go
 * through fill, so useSeed and useSystem switch them together. The system path tries OpenSSL,
 * getrandom and the device file in turn, and ends the process if none delivers.
 */
#include "core/RandomSource.h"

#include "core/Log.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <openssl/rand.h>
#include <random>
#include <sys/random.h>

namespace core {

namespace {

// The repeatable generator of tests: xoshiro256**, seeded through splitmix64.
struct Seeded {
    std::array<std::uint64_t, 4> state{};

    // Moves x on at each call, so seed gets four different words from one value. They are
    // therefore not all zero, a state that next could never leave.
    static std::uint64_t splitmix(std::uint64_t& x) {
        std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // k must be 1 to 63, as a shift by 64 is undefined.
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    void seed(std::uint64_t value) {
        for (auto& word : state)
            word = splitmix(value);
    }
    std::uint64_t next() {
        // Result and t use the old state[1], so both are taken before the updates.
        const std::uint64_t result = rotl(state[1] * 5, 7) * 9;
        const std::uint64_t t = state[1] << 17;
        state[2] ^= state[0];
        state[3] ^= state[1];
        state[1] ^= state[2];
        state[0] ^= state[3];
        state[2] ^= t;
        state[3] = rotl(state[3], 45);
        return result;
    }
};

struct SourceState {
    std::mutex lock;
    bool seeded{false};
    Seeded generator;
};

SourceState& sourceState() {
    // Never destroyed: another thread can still use it while the process exits.
    static SourceState& s = *new SourceState();
    return s;
}

// The system's generator: OpenSSL's, else the kernel's directly.
void fillFromSystem(std::uint8_t* out, std::size_t count) {
    // RAND_bytes counts in int; a larger request goes to getrandom.
    if (count <= static_cast<std::size_t>(INT32_MAX) && RAND_bytes(out, static_cast<int>(count)) == 1)
        return;
    std::size_t filled = 0;
    while (filled < count) {
        // May deliver fewer bytes than asked or be interrupted, hence the loop.
        ssize_t n = ::getrandom(out + filled, count - filled, 0);
        if (n > 0) {
            filled += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            break; // no such call: the device file below
        }
    }
    if (filled == count)
        return;
    try {
        std::random_device device; // the kernel's device file
        for (; filled < count; ++filled)
            out[filled] = static_cast<std::uint8_t>(device());
    } catch (const std::exception& e) {
        // No strong source is left; going on with predictable bytes would
        // hand out guessable identifiers without anyone knowing.
        Log::line(std::string("RandomSource: the system gives no random bytes: ") + e.what());
        std::abort();
    }
}

} // namespace

void RandomSource::fill(void* bytes, std::size_t count) {
    auto* out = static_cast<std::uint8_t*>(bytes);
    SourceState& s = sourceState();
    {
        std::lock_guard guard(s.lock);
        if (s.seeded) {
            // Each step uses up a whole word: 12 bytes take two and drop half of the second. Two
            // fills of 4 bytes therefore differ from one of 8.
            for (std::size_t i = 0; i < count; i += 8) {
                std::uint64_t word = s.generator.next();
                std::memcpy(out + i, &word, std::min<std::size_t>(8, count - i));
            }
            return;
        }
    }
    // Runs after the lock is released, so system draws do not wait for each other here.
    fillFromSystem(out, count);
}

Bytes RandomSource::bytes(std::size_t count) {
    Bytes out(count);
    fill(out.data(), count);
    return out;
}

std::uint64_t RandomSource::next64() {
    std::uint64_t value = 0;
    fill(&value, sizeof value);
    return value;
}

std::uint32_t RandomSource::uniform(std::uint32_t upperBound) {
    if (upperBound < 2)
        return 0;
    // Drop the values of the last, incomplete round of the bound.
    const std::uint32_t floor = static_cast<std::uint32_t>(-upperBound) % upperBound;
    // For a bound of 6, floor is 2^32 mod 6 = 4. Draws of 0 to 3 are repeated, which leaves
    // 4294967292 values, exactly 715827882 for each result.
    for (;;) {
        std::uint32_t value = 0;
        fill(&value, sizeof value);
        if (value >= floor)
            return value % upperBound;
    }
}

void RandomSource::useSeed(std::uint64_t seed) {
    SourceState& s = sourceState();
    std::lock_guard guard(s.lock);
    s.seeded = true;
    // Setting the same seed again restarts the sequence from its beginning.
    s.generator.seed(seed);
}

void RandomSource::useSystem() {
    SourceState& s = sourceState();
    std::lock_guard guard(s.lock);
    s.seeded = false;
}

bool RandomSource::isSeeded() {
    SourceState& s = sourceState();
    std::lock_guard guard(s.lock);
    return s.seeded;
}

} // namespace core
