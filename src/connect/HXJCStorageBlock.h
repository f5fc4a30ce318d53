#pragma once

#include "connect/HXJCValue.h"

#include <cstddef>

namespace lirvo {

// A block of storage the collections of one parse are made in, one after the
// other, instead of one heap block each. Every collection made in a block
// holds a reference to it; the block is freed with the last of them (and the
// parse's own reference). Storage of a freed collection is not reused, so a
// collection kept from a tree keeps its block: at most kLargestBytes more
// than the collection itself and what it holds.
//
// Strings are never made here: the decoder's cache shares them between
// parses, and a cached string would keep a block of every parse it met.
class HXJCStorageBlock final : public HXJCCounted {
public:
    static constexpr std::size_t kFirstBytes = 1024;
    static constexpr std::size_t kLargestBytes = 64 * 1024;
    // Collections larger than this get a heap block of their own.
    static constexpr std::size_t kLargestCollectionBytes = kLargestBytes / 4;

    // Hands out storage to one parse, making blocks as it goes: the first of
    // kFirstBytes, each further one twice as large up to kLargestBytes, so a
    // small document takes little. One thread, one parse.
    class Cursor final {
    public:
        Cursor() = default;
        ~Cursor();
        Cursor(const Cursor&) = delete;
        Cursor& operator=(const Cursor&) = delete;

        // Room for `bytes` (8-byte aligned) in a block, with `*block` set to
        // that block, which counts one more reference (the collection's); or
        // null with `*block` null when the collection is to have a heap block
        // of its own.
        void* allocate(std::size_t bytes, HXJCStorageBlock** block);

    private:
        HXJCStorageBlock* m_block{nullptr};
        std::size_t m_nextBytes{kFirstBytes};
    };

    HXJCStorageBlock(const HXJCStorageBlock&) = delete;
    HXJCStorageBlock& operator=(const HXJCStorageBlock&) = delete;

    // Drops one reference; the last one frees the block.
    void drop() const;

private:
    explicit HXJCStorageBlock(std::size_t bytes)
        : m_size(bytes) {}
    ~HXJCStorageBlock() = default;

    static HXJCStorageBlock* make(std::size_t bytes);
    // The next `bytes` of the block, or null when they do not fit.
    void* take(std::size_t bytes);

    std::size_t m_used{0};
    std::size_t m_size;
};

} // namespace lirvo
