#include "core/CountingHeap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using core::CountingHeap;

// What the heap holds follows every allocation, resize and release, and a
// request the budget cannot hold is refused without disturbing the count.
TEST(CountingHeap, CountsWhatItHoldsAndRefusesPastItsBudget) {
    CountingHeap heap(1000);
    void* a = heap.allocate(300);
    ASSERT_NE(a, nullptr);
    std::memset(a, 0x5a, 300);
    void* b = heap.allocate(200);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(heap.used(), 500u);
    EXPECT_FALSE(heap.overBudget());

    EXPECT_EQ(heap.allocate(501), nullptr);
    EXPECT_TRUE(heap.overBudget());
    EXPECT_EQ(heap.used(), 500u);

    heap.release(b);
    EXPECT_EQ(heap.used(), 300u);
    heap.release(nullptr);
    EXPECT_EQ(heap.used(), 300u);

    // A resize keeps the bytes and, while it may move, counts both blocks.
    void* grown = heap.reallocate(a, 600);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(grown)[299], 0x5a);
    EXPECT_EQ(heap.used(), 600u);
    EXPECT_EQ(heap.peak(), 900u);
    // Growing to 700 would hold 600 + 700 during the move: refused, the block kept.
    EXPECT_EQ(heap.reallocate(grown, 700), nullptr);
    EXPECT_EQ(heap.used(), 600u);
    EXPECT_EQ(heap.reallocate(grown, 0), nullptr); // a resize to nothing frees
    EXPECT_EQ(heap.used(), 0u);
    EXPECT_EQ(heap.peak(), 900u);

    void* fresh = heap.reallocate(nullptr, 10); // no block yet: an allocation
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(heap.used(), 10u);
    heap.release(fresh);
}

// Sizes near the top of the address space never wrap round into a small
// block, whatever the budget.
TEST(CountingHeap, SizesThatWouldOverflowAreRefused) {
    CountingHeap unbounded(SIZE_MAX);
    EXPECT_EQ(unbounded.allocate(SIZE_MAX), nullptr);
    EXPECT_EQ(unbounded.allocate(SIZE_MAX - 8), nullptr);
    void* block = unbounded.allocate(16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(unbounded.reallocate(block, SIZE_MAX - 1), nullptr);
    EXPECT_EQ(unbounded.used(), 16u);
    unbounded.release(block);
    EXPECT_EQ(unbounded.used(), 0u);

    CountingHeap small(64);
    EXPECT_EQ(small.allocate(SIZE_MAX - 1), nullptr);
    EXPECT_EQ(small.used(), 0u);
    EXPECT_EQ(small.allocate(65), nullptr);
    EXPECT_TRUE(small.overBudget());
}
