#pragma once

#include <string>
#include <vector>

namespace core {

class KeyedArchiver;

// An object of the application's own that the keyed archiver can write (the
// platform's coding protocol). It names its class and writes its fields into
// the coder; reading one back goes through the factory registered for its
// class name in CodingRegistry, which reads the same fields from the
// unarchiver.
class Coding {
public:
    virtual ~Coding() = default;

    // The class's own name first, then its ancestors, nearest first. The root
    // "NSObject" may be left out: the archiver ends every chain with it.
    virtual std::vector<std::string> classChain() const = 0;
    virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
};

} // namespace core
