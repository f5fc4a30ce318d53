#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace core {

// Checks property-list bytes from outside before the library parser sees
// them. The parser handles damaged bytes well, but it recurses once per
// nesting level (a few thousand nested arrays exhaust the stack when the tree
// is freed) and expands every reference of a binary list afresh (a list of
// forty arrays, each holding the next one twice, stands for 2^40 objects;
// sixteen over one string of 1 KiB, for 64 MiB of copies of it). The guard
// rejects both shapes, counting what a list stands for in objects and in
// bytes, and the structurally broken binary lists, in time linear in the
// input.
class PropertyListGuard final {
public:
    static constexpr std::size_t kMaxNestingDepth = 512; // containers within containers
    // Objects a binary list may stand for beyond the ones it stores.
    static constexpr std::uint64_t kMaxSharedExpansion = 1u << 20;
    // Bytes a binary list may stand for once every reference is copied, as
    // the parser copies it (each object a little, a string, data or key its
    // length, a container its entries): the larger of kExpandedBytesPerByte
    // times its own size and kExpandedBytesAllowance. A list without shared
    // objects stands for a few times its size at most; what the app writes
    // (equal strings and keys kept once) stays far within.
    static constexpr std::uint64_t kExpandedBytesPerByte = 32;
    static constexpr std::uint64_t kExpandedBytesAllowance = 4u << 20;
    static constexpr std::uint64_t maxExpandedBytes(std::size_t length) {
        return std::max<std::uint64_t>(kExpandedBytesPerByte * length, kExpandedBytesAllowance);
    }

    // True when the bytes may go to the parser; otherwise *reason says why.
    static bool checkBinary(const std::uint8_t* bytes, std::size_t length, std::string* reason);
    static bool checkXml(const std::uint8_t* bytes, std::size_t length, std::string* reason);
};

} // namespace core
