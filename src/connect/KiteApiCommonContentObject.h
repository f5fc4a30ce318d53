#pragma once

#include "connect/KiteApiObject.h"
#include "core/Bytes.h"
#include "core/Value.h"

#include <cstdint>
#include <vector>

namespace lirvo {

// Texts and pictures laid out by Kite (at most one of each).
class KiteApiCommonContentObject final : public KiteApiObject {
public:
    std::uint32_t layoutType{0};
    std::optional<core::Bytes> previewImageData;
    std::optional<std::vector<std::string>> textArray;
    std::optional<std::vector<core::Bytes>> pictureDataArray;

    static std::shared_ptr<KiteApiCommonContentObject>
    objectWithLayoutType(std::uint32_t layoutType, std::optional<std::vector<std::string>> textArray,
                         std::optional<std::vector<core::Bytes>> pictureArray,
                         std::optional<core::Bytes> previewImageData);
    // {"textArray", "pictureArray", "layoutType", "previewimageData"}; a
    // missing array or preview is left out, "layoutType" is always there.
    core::Value toDictionary() const;
    // Null when both arrays are missing.
    static std::shared_ptr<KiteApiCommonContentObject> objectWithDictionary(const core::Value& dictionary);

    Kind kind() const override { return Kind::CommonContent; }
    const char* className() const override { return "KiteApiCommonContentObject"; }
};

} // namespace lirvo
