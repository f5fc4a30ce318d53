#pragma once

#include "connect/HXJCValue.h"

#include <string>

namespace lirvo {

// A delegate that formats objects the codec's encoder cannot write, through
// a method named by a selector (the serializer asks whether it responds).
class HXJCSerializerDelegate {
public:
    virtual ~HXJCSerializerDelegate() = default;
    virtual bool respondsToSelector(const std::string& selector) const = 0;
    // The replacement for the object; nil for none.
    virtual HXJCValue performSelector(const std::string& selector, const HXJCValue& object) = 0;
};

} // namespace lirvo
