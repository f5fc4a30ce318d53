/*
 * Keeps references in one run that starts right behind the object and moves to a separate block
 * the first time an insert needs room. create builds the array in the parse's storage or on the
 * heap, and operator delete uses the block noted there to give the memory back the same way. The
 * mutation count doubles as the mutable flag, and the mutating methods check it before anything
 * else.
 */
#include "connect/HXJCArray.h"

#include "core/InternalInconsistencyException.h"
#include "core/InvalidArgumentException.h"
#include "core/RangeException.h"
#include "core/Text.h"

#include <algorithm>
#include <memory>
#include <new>

namespace lirvo {

namespace {

// The block grows by this many references when an insert fills it.
constexpr std::uint32_t kGrowthReferences = 16;

std::string prefix(const char* selector) {
    return std::string("*** -[") + HXJCArray::kClassName + " " + selector + "]: ";
}

[[noreturn]] void beyondBounds(const char* selector, std::uint64_t index, std::uint64_t bound) {
    throw core::RangeException(prefix(selector) + "index (" + std::to_string(index) + ") beyond bounds (" +
                               std::to_string(bound) + ")");
}

} // namespace

HXJCArray::HXJCArray(Private, std::span<HXJCValue> objects, bool isMutable)
    : m_objects(reinterpret_cast<HXJCValue*>(this + 1))
    , m_count(static_cast<std::uint32_t>(objects.size()))
    , m_capacity(m_count)
    , m_mutations(isMutable ? 1 : 0) {
    std::uninitialized_move(objects.begin(), objects.end(), m_objects);
}

HXJCArray::~HXJCArray() {
    std::destroy_n(m_objects, m_count);
    ::operator delete(m_block);
}

HXJCValue HXJCArray::create(std::span<HXJCValue> objects, bool isMutable, HXJCStorageBlock::Cursor& storage) {
    static_assert(alignof(HXJCValue) <= alignof(HXJCArray) && sizeof(HXJCArray) % alignof(HXJCValue) == 0);
    const std::size_t bytes = sizeof(HXJCArray) + objects.size() * sizeof(HXJCValue);
    HXJCStorageBlock* block = nullptr;
    void* memory = storage.allocate(bytes, &block);
    // block must still be null on this path, since operator delete takes a null m_storage to mean
    // heap memory.
    if (!memory)
        memory = ::operator new(bytes);
    auto* array = new (memory) HXJCArray(Private(), objects, isMutable);
    array->m_storage = block;
    return HXJCValue::adopt(array);
}

void HXJCArray::operator delete(HXJCArray* array, std::destroying_delete_t) {
    // Read before the destructor runs, as the member is gone afterwards.
    HXJCStorageBlock* block = array->m_storage;
    array->~HXJCArray();
    if (block)
        block->drop();
    else
        ::operator delete(array);
}

const HXJCValue& HXJCArray::objectAtIndex(std::uint64_t index) const {
    if (index >= m_count)
        beyondBounds("objectAtIndex:", index, m_count);
    return m_objects[index];
}

void HXJCArray::getObjects(HXJCValue* objects, Range range) const {
    const std::uint64_t end = range.location + range.length;
    if (!objects && end > 0)
        throw core::RangeException(prefix("getObjects:range:") +
                                   "pointer to objects array is NULL but range length is " +
                                   std::to_string(end));
    // The last test catches a sum that wrapped: location 2 with length 2^64 - 1 gives end 1, which
    // passes the first two tests for a count of 5.
    if (range.location > m_count || end > m_count || end < range.location)
        beyondBounds("getObjects:range:", end, m_count);
    for (std::uint64_t i = 0; i < range.length; ++i)
        objects[i] = m_objects[range.location + i];
}

void HXJCArray::checkMutable(const char* selector) const {
    if (m_mutations == 0)
        throw core::InternalInconsistencyException(prefix(selector) +
                                                   "mutating method sent to immutable object");
}

void HXJCArray::mutated() {
    // Skipping 0 keeps the array mutable after the counter wraps.
    m_mutations = m_mutations == UINT32_MAX ? 1 : m_mutations + 1;
}

void HXJCArray::insertObject(const HXJCValue& object, std::uint64_t index) {
    const char* selector = "insertObject:atIndex:";
    checkMutable(selector);
    if (object.isNil())
        throw core::InvalidArgumentException(prefix(selector) + "attempt to insert nil");
    if (index > m_count)
        beyondBounds(selector, index, static_cast<std::uint64_t>(m_count) + 1);
    // The object may be one of this array's own: held before anything moves.
    HXJCValue inserted = object;
    // A decoded array of 3 has capacity 3, so its first insert takes it to 19; the next growth
    // comes at count 18, with one slot still free, and gives 35.
    if (m_count + 1 >= m_capacity) {
        const std::uint32_t capacity = m_capacity + kGrowthReferences;
        auto* block = static_cast<HXJCValue*>(::operator new(capacity * sizeof(HXJCValue)));
        std::uninitialized_move_n(m_objects, m_count, block);
        // The moved-from references still need destroying. m_block is null before the first
        // growth, so the original slots, part of the array's own storage, are not freed here.
        std::destroy_n(m_objects, m_count);
        ::operator delete(m_block);
        m_block = block;
        m_objects = block;
        m_capacity = capacity;
    }
    HXJCValue* end = m_objects + m_count;
    if (index == m_count) {
        new (end) HXJCValue(std::move(inserted));
    } else {
        // The slot at end is raw memory, so the last reference is constructed into it and the
        // others shift by assignment. Inserting x at 1 in a, b, c moves c to slot 3, b to slot 2
        // and puts x in slot 1.
        new (end) HXJCValue(std::move(end[-1]));
        std::move_backward(m_objects + index, end - 1, end);
        m_objects[index] = std::move(inserted);
    }
    ++m_count;
    mutated();
}

void HXJCArray::removeObjectAtIndex(std::uint64_t index) {
    const char* selector = "removeObjectAtIndex:";
    checkMutable(selector);
    if (index >= m_count)
        beyondBounds(selector, index, m_count);
    std::move(m_objects + index + 1, m_objects + m_count, m_objects + index);
    // The last slot now holds a moved-from reference, or the removed one itself if it was last;
    // destroying it leaves the slot raw, as the next append expects.
    std::destroy_at(m_objects + m_count - 1);
    --m_count;
    mutated();
}

void HXJCArray::replaceObjectAtIndex(std::uint64_t index, const HXJCValue& object) {
    const char* selector = "replaceObjectAtIndex:withObject:";
    checkMutable(selector);
    if (object.isNil())
        throw core::InvalidArgumentException(prefix(selector) + "attempt to insert nil");
    if (index >= m_count)
        beyondBounds(selector, index, m_count);
    m_objects[index] = object;
    mutated();
}

HXJCValue HXJCArray::copy() {
    // No mutating method gets past checkMutable on this object, so sharing it serves as a copy.
    if (!isMutable())
        return HXJCValue::retained(this);
    return HXJCValue(mutableCopy());
}

core::Value HXJCArray::mutableCopy() const {
    core::Value copy = core::Value::array();
    copy.reserve(m_count);
    for (const HXJCValue& object : objects())
        copy.append(object.toValue());
    return copy;
}

} // namespace lirvo
