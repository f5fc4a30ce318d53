#pragma once

#include "core/Bytes.h"
#include "social/FNObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// A media object (transferred as object type 8).
class FNEmoticonObject : public FNObject {
public:
    static constexpr std::uint32_t kObjectType = 8;
    static std::shared_ptr<FNEmoticonObject> object() { return std::make_shared<FNEmoticonObject>(); }

    std::optional<core::Bytes> emoticonData;
};
} // namespace lirvo
