/*
 * Replaces the malloc family with wrappers that pass each call to glibc's __libc_ functions and
 * keep a running total of usable bytes. Allocating adds to the total and may raise the peak,
 * releasing subtracts; reset() copies the total into both base and peak, and growth() is the
 * distance between those two. The counters belong to the process, so what other threads allocate
 * during a measurement counts as well. In sanitizer builds the wrappers are left out.
 */
#include "support/HeapPeak.h"

#include <atomic>
#include <cerrno>
#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define LIRVO_HEAP_PEAK_OFF 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LIRVO_HEAP_PEAK_OFF 1
#endif

namespace {

std::atomic<std::int64_t> g_current{0};
std::atomic<std::int64_t> g_peak{0};
std::atomic<std::int64_t> g_base{0};

#ifndef LIRVO_HEAP_PEAK_OFF
// Runs inside malloc, so nothing here may allocate: that would call malloc again without end.
void taken(void* pointer) {
    if (!pointer)
        return;
    // The usable size can be asked again when the block is released, the requested one cannot;
    // adding and subtracting the same figure keeps the total balanced.
    const auto size = static_cast<std::int64_t>(malloc_usable_size(pointer));
    const std::int64_t now = g_current.fetch_add(size, std::memory_order_relaxed) + size;
    std::int64_t peak = g_peak.load(std::memory_order_relaxed);
    // Another thread may move the peak after the load. A failed exchange puts the newer value into
    // peak, and the loop ends once that is at least now.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void given(void* pointer) {
    if (pointer)
        g_current.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(pointer)),
                            std::memory_order_relaxed);
}
#endif

} // namespace

#ifndef LIRVO_HEAP_PEAK_OFF
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);

void* malloc(std::size_t size) noexcept {
    void* pointer = __libc_malloc(size);
    taken(pointer);
    return pointer;
}

void* calloc(std::size_t count, std::size_t size) noexcept {
    void* pointer = __libc_calloc(count, size);
    taken(pointer);
    return pointer;
}

void* realloc(void* pointer, std::size_t size) noexcept {
    // Must be read before the call, as the old block may no longer exist after it.
    const auto before = pointer ? static_cast<std::int64_t>(malloc_usable_size(pointer)) : 0;
    void* moved = __libc_realloc(pointer, size);
    // Null with a nonzero size is a failure: the old block is still held and stays counted. With
    // size 0 glibc frees the block and returns null, so only the subtraction has an effect.
    if (moved || size == 0) {
        g_current.fetch_sub(before, std::memory_order_relaxed);
        taken(moved);
    }
    return moved;
}

void free(void* pointer) noexcept {
    // Has to come before the release, while the block's size can still be read.
    given(pointer);
    __libc_free(pointer);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    void* pointer = __libc_memalign(alignment, size);
    taken(pointer);
    return pointer;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    // Counted inside memalign; calling taken() here as well would count the block twice.
    return memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    // The alignment must be a power of two and at least a pointer's size: 24 is refused because 24
    // & 23 is 16, not 0.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* pointer = memalign(alignment, size);
    if (!pointer && size != 0)
        return ENOMEM;
    *out = pointer;
    return 0;
}
}
#endif

namespace support {

bool HeapPeak::available() {
#ifdef LIRVO_HEAP_PEAK_OFF
    return false;
#else
    return true;
#endif
}

void HeapPeak::reset() {
    const std::int64_t now = g_current.load();
    g_base.store(now);
    g_peak.store(now);
}

std::int64_t HeapPeak::current() {
    return g_current.load();
}

std::int64_t HeapPeak::peak() {
    return g_peak.load();
}

std::int64_t HeapPeak::growth() {
    return g_peak.load() - g_base.load();
}

} // namespace support
