/*
 * Holds a file's bytes with its extension; the check in FNMessageLimits.cpp needs fileData to be
 * set, while an absent extension passes.
 */
#pragma once

#include "core/Bytes.h"
#include "social/FNObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// A media object (transferred as object type 6).
class FNFileObject : public FNObject {
public:
    static constexpr std::uint32_t kObjectType = 6;
    static std::shared_ptr<FNFileObject> object() { return std::make_shared<FNFileObject>(); }

    std::optional<std::string> fileExtension;
    std::optional<core::Bytes> fileData;
};
} // namespace lirvo
