#pragma once

#include "connect/HXJCValue.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace lirvo {

class HXJCDictionary;

// The keys of a codec dictionary in slot order; it holds the dictionary.
class HXJCDictionaryEnumerator final {
public:
    // Holds the dictionary (a dictionary value).
    explicit HXJCDictionaryEnumerator(HXJCValue dictionary);

    // The key of the next occupied slot, or nil when the slots are exhausted.
    HXJCValue nextObject();
    // All the keys still to come.
    std::vector<HXJCValue> allObjects();

private:
    HXJCValue m_holder;
    HXJCDictionary* m_collection;
    std::uint32_t m_nextObject{0}; // slot index to look at next
};

} // namespace lirvo
