#pragma once

#include "connect/HXJCStorageBlock.h"
#include "connect/HXJCValue.h"

#include <cstdint>
#include <new>
#include <span>
#include <vector>

namespace lirvo {

class HXJSONDecoder;

// The compact array the codec's decoder returns: one block of references,
// immutable unless the decoder was asked for mutable results. Only the
// decoder makes them. A decoded array is one piece of storage, the
// references right behind the object, taken from its parse's storage block
// (HXJCStorageBlock) or, when large, a heap block of its own; a mutable one
// that grows moves the references to a block of their own.
//
// Misuse raises, with the class and the selector in the reason: a mutating
// method on an immutable array (core::InternalInconsistencyException), nil
// (core::InvalidArgumentException), an index beyond the bounds
// (core::RangeException).
class HXJCArray final : public HXJCCounted {
    struct Private {
        explicit Private() = default;
    };

public:
    static constexpr const char* kClassName = "HXJCArray";

    // A range of positions, as getObjects:range: takes it.
    struct Range {
        std::uint64_t location{0};
        std::uint64_t length{0};
    };

    // For the decoder only (the platform's allocation is private to the codec).
    // Takes the objects over (they are moved from).
    HXJCArray(Private, std::span<HXJCValue> objects, bool isMutable);
    HXJCArray(const HXJCArray&) = delete;
    HXJCArray& operator=(const HXJCArray&) = delete;
    ~HXJCArray();
    // Made with room behind the object (create), in a storage block or a heap
    // block of its own: freed accordingly.
    static void operator delete(HXJCArray* array, std::destroying_delete_t);

    std::uint32_t count() const { return m_count; }
    std::uint32_t capacity() const { return m_capacity; }
    // 0 for an immutable array; a mutable one starts at 1 and counts every
    // change, going from 4294967295 back to 1, never 0.
    std::uint32_t mutations() const { return m_mutations; }
    bool isMutable() const { return m_mutations != 0; }

    const HXJCValue& objectAtIndex(std::uint64_t index) const;
    // getObjects:range: into `objects` (null with an empty range is fine).
    void getObjects(HXJCValue* objects, Range range) const;
    // The objects in index order (fast enumeration).
    std::span<const HXJCValue> objects() const { return {m_objects, m_count}; }

    void insertObject(const HXJCValue& object, std::uint64_t index);
    void removeObjectAtIndex(std::uint64_t index);
    void replaceObjectAtIndex(std::uint64_t index, const HXJCValue& object);

    // An immutable array answers itself; a mutable one a platform array of
    // the same objects.
    HXJCValue copy();
    // Always a platform array of the same objects.
    core::Value mutableCopy() const;

private:
    friend class HXJSONDecoder;
    static HXJCValue create(std::span<HXJCValue> objects, bool isMutable, HXJCStorageBlock::Cursor& storage);

    void checkMutable(const char* selector) const;
    void mutated();

    HXJCValue* m_objects{nullptr};
    void* m_block{nullptr};               // the references' own block, once grown
    HXJCStorageBlock* m_storage{nullptr}; // the block the array was made in, if any
    std::uint32_t m_count{0};
    std::uint32_t m_capacity{0};
    std::uint32_t m_mutations{0};
};

} // namespace lirvo
