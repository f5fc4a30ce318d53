#pragma once

#include <functional>
#include <memory>
#include <string>

namespace core {

class Coding;
class KeyedUnarchiver;

// Class name -> the factory that makes an object of that class from an
// unarchiver positioned on its archived fields (the platform's initWithCoder:).
// Process-wide; a class is known to unarchivers once registered here, and an
// unarchive still decodes it only when the caller names it as accepted.
class CodingRegistry final {
public:
    // Reads the object's fields from the coder; null when the fields do not
    // make an object (the object then reads as null).
    using Factory = std::function<std::shared_ptr<Coding>(KeyedUnarchiver& coder)>;

    // A later registration under the same name replaces the earlier one.
    static void registerClass(const std::string& className, Factory factory);
    static bool isRegistered(const std::string& className);
    // Empty when no class of that name is registered.
    static Factory factoryForClass(const std::string& className);
};

} // namespace core
