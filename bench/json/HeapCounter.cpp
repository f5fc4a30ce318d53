/*
 * Replaces the program's malloc family with wrappers that pass each request to the C library and,
 * while a switch is on, keep totals of live bytes, live blocks and the peak. Allocating wrappers
 * count a block once they have it; releasing ones take it off before letting it go, since its size
 * is read from the block itself. HeapCounter only resets, reads and switches these totals, which
 * all threads share.
 */
#include "HeapCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <malloc.h>

// The C library's allocator under its internal names, which stay reachable
// when a program defines malloc and friends itself.
extern "C" {
void* __libc_malloc(std::size_t size);
void __libc_free(void* block);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
}

namespace {

std::atomic<bool> g_counting{false};
std::atomic<std::int64_t> g_liveBytes{0};
std::atomic<std::int64_t> g_peakBytes{0};
std::atomic<std::int64_t> g_liveBlocks{0};

// For example, malloc(100) on 64-bit glibc has 104 usable bytes and counts as 112.
std::int64_t footprint(void* block) {
    return static_cast<std::int64_t>(malloc_usable_size(block) + sizeof(std::size_t));
}

// Runs inside malloc, so it must not allocate or it would recurse.
void counted(void* block) {
    if (block == nullptr || !g_counting.load(std::memory_order_relaxed))
        return;
    const std::int64_t live =
        g_liveBytes.fetch_add(footprint(block), std::memory_order_relaxed) + footprint(block);
    g_liveBlocks.fetch_add(1, std::memory_order_relaxed);
    std::int64_t peak = g_peakBytes.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once this total is stored or another thread
    // has recorded one at least as high.
    while (live > peak && !g_peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
}

// A block made before start() and freed while counting is subtracted without having been added, so
// the live totals can fall below zero.
void uncounted(void* block) {
    if (block == nullptr || !g_counting.load(std::memory_order_relaxed))
        return;
    g_liveBytes.fetch_sub(footprint(block), std::memory_order_relaxed);
    g_liveBlocks.fetch_sub(1, std::memory_order_relaxed);
}

} // namespace

extern "C" {

void* malloc(std::size_t size) {
    void* block = __libc_malloc(size);
    counted(block);
    return block;
}

void free(void* block) {
    uncounted(block);
    __libc_free(block);
}

void* calloc(std::size_t count, std::size_t size) {
    void* block = __libc_calloc(count, size);
    counted(block);
    return block;
}

void* realloc(void* block, std::size_t size) {
    uncounted(block);
    void* moved = __libc_realloc(block, size);
    // A failed realloc leaves the old block where it was.
    counted(moved != nullptr || size == 0 ? moved : block);
    return moved;
}

void* memalign(std::size_t alignment, std::size_t size) {
    void* block = __libc_memalign(alignment, size);
    counted(block);
    return block;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    return memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    // An alignment of 24 is refused, since 24 & 23 is 16. Errors are returned, and *out stays
    // untouched.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* block = memalign(alignment, size);
    if (block == nullptr)
        return ENOMEM;
    *out = block;
    return 0;
}

void* valloc(std::size_t size) {
    void* block = __libc_valloc(size);
    counted(block);
    return block;
}

void* pvalloc(std::size_t size) {
    void* block = __libc_pvalloc(size);
    counted(block);
    return block;
}

} // extern "C"

void HeapCounter::start() {
    g_counting.store(false);
    g_liveBytes.store(0);
    g_peakBytes.store(0);
    g_liveBlocks.store(0);
    g_counting.store(true);
}

HeapCounter::Figures HeapCounter::read() {
    return {g_peakBytes.load(), g_liveBytes.load(), g_liveBlocks.load()};
}

void HeapCounter::stop() {
    // Only the switch changes, so read() still gives the totals until the next start().
    g_counting.store(false);
}
