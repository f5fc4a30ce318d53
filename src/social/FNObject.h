#pragma once

#include <memory>

namespace lirvo {

// The root of the Finch interface's objects: messages and media objects are
// told apart by their class, as the transfer checks them.
class FNObject {
public:
    virtual ~FNObject() = default;
};

using FNObjectPtr = std::shared_ptr<FNObject>;

} // namespace lirvo
