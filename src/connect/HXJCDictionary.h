#pragma once

#include "connect/HXJCStorageBlock.h"
#include "connect/HXJCValue.h"

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace lirvo {

class HXJSONDecoder;
class HXJCDictionaryEnumerator;

// The open-addressing hash table the codec's decoder returns for objects:
// `capacity` slots of (key hash, key, object), linear probing from
// keyHash mod capacity, sized from the codec's 40-entry table. Immutable
// unless the decoder was asked for mutable results; only the decoder makes
// them. Enumeration is in slot order.
//
// A slot holds the key's hash and the place of its pair in a dense run of
// pairs, so an empty slot costs 8 bytes instead of a pair's 32. A decoded
// dictionary is one piece of storage: the object, its pairs and its slots,
// taken from its parse's storage block (HXJCStorageBlock) or, when large, a
// heap block of its own; a mutable one that grows moves the pairs and slots
// to a block of their own.
//
// The key hash is the decoder's string hash step over the key's UTF-8 bytes
// (keyHash), also for keys set later, so tests can build collisions.
//
// Misuse raises as the array does; a table that would need more than
// 472,907,251 slots raises core::MallocException.
class HXJCDictionary final : public HXJCCounted {
    struct Private {
        explicit Private() = default;
    };

public:
    static constexpr const char* kClassName = "HXJCDictionary";

    // For the decoder only: the pairs in document order (a later equal key
    // replaces an earlier one), with the keys' hashes.
    HXJCDictionary(Private, std::span<HXJCValue> keys, std::span<const std::uint32_t> keyHashes,
                   std::span<HXJCValue> objects, bool isMutable);
    HXJCDictionary(const HXJCDictionary&) = delete;
    HXJCDictionary& operator=(const HXJCDictionary&) = delete;
    ~HXJCDictionary();
    // Made with room behind the object (create), in a storage block or a heap
    // block of its own: freed accordingly.
    static void operator delete(HXJCDictionary* dictionary, std::destroying_delete_t);

    // The table size for n entries: the smallest size of the table that is at
    // least n × 1.33, rounded down.
    static std::uint32_t capacityForCount(std::uint64_t count);
    // The hash a key sits under: the decoder's string hash of a string key's
    // bytes, of the description's bytes for any other key.
    static std::uint32_t keyHash(const HXJCValue& key);

    std::uint32_t count() const { return m_count; }
    std::uint32_t capacity() const { return m_capacity; }
    std::uint32_t mutations() const { return m_mutations; }
    bool isMutable() const { return m_mutations != 0; }

    // nil when absent.
    HXJCValue objectForKey(const HXJCValue& key) const;
    HXJCValue objectForKey(std::string_view key) const;
    // getObjects:andKeys: - both in slot order (either may be null).
    void getObjects(std::vector<HXJCValue>* objects, std::vector<HXJCValue>* keys) const;
    // The key in a slot (nil when it is empty), for looking at the table.
    HXJCValue keyInSlot(std::uint32_t slot) const;
    std::shared_ptr<HXJCDictionaryEnumerator> keyEnumerator();

    void setObject(const HXJCValue& object, const HXJCValue& key);
    void removeObjectForKey(const HXJCValue& key);

    // An immutable dictionary answers itself; a mutable one a platform
    // dictionary of the same pairs.
    HXJCValue copy();
    // Always a platform dictionary of the same pairs (slot order).
    core::Value mutableCopy() const;

private:
    friend class HXJSONDecoder;
    friend class HXJCDictionaryEnumerator;

    struct Slot {
        std::uint32_t keyHash{0};
        std::uint32_t entry{0}; // the pair's place + 1; 0: the slot is empty
    };
    struct Entry {
        HXJCValue key;
        HXJCValue object;
    };

    // Takes the keys and objects over (they are moved from).
    static HXJCValue create(std::span<HXJCValue> keys, std::span<const std::uint32_t> keyHashes,
                            std::span<HXJCValue> objects, bool isMutable, HXJCStorageBlock::Cursor& storage);

    // The slot holding the key, or none.
    std::optional<std::uint32_t> slotForKey(const HXJCValue& key, std::uint32_t hash) const;
    // Takes the key and the object over (they are moved from).
    void addObject(HXJCValue&& key, std::uint32_t hash, HXJCValue&& object);
    // hash mod capacity, by the capacity's reciprocal: two multiplications
    // where a division would take several times as long.
    std::uint32_t homeSlot(std::uint32_t hash) const {
        const std::uint64_t fraction = m_reciprocal * hash;
        return static_cast<std::uint32_t>(
            ((fraction >> 32) * m_capacity + (((fraction & 0xFFFFFFFFu) * m_capacity) >> 32)) >> 32);
    }
    void setCapacity(std::uint32_t capacity);
    void removeSlot(std::uint32_t slot);
    const Entry& entryIn(const Slot& slot) const { return m_entries[slot.entry - 1]; }
    // Moves the pairs and slots to a block of their own: a table of
    // `capacity` slots (the pairs go in again in the old slot order) or, at
    // the same capacity, the slots as they are with room for more pairs.
    void rebuild(std::uint32_t capacity, std::uint32_t room);
    void resizeIfNeccessary();
    void checkMutable(const char* selector) const;
    void mutated();

    Entry* m_entries{nullptr}; // count pairs, in no particular order
    Slot* m_slots{nullptr};
    void* m_block{nullptr};               // the pairs' and slots' own block, once grown
    HXJCStorageBlock* m_storage{nullptr}; // the block the dictionary was made in, if any
    std::uint64_t m_reciprocal{0};        // 2^64 / capacity, rounded up (0 for no slots or one)
    std::uint32_t m_capacity{0};
    std::uint32_t m_room{0}; // pairs the storage has room for
    std::uint32_t m_count{0};
    std::uint32_t m_mutations{0};
};

} // namespace lirvo
