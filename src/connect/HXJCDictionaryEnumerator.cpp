/*
 * Walks a dictionary's slots by index and hands out the key of each occupied one, ending with nil.
 */
#include "connect/HXJCDictionaryEnumerator.h"

#include "connect/HXJCDictionary.h"

namespace lirvo {

// m_holder is declared first and so is set before m_collection is read from it.
HXJCDictionaryEnumerator::HXJCDictionaryEnumerator(HXJCValue dictionary)
    : m_holder(std::move(dictionary))
    , m_collection(m_holder.dictionary()) {}

HXJCValue HXJCDictionaryEnumerator::nextObject() {
    if (!m_collection)
        return HXJCValue();
    while (m_nextObject < m_collection->capacity()) {
        const HXJCValue key = m_collection->keyInSlot(m_nextObject++);
        if (!key.isNil())
            return key;
    }
    return HXJCValue();
}

std::vector<HXJCValue> HXJCDictionaryEnumerator::allObjects() {
    std::vector<HXJCValue> keys;
    // Moves the same position as nextObject, so a second call finds nothing left.
    for (HXJCValue key = nextObject(); !key.isNil(); key = nextObject())
        keys.push_back(key);
    return keys;
}

} // namespace lirvo
