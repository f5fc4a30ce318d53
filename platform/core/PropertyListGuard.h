#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace core {

// Checks property-list bytes from outside before the library parser sees
// them. The parser handles damaged bytes well, but it recurses once per
// nesting level (a few thousand nested arrays exhaust the stack when the tree
// is freed) and expands every reference of a binary list afresh (a list of
// forty arrays, each holding the next one twice, stands for 2^40 objects).
// The guard rejects both shapes, and the structurally broken binary lists,
// in time linear in the input.
class PropertyListGuard final {
public:
    static constexpr std::size_t kMaxNestingDepth = 512; // containers within containers
    // Objects a binary list may stand for beyond the ones it stores.
    static constexpr std::uint64_t kMaxSharedExpansion = 1u << 20;

    // True when the bytes may go to the parser; otherwise *reason says why.
    static bool checkBinary(const std::uint8_t* bytes, std::size_t length, std::string* reason);
    static bool checkXml(const std::uint8_t* bytes, std::size_t length, std::string* reason);
};

} // namespace core
