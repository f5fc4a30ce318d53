/*
 * Wraps malloc, realloc and free with a byte count checked against a budget. Sizes are charged
 * through take() before memory is requested and given back if the system refuses; the header
 * itself is not counted.
 */
#include "core/CountingHeap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace core {

namespace {

// The block's size is kept in front of it, in a header that keeps the
// caller's part aligned as malloc's own blocks are.
constexpr std::size_t kHeader = alignof(std::max_align_t); // bytes

std::size_t sizeOf(const unsigned char* block) {
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    return size;
}

} // namespace

bool CountingHeap::take(std::size_t more) {
    // Compares by subtraction so that no sum can overflow; the first test keeps m_limit - more
    // from wrapping. With a limit of 100 and 70 used, 40 more is refused because 70 > 60.
    if (more > m_limit || m_used > m_limit - more) {
        m_overBudget = true;
        return false;
    }
    m_used += more;
    if (m_used > m_peak)
        m_peak = m_used;
    return true;
}

void* CountingHeap::allocate(std::size_t size) {
    if (size > SIZE_MAX - kHeader || !take(size))
        return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!block) {
        giveBack(size);
        return nullptr;
    }
    std::memcpy(block, &size, sizeof size);
    return block + kHeader;
}

void CountingHeap::release(void* pointer) {
    if (!pointer)
        return;
    auto* block = static_cast<unsigned char*>(pointer) - kHeader;
    giveBack(sizeOf(block));
    std::free(block);
}

void* CountingHeap::reallocate(void* pointer, std::size_t size) {
    if (!pointer)
        return allocate(size);
    if (size == 0) {
        release(pointer);
        return nullptr;
    }
    if (size > SIZE_MAX - kHeader)
        return nullptr;
    auto* block = static_cast<unsigned char*>(pointer) - kHeader;
    const std::size_t old = sizeOf(block);
    // Charges the whole new size, not the difference: under a limit of 100, a block of 60 cannot
    // even shrink to 50.
    if (!take(size))
        return nullptr;
    auto* grown = static_cast<unsigned char*>(std::realloc(block, size + kHeader));
    if (!grown) {
        // A failed realloc leaves the old block valid, so its charge stays and only the new one is
        // returned.
        giveBack(size);
        return nullptr;
    }
    std::memcpy(grown, &size, sizeof size);
    giveBack(old);
    return grown + kHeader;
}

} // namespace core
