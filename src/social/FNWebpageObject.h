#pragma once

#include "core/Bytes.h"
#include "social/FNObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// A media object (transferred as object type 5).
class FNWebpageObject : public FNObject {
public:
    static constexpr std::uint32_t kObjectType = 5;
    static std::shared_ptr<FNWebpageObject> object() { return std::make_shared<FNWebpageObject>(); }

    std::optional<std::string> webpageUrl;
};
} // namespace lirvo
