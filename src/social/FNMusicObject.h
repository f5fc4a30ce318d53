/*
 * Holds up to four URLs for a piece of music; the check in FNMessageLimits.cpp needs musicUrl, and
 * the other three may be absent but have the same length limit.
 */
#pragma once

#include "core/Bytes.h"
#include "social/FNObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// A media object (transferred as object type 3).
class FNMusicObject : public FNObject {
public:
    static constexpr std::uint32_t kObjectType = 3;
    static std::shared_ptr<FNMusicObject> object() { return std::make_shared<FNMusicObject>(); }

    std::optional<std::string> musicUrl;
    std::optional<std::string> musicLowBandUrl;
    std::optional<std::string> musicDataUrl;
    std::optional<std::string> musicLowBandDataUrl;
};
} // namespace lirvo
