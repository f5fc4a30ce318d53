#include "connect/HXJCDictionary.h"

#include "connect/HXJCDictionaryEnumerator.h"
#include "connect/HXJSONDecoder.h"
#include "core/InternalInconsistencyException.h"
#include "core/InvalidArgumentException.h"
#include "core/MallocException.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace lirvo {

namespace {

// The table sizes, in slots.
constexpr std::array<std::uint32_t, 40> kTableSizes = {
    0,       3,        7,        13,       23,       41,       71,        127,       191,       251,
    383,     631,      1087,     1723,     2803,     4523,     7351,      11959,     19447,     31231,
    50683,   81919,    132607,   214519,   346607,   561109,   907759,    1468927,   2376191,   3845119,
    6221311, 10066421, 16287743, 26354171, 42641881, 68996069, 111638519, 180634607, 292272623, 472907251};

constexpr double kSlotsPerEntry = 1.33;

std::string dictionaryPrefix(const char* selector) {
    return std::string("*** -[") + HXJCDictionary::kClassName + " " + selector + "]: ";
}

} // namespace

HXJCDictionary::HXJCDictionary(Private, std::span<HXJCValue> keys, std::span<const std::uint32_t> keyHashes,
                               std::span<HXJCValue> objects, bool isMutable)
    : m_slots(capacityForCount(keys.size()))
    , m_mutations(isMutable ? 1 : 0) {
    for (std::size_t i = 0; i < keys.size(); ++i)
        addObject(std::move(keys[i]), keyHashes[i], std::move(objects[i]));
}

HXJCValue HXJCDictionary::create(std::span<HXJCValue> keys, std::span<const std::uint32_t> keyHashes,
                                 std::span<HXJCValue> objects, bool isMutable) {
    return HXJCValue::adopt(new HXJCDictionary(Private(), keys, keyHashes, objects, isMutable));
}

std::uint32_t HXJCDictionary::capacityForCount(std::uint64_t count) {
    const double wanted = std::floor(static_cast<double>(count) * kSlotsPerEntry);
    // Past the last size there is no table (rather than a read past it).
    if (wanted > kTableSizes.back())
        throw core::MallocException("Unable to allocate memory for hash table.");
    // Bisection over the sorted sizes.
    return *std::lower_bound(kTableSizes.begin(), kTableSizes.end(), static_cast<std::uint32_t>(wanted));
}

std::uint32_t HXJCDictionary::keyHash(const HXJCValue& key) {
    return HXJSONDecoder::stringHash(key.isString() ? key.asString() : key.description());
}

std::optional<std::uint32_t> HXJCDictionary::slotForKey(const HXJCValue& key, std::uint32_t hash) const {
    const auto capacity = static_cast<std::uint32_t>(m_slots.size());
    if (key.isNil() || capacity == 0)
        return std::nullopt;
    // Linear probing from the key's home slot, round the table once.
    std::uint32_t slot = hash % capacity;
    for (std::uint32_t i = 0; i < capacity; ++i) {
        const Slot& entry = m_slots[slot];
        if (entry.key.isNil())
            return std::nullopt;
        if (entry.keyHash == hash && (entry.key.isSameObject(key) || entry.key == key))
            return slot;
        slot = slot + 1 == capacity ? 0 : slot + 1;
    }
    return std::nullopt;
}

HXJCValue HXJCDictionary::objectForKey(const HXJCValue& key) const {
    std::optional<std::uint32_t> slot = slotForKey(key, keyHash(key));
    return slot ? m_slots[*slot].object : HXJCValue();
}

HXJCValue HXJCDictionary::objectForKey(std::string_view key) const {
    return objectForKey(HXJCValue::string(std::string(key)));
}

void HXJCDictionary::getObjects(std::vector<HXJCValue>* objects, std::vector<HXJCValue>* keys) const {
    for (const Slot& entry : m_slots) {
        if (entry.key.isNil())
            continue;
        if (objects)
            objects->push_back(entry.object);
        if (keys)
            keys->push_back(entry.key);
    }
}

HXJCValue HXJCDictionary::keyInSlot(std::uint32_t slot) const {
    return slot < m_slots.size() ? m_slots[slot].key : HXJCValue();
}

std::shared_ptr<HXJCDictionaryEnumerator> HXJCDictionary::keyEnumerator() {
    return std::make_shared<HXJCDictionaryEnumerator>(HXJCValue::retained(this));
}

void HXJCDictionary::addObject(HXJCValue key, std::uint32_t hash, HXJCValue object) {
    const auto capacity = static_cast<std::uint32_t>(m_slots.size());
    std::uint32_t slot = capacity == 0 ? 0 : hash % capacity;
    for (std::uint32_t i = 0; i < capacity; ++i) {
        Slot& entry = m_slots[slot];
        if (!entry.key.isNil() && entry.keyHash == hash && (entry.key.isSameObject(key) || entry.key == key))
            removeSlot(slot);
        if (entry.key.isNil()) {
            entry.keyHash = hash;
            entry.key = std::move(key);
            entry.object = std::move(object);
            ++m_count;
            return;
        }
        slot = slot + 1 == capacity ? 0 : slot + 1;
    }
    // Every slot was looked at without an empty one: the sizes leave no such
    // case, and nothing is stored.
}

void HXJCDictionary::removeSlot(std::uint32_t slot) {
    const auto capacity = static_cast<std::uint32_t>(m_slots.size());
    m_slots[slot] = Slot();
    --m_count;
    // The rest of the run goes back in from its home slot, so every key stays
    // reachable by probing.
    std::uint32_t next = (slot + 1) % capacity;
    for (std::uint32_t walked = 1; walked < capacity && !m_slots[next].key.isNil(); ++walked) {
        Slot moved = std::move(m_slots[next]);
        m_slots[next] = Slot();
        std::uint32_t home = moved.keyHash % capacity;
        for (std::uint32_t i = 0; i < capacity; ++i) {
            if (m_slots[home].key.isNil()) {
                m_slots[home] = std::move(moved);
                break;
            }
            home = home + 1 == capacity ? 0 : home + 1;
        }
        next = (next + 1) % capacity;
    }
}

void HXJCDictionary::resizeIfNeccessary() {
    const std::uint32_t wanted = capacityForCount(static_cast<std::uint64_t>(m_count) + 1);
    if (m_slots.size() >= wanted)
        return;
    std::vector<Slot> old = std::move(m_slots);
    m_slots = std::vector<Slot>(wanted);
    m_count = 0;
    for (Slot& entry : old)
        if (!entry.key.isNil())
            addObject(std::move(entry.key), entry.keyHash, std::move(entry.object));
}

void HXJCDictionary::checkMutable(const char* selector) const {
    if (m_mutations == 0)
        throw core::InternalInconsistencyException(dictionaryPrefix(selector) +
                                                   "mutating method sent to immutable object");
}

void HXJCDictionary::mutated() {
    m_mutations = m_mutations == UINT32_MAX ? 1 : m_mutations + 1;
}

void HXJCDictionary::setObject(const HXJCValue& object, const HXJCValue& key) {
    const char* selector = "setObject:forKey:";
    checkMutable(selector);
    if (key.isNil())
        throw core::InvalidArgumentException(dictionaryPrefix(selector) + "attempt to insert nil key");
    if (object.isNil())
        throw core::InvalidArgumentException(dictionaryPrefix(selector) +
                                             "attempt to insert nil value (key: " + key.description() + ")");
    resizeIfNeccessary();
    // Strings never change, so the key's copy is the key itself.
    addObject(key, keyHash(key), object);
    mutated();
}

void HXJCDictionary::removeObjectForKey(const HXJCValue& key) {
    const char* selector = "removeObjectForKey:";
    checkMutable(selector);
    if (key.isNil())
        throw core::InvalidArgumentException(dictionaryPrefix(selector) + "attempt to remove nil key");
    std::optional<std::uint32_t> slot = slotForKey(key, keyHash(key));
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
    for (const Slot& entry : m_slots)
        if (!entry.key.isNil())
            entries.emplace_back(entry.key.isString() ? entry.key.asString() : entry.key.description(),
                                 entry.object.toValue());
    return core::Value::dictionary(std::move(entries));
}

} // namespace lirvo
