/*
 * Carries an extension payload as a URL, bytes or extInfo text; the check in FNMessageLimits.cpp
 * needs at least one of the three to be set.
 */
#pragma once

#include "core/Bytes.h"
#include "social/FNObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// A media object (transferred as object type 7).
class FNAppExtendObject : public FNObject {
public:
    static constexpr std::uint32_t kObjectType = 7;
    static std::shared_ptr<FNAppExtendObject> object() { return std::make_shared<FNAppExtendObject>(); }

    std::optional<std::string> extInfo;
    std::optional<core::Bytes> fileData;
    std::optional<std::string> url;
};
} // namespace lirvo
