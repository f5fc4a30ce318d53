#include "core/FreshPages.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace core {
namespace {

std::uint8_t patternAt(std::size_t at) {
    return static_cast<std::uint8_t>(at * 131 + 7);
}

// Asking for a buffer's pages ahead changes nothing it holds, whatever its size and
// alignment, and leaves it writable: the data file's text and the picture's pixels are
// written partly before (the allocator's own words) and wholly after.
TEST(FreshPagesTest, ABufferKeepsWhatItHoldsAndTakesWrites) {
    struct Case {
        const char* name;
        std::size_t bytes;
        std::size_t offset;  // from the start of the allocation
        std::size_t written; // bytes written before the pages are asked for
    };
    const Case cases[] = {
        {"below the minimum", FreshPages::kMinBytes - 1, 0, FreshPages::kMinBytes - 1},
        {"the minimum", FreshPages::kMinBytes, 0, FreshPages::kMinBytes},
        {"large, unaligned, written", 3 * 1024 * 1024 + 123, 7, 3 * 1024 * 1024 + 123},
        {"large, half written", 1024 * 1024, 4093, 512 * 1024},
        {"large, unwritten", 1024 * 1024, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> storage(c.offset + c.bytes + 16, 0);
        std::uint8_t* buffer = storage.data() + c.offset;
        for (std::size_t at = 0; at < c.written; ++at)
            buffer[at] = patternAt(at);
        FreshPages::makePresent(buffer, c.bytes);
        std::size_t wrong = 0;
        for (std::size_t at = 0; at < c.bytes; ++at)
            wrong += buffer[at] != (at < c.written ? patternAt(at) : 0);
        EXPECT_EQ(wrong, 0u);
        for (std::size_t at = 0; at < c.bytes; ++at)
            buffer[at] = patternAt(at + 1);
        EXPECT_EQ(buffer[c.bytes - 1], patternAt(c.bytes));
        for (std::size_t at = 0; at < c.offset; ++at)
            EXPECT_EQ(storage[at], 0) << at;
    }
    FreshPages::makePresent(nullptr, 1024 * 1024); // nothing to do
}

} // namespace
} // namespace core
