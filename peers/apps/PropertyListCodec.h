#pragma once

#include "core/Bytes.h"
#include "core/Value.h"

#include <optional>
#include <string>

namespace apps {

// Plain property lists as a peer application reads and writes them, straight
// on libplist's nodes (never through the client's property-list code, so a
// fault on one side cannot hide behind the same fault on the other).
// Integers are signed 64-bit; dates keep their fraction in the binary form.
class PropertyListCodec final {
public:
    PropertyListCodec() = delete;

    static constexpr std::size_t kMaxNestingDepth = 512;

    // XML or binary; null with a reason for anything else (the bytes are
    // checked before the library sees them).
    static core::Value read(const core::Bytes& data, std::string* reason = nullptr);
    // The binary form (version 1.0); none with a reason when a member has no
    // property-list form (null, text that is not UTF-8, nesting past 512).
    static std::optional<core::Bytes> writeBinary(const core::Value& value, std::string* reason = nullptr);
};

} // namespace apps
