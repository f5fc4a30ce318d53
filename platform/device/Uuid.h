#pragma once

#include <string>

namespace device {

// Universally unique identifiers in the platform's canonical text form.
class Uuid final {
public:
    Uuid() = delete;

    // A new random (version 4) identifier: 36 characters, upper-case
    // hexadecimal digits in groups of 8, 4, 4, 4 and 12 joined by "-".
    static std::string createString();
};

} // namespace device
