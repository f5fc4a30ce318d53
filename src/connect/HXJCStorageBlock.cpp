/*
 * Carves room for the collections of one parse out of larger heap blocks. A cursor tries its
 * current block first and moves on to a fresh one when the request does not fit, while reference
 * counts decide when a block is freed. Each successful allocation hands the caller a reference of
 * its own, to be given back with drop.
 */
#include "connect/HXJCStorageBlock.h"

#include <algorithm>
#include <new>

namespace lirvo {

namespace {

constexpr std::size_t kStorageAlignment = 8;

// Relies on the alignment being a power of two: 13 becomes 20, and clearing the low three bits
// leaves 16.
std::size_t storageRoundedUp(std::size_t bytes) {
    return (bytes + kStorageAlignment - 1) & ~(kStorageAlignment - 1);
}

} // namespace

HXJCStorageBlock* HXJCStorageBlock::make(std::size_t bytes) {
    static_assert(sizeof(HXJCStorageBlock) % kStorageAlignment == 0);
    void* memory = ::operator new(sizeof(HXJCStorageBlock) + bytes);
    return new (memory) HXJCStorageBlock(bytes);
}

void* HXJCStorageBlock::take(std::size_t bytes) {
    // Subtracting cannot wrap, since m_used never passes m_size; adding a large request to m_used
    // could.
    if (m_size - m_used < bytes)
        return nullptr;
    void* room = reinterpret_cast<unsigned char*>(this + 1) + m_used;
    m_used += bytes;
    return room;
}

void HXJCStorageBlock::drop() const {
    if (release()) {
        this->~HXJCStorageBlock();
        ::operator delete(const_cast<HXJCStorageBlock*>(this));
    }
}

HXJCStorageBlock::Cursor::~Cursor() {
    if (m_block)
        m_block->drop();
}

void* HXJCStorageBlock::Cursor::allocate(std::size_t bytes, HXJCStorageBlock** block) {
    *block = nullptr;
    bytes = storageRoundedUp(bytes);
    if (bytes > kLargestCollectionBytes)
        return nullptr;
    void* room = m_block ? m_block->take(bytes) : nullptr;
    if (!room) {
        // A fresh block; the parse's reference moves to it, and the old one
        // lives on as long as its collections.
        HXJCStorageBlock* fresh = make(std::max(m_nextBytes, bytes));
        m_nextBytes = std::min(m_nextBytes * 2, kLargestBytes);
        if (m_block)
            m_block->drop();
        m_block = fresh;
        room = m_block->take(bytes);
    }
    m_block->retain();
    *block = m_block;
    return room;
}

} // namespace lirvo
