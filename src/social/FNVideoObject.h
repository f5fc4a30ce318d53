/*
 * Holds a video's URL and a low-band one; the check in FNMessageLimits.cpp needs videoUrl, and the
 * second may be absent.
 */
#pragma once

#include "core/Bytes.h"
#include "social/FNObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// A media object (transferred as object type 4).
class FNVideoObject : public FNObject {
public:
    static constexpr std::uint32_t kObjectType = 4;
    static std::shared_ptr<FNVideoObject> object() { return std::make_shared<FNVideoObject>(); }

    std::optional<std::string> videoUrl;
    std::optional<std::string> videoLowBandUrl;
};
} // namespace lirvo
