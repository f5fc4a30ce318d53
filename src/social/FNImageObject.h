/*
 * Holds a picture as bytes or as a URL; the check in FNMessageLimits.cpp needs one of them and
 * measures both.
 */
#pragma once

#include "core/Bytes.h"
#include "social/FNObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// A media object (transferred as object type 2).
class FNImageObject : public FNObject {
public:
    static constexpr std::uint32_t kObjectType = 2;
    static std::shared_ptr<FNImageObject> object() { return std::make_shared<FNImageObject>(); }

    std::optional<core::Bytes> imageData;
    std::optional<std::string> imageUrl;
};
} // namespace lirvo
