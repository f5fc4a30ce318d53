/*
 * Builds, searches and changes a hash table whose small slots point into a separate run of key and
 * object pairs. create works out the size, takes one piece of memory and lets the constructor feed
 * each pair to addObject; lookups and removals find their slot by the same probing. A change
 * passes checkMutable first, a new pair then gets its room from resizeIfNeccessary, and mutated
 * comes last. Removal and rebuilding keep two things true: the pairs lie without gaps at the front
 * of their storage, and no empty slot cuts a key off from its home slot.
 */
#include "connect/HXJCDictionary.h"

#include "connect/HXJCDictionaryEnumerator.h"
#include "connect/HXJSONDecoder.h"
#include "core/InternalInconsistencyException.h"
#include "core/InvalidArgumentException.h"
#include "core/MallocException.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

namespace lirvo {

namespace {

// The table sizes, in slots.
constexpr std::array<std::uint32_t, 40> kTableSizes = {
    0,       3,        7,        13,       23,       41,       71,        127,       191,       251,
    383,     631,      1087,     1723,     2803,     4523,     7351,      11959,     19447,     31231,
    50683,   81919,    132607,   214519,   346607,   561109,   907759,    1468927,   2376191,   3845119,
    6221311, 10066421, 16287743, 26354171, 42641881, 68996069, 111638519, 180634607, 292272623, 472907251};

// Rounding down lets a small table fill up entirely: 3 pairs want 3.99 slots, get 3, and leave no
// empty slot to stop a probe.
constexpr double kSlotsPerEntry = 1.33;

std::string dictionaryPrefix(const char* selector) {
    return std::string("*** -[") + HXJCDictionary::kClassName + " " + selector + "]: ";
}

} // namespace

HXJCDictionary::HXJCDictionary(Private, std::span<HXJCValue> keys, std::span<const std::uint32_t> keyHashes,
                               std::span<HXJCValue> objects, bool isMutable)
    : m_room(static_cast<std::uint32_t>(keys.size()))
    , m_mutations(isMutable ? 1 : 0) {
    // Has to come before the slots are cleared and the first pair is added, as both steps depend
    // on the capacity.
    setCapacity(capacityForCount(keys.size()));
    // The pairs, then the slots, right behind the object (see create).
    m_entries = reinterpret_cast<Entry*>(this + 1);
    m_slots = reinterpret_cast<Slot*>(m_entries + m_room);
    std::memset(static_cast<void*>(m_slots), 0, m_capacity * sizeof(Slot));
    // Duplicate keys leave m_count below m_room; a mutable dictionary can use the spare room
    // later.
    for (std::size_t i = 0; i < keys.size(); ++i)
        addObject(std::move(keys[i]), keyHashes[i], std::move(objects[i]));
}

HXJCDictionary::~HXJCDictionary() {
    // Only the first m_count pairs are constructed; the room past them is raw memory. m_block is
    // null until the first rebuild, and deleting null does nothing.
    std::destroy_n(m_entries, m_count);
    ::operator delete(m_block);
}

HXJCValue HXJCDictionary::create(std::span<HXJCValue> keys, std::span<const std::uint32_t> keyHashes,
                                 std::span<HXJCValue> objects, bool isMutable,
                                 HXJCStorageBlock::Cursor& storage) {
    // The pairs start where the object ends and the slots where the pairs end, with no padding
    // between, so these conditions keep both aligned for any number of pairs.
    static_assert(alignof(Entry) <= alignof(HXJCDictionary) && sizeof(HXJCDictionary) % alignof(Entry) == 0 &&
                  sizeof(Entry) % alignof(Slot) == 0);
    // Worked out before memory is taken, so a count too large for the table throws with nothing to
    // free.
    const std::uint32_t capacity = capacityForCount(keys.size());
    const std::size_t bytes = sizeof(HXJCDictionary) + keys.size() * sizeof(Entry) + capacity * sizeof(Slot);
    HXJCStorageBlock* block = nullptr;
    void* memory = storage.allocate(bytes, &block);
    if (!memory)
        memory = ::operator new(bytes);
    auto* dictionary = new (memory) HXJCDictionary(Private(), keys, keyHashes, objects, isMutable);
    // Tells operator delete later whether the memory came from a storage block or from the heap.
    dictionary->m_storage = block;
    return HXJCValue::adopt(dictionary);
}

void HXJCDictionary::operator delete(HXJCDictionary* dictionary, std::destroying_delete_t) {
    // A destroying delete has to run the destructor itself, and m_storage is read before that
    // because the member is gone afterwards.
    HXJCStorageBlock* block = dictionary->m_storage;
    dictionary->~HXJCDictionary();
    if (block)
        block->drop();
    else
        ::operator delete(dictionary);
}

void HXJCDictionary::rebuild(std::uint32_t capacity, std::uint32_t room) {
    void* block = ::operator new(room * sizeof(Entry) + capacity * sizeof(Slot));
    Entry* entries = static_cast<Entry*>(block);
    Slot* slots = reinterpret_cast<Slot*>(entries + room);
    std::memset(static_cast<void*>(slots), 0, capacity * sizeof(Slot));
    // The old arrays stay in locals because addObject works on the members, which must already
    // describe the new table.
    Entry* oldEntries = m_entries;
    Slot* oldSlots = m_slots;
    const std::uint32_t oldCapacity = m_capacity;
    const std::uint32_t oldCount = m_count;
    m_entries = entries;
    m_slots = slots;
    m_room = room;
    // With the capacity unchanged the home slots are too, so the slots can be copied and the pairs
    // keep their places.
    if (capacity == oldCapacity) {
        std::uninitialized_move_n(oldEntries, oldCount, entries);
        std::copy_n(oldSlots, oldCapacity, slots);
    } else {
        setCapacity(capacity);
        // addObject counts the pairs again from zero and numbers them in the order they arrive.
        m_count = 0;
        for (std::uint32_t slot = 0; slot < oldCapacity; ++slot)
            if (const std::uint32_t entry = oldSlots[slot].entry)
                addObject(std::move(oldEntries[entry - 1].key), oldSlots[slot].keyHash,
                          std::move(oldEntries[entry - 1].object));
    }
    // Moving from a pair does not end its life, so the old pairs still have to be destroyed. On
    // the first growth m_block is null: the old arrays lie behind the object and go with it.
    std::destroy_n(oldEntries, oldCount);
    ::operator delete(m_block);
    m_block = block;
}

namespace {

// The table size for n entries, worked out as described in the header.
std::uint32_t dictionaryCapacityWorkedOut(std::uint64_t count) {
    // For 4 entries 5.32 becomes 5 and the next size is 7; for 7 entries 9.31 becomes 9 and gives
    // 13. No entries give 0, a table without slots.
    const double wanted = std::floor(static_cast<double>(count) * kSlotsPerEntry);
    // Past the last size there is no table (rather than a read past it).
    if (wanted > kTableSizes.back())
        throw core::MallocException("Unable to allocate memory for hash table.");
    // Bisection over the sorted sizes.
    return *std::lower_bound(kTableSizes.begin(), kTableSizes.end(), static_cast<std::uint32_t>(wanted));
}

} // namespace

std::uint32_t HXJCDictionary::capacityForCount(std::uint64_t count) {
    // The sizes of the small tables nearly every object needs, worked out once.
    static const std::array<std::uint32_t, 256> kSmallTables = [] {
        std::array<std::uint32_t, 256> sizes{};
        for (std::uint64_t n = 0; n < sizes.size(); ++n)
            sizes[n] = dictionaryCapacityWorkedOut(n);
        return sizes;
    }();
    return count < kSmallTables.size() ? kSmallTables[count] : dictionaryCapacityWorkedOut(count);
}

std::uint32_t HXJCDictionary::keyHash(const HXJCValue& key) {
    return HXJSONDecoder::stringHash(key.isString() ? key.asString() : key.description());
}

std::optional<std::uint32_t> HXJCDictionary::slotForKey(const HXJCValue& key, std::uint32_t hash) const {
    const std::uint32_t capacity = m_capacity;
    if (key.isNil() || capacity == 0)
        return std::nullopt;
    // Linear probing from the key's home slot, round the table once.
    std::uint32_t slot = homeSlot(hash);
    // The step limit matters in a completely full table, where no empty slot ends the search.
    for (std::uint32_t i = 0; i < capacity; ++i) {
        const Slot& entry = m_slots[slot];
        // An empty slot proves the key absent, since removeSlot closes the gaps it makes in a run.
        if (entry.entry == 0)
            return std::nullopt;
        // Different keys can share a hash, so an equal hash only picks out candidates and the
        // comparison of the keys decides.
        if (entry.keyHash == hash) {
            const HXJCValue& held = entryIn(entry).key;
            if (held.isSameObject(key) || held == key)
                return slot;
        }
        slot = slot + 1 == capacity ? 0 : slot + 1;
    }
    return std::nullopt;
}

HXJCValue HXJCDictionary::objectForKey(const HXJCValue& key) const {
    std::optional<std::uint32_t> slot = slotForKey(key, keyHash(key));
    return slot ? entryIn(m_slots[*slot]).object : HXJCValue();
}

HXJCValue HXJCDictionary::objectForKey(std::string_view key) const {
    return objectForKey(HXJCValue::string(key));
}

// Appends without clearing the vectors. Object i belongs to key i, which the serializer relies on.
void HXJCDictionary::getObjects(std::vector<HXJCValue>* objects, std::vector<HXJCValue>* keys) const {
    for (const Slot& slot : std::span<const Slot>(m_slots, m_capacity)) {
        if (slot.entry == 0)
            continue;
        const Entry& entry = entryIn(slot);
        if (objects)
            objects->push_back(entry.object);
        if (keys)
            keys->push_back(entry.key);
    }
}

HXJCValue HXJCDictionary::keyInSlot(std::uint32_t slot) const {
    return slot < m_capacity && m_slots[slot].entry != 0 ? entryIn(m_slots[slot]).key : HXJCValue();
}

std::shared_ptr<HXJCDictionaryEnumerator> HXJCDictionary::keyEnumerator() {
    return std::make_shared<HXJCDictionaryEnumerator>(HXJCValue::retained(this));
}

void HXJCDictionary::setCapacity(std::uint32_t capacity) {
    m_capacity = capacity;
    // homeSlot multiplies a hash by this and keeps the low 64 bits, the fraction of hash /
    // capacity; times the capacity, that gives the remainder. Hash 10 with capacity 3 leaves about
    // 0.33, and 3 times that gives slot 1. Capacity 0 cannot be divided by, and for 1 the value
    // 2^64 would not fit, so both use 0.
    m_reciprocal = capacity > 1 ? UINT64_MAX / capacity + 1 : 0;
}

// Removes an equal key on the way to the first empty slot. Storage for one more pair must already
// be there, because nothing here grows it.
void HXJCDictionary::addObject(HXJCValue&& key, std::uint32_t hash, HXJCValue&& object) {
    const std::uint32_t capacity = m_capacity;
    std::uint32_t slot = homeSlot(hash);
    for (std::uint32_t i = 0; i < capacity; ++i) {
        Slot& entry = m_slots[slot];
        if (entry.entry != 0 && entry.keyHash == hash) {
            const HXJCValue& held = entryIn(entry).key;
            if (held.isSameObject(key) || held == key)
                removeSlot(slot);
        }
        // Looked at again after removeSlot, which may have refilled this slot with a key from
        // further along the run; the walk then goes on to the next empty one.
        if (entry.entry == 0) {
            // A table never holds more pairs than it has slots, and the
            // storage has room for them (see setObject).
            new (m_entries + m_count) Entry{std::move(key), std::move(object)};
            // Raised before the slot is filled: the first pair lies at index 0 and its slot says
            // 1.
            ++m_count;
            entry.keyHash = hash;
            entry.entry = m_count;
            return;
        }
        slot = slot + 1 == capacity ? 0 : slot + 1;
    }
    // Every slot was looked at without an empty one: the sizes leave no such
    // case, and nothing is stored.
}

void HXJCDictionary::removeSlot(std::uint32_t slot) {
    const std::uint32_t capacity = m_capacity;
    // The last pair takes the freed place; its slot follows it.
    const std::uint32_t freed = m_slots[slot].entry;
    const std::uint32_t last = m_count;
    // With four pairs and place 2 freed, pair 4 moves to place 2 and the slot that said 4 now says
    // 2. A pair does not know its slot, so that slot is found by scanning the table.
    if (freed != last) {
        m_entries[freed - 1] = std::move(m_entries[last - 1]);
        for (Slot& other : std::span<Slot>(m_slots, capacity)) {
            if (other.entry == last) {
                other.entry = freed;
                break;
            }
        }
    }
    std::destroy_at(m_entries + last - 1);
    m_slots[slot] = Slot();
    --m_count;
    // The rest of the run goes back in from its home slot, so every key stays
    // reachable by probing.
    std::uint32_t next = (slot + 1) % capacity;
    // With capacity 7, hashes 1 and 8 share home slot 1 and the second sits in slot 2. Once slot 1
    // is empty, a lookup of 8 would stop there unless 8 moves back. The step limit keeps the walk
    // to one round when the table was full.
    for (std::uint32_t walked = 1; walked < capacity && m_slots[next].entry != 0; ++walked) {
        const Slot moved = m_slots[next];
        m_slots[next] = Slot();
        std::uint32_t home = homeSlot(moved.keyHash);
        for (std::uint32_t i = 0; i < capacity; ++i) {
            // The key's own slot was just emptied, so a place is found there at the latest.
            if (m_slots[home].entry == 0) {
                m_slots[home] = moved;
                break;
            }
            home = home + 1 == capacity ? 0 : home + 1;
        }
        next = (next + 1) % capacity;
    }
}

// Makes room for one more pair, even when setObject is about to replace one. With 4 decoded pairs
// in 7 slots, a fifth wants 6.65, so 7 is still enough: the slots stay, and the room doubles from
// 4 but is held to 7.
void HXJCDictionary::resizeIfNeccessary() {
    const std::uint32_t wanted = capacityForCount(static_cast<std::uint64_t>(m_count) + 1);
    // A grown table gets room for as many pairs as slots, so it runs out of slots first and its
    // next growth comes through here again.
    if (m_capacity < wanted) {
        // A new table; the pairs go in again in the old slot order.
        rebuild(wanted, wanted);
        return;
    }
    if (m_count == m_room) // the slots stay where they are
        rebuild(m_capacity, std::min(m_capacity, std::max(m_room * 2, 4u)));
}

void HXJCDictionary::checkMutable(const char* selector) const {
    if (m_mutations == 0)
        throw core::InternalInconsistencyException(dictionaryPrefix(selector) +
                                                   "mutating method sent to immutable object");
}

void HXJCDictionary::mutated() {
    // 0 means immutable, so the counter goes from its largest value to 1 and a mutable dictionary
    // stays mutable.
    m_mutations = m_mutations == UINT32_MAX ? 1 : m_mutations + 1;
}

void HXJCDictionary::setObject(const HXJCValue& object, const HXJCValue& key) {
    const char* selector = "setObject:forKey:";
    // The checks come before the table is touched, so a refused call changes nothing.
    checkMutable(selector);
    if (key.isNil())
        throw core::InvalidArgumentException(dictionaryPrefix(selector) + "attempt to insert nil key");
    if (object.isNil())
        throw core::InvalidArgumentException(dictionaryPrefix(selector) +
                                             "attempt to insert nil value (key: " + key.description() + ")");
    resizeIfNeccessary();
    // Strings never change, so the key's copy is the key itself.
    addObject(HXJCValue(key), keyHash(key), HXJCValue(object));
    mutated();
}

void HXJCDictionary::removeObjectForKey(const HXJCValue& key) {
    const char* selector = "removeObjectForKey:";
    checkMutable(selector);
    if (key.isNil())
        throw core::InvalidArgumentException(dictionaryPrefix(selector) + "attempt to remove nil key");
    std::optional<std::uint32_t> slot = slotForKey(key, keyHash(key));
    // An absent key is no error and does not count as a mutation.
    if (!slot)
        return;
    removeSlot(*slot);
    mutated();
}

HXJCValue HXJCDictionary::copy() {
    if (!isMutable())
        return HXJCValue::retained(this);
    return HXJCValue(mutableCopy());
}

core::Value HXJCDictionary::mutableCopy() const {
    std::vector<core::DictionaryStorage::Entry> entries;
    entries.reserve(m_count);
    for (const Slot& slot : std::span<const Slot>(m_slots, m_capacity)) {
        if (slot.entry == 0)
            continue;
        const Entry& entry = entryIn(slot);
        // The platform dictionary is built with string keys, so another kind of key goes in as its
        // description, the same text keyHash uses.
        entries.emplace_back(entry.key.isString() ? std::string(entry.key.asString())
                                                  : entry.key.description(),
                             entry.object.toValue());
    }
    return core::Value::dictionary(std::move(entries));
}

} // namespace lirvo
