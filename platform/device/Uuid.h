#pragma once

#include <cstdint>
#include <string>

namespace device {

// Universally unique identifiers in the platform's canonical text form.
class Uuid final {
public:
    Uuid() = delete;

    // A new random (version 4) identifier: 36 characters, upper-case
    // hexadecimal digits in groups of 8, 4, 4, 4 and 12 joined by "-".
    static std::string createString();
    // The canonical text of 16 given bytes (the same form, the bytes as they are).
    static std::string stringFromBytes(const std::uint8_t* bytes);
};

} // namespace device
