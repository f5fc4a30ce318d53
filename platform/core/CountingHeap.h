#pragma once

#include <cstddef>

namespace core {

// Memory handed to a library that takes its allocator from us (the picture
// decoder, the proxy script engine), counted against a budget of bytes.
// Each block carries its size in front, so frees and resizes keep the
// count. A request the budget cannot hold gets nullptr and marks the heap
// over budget; one whose size would overflow with the block's header gets
// nullptr. The library then fails the way it fails when memory runs out.
// A heap belongs to one thread at a time (nothing in it is synchronised).
class CountingHeap final {
public:
    explicit CountingHeap(std::size_t limitBytes)
        : m_limit(limitBytes) {}
    CountingHeap(const CountingHeap&) = delete;
    CountingHeap& operator=(const CountingHeap&) = delete;

    // malloc, free and realloc, counted (a size of 0 still makes a block).
    void* allocate(std::size_t size);
    void release(void* pointer);
    // Moving may hold the old block and the new one at once: both count
    // until the move is done.
    void* reallocate(void* pointer, std::size_t size);

    std::size_t limit() const { return m_limit; }
    std::size_t used() const { return m_used; }
    // The most held at any one time.
    std::size_t peak() const { return m_peak; }
    // A request was refused for the budget (not for the system's memory).
    bool overBudget() const { return m_overBudget; }

private:
    bool take(std::size_t more);
    void giveBack(std::size_t less) { m_used -= less; }

    std::size_t m_limit{0}; // bytes
    std::size_t m_used{0};  // bytes
    std::size_t m_peak{0};  // bytes
    bool m_overBudget{false};
};

} // namespace core
