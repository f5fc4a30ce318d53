#pragma once

#include "core/Bytes.h"
#include "core/Value.h"
#include "ui/Image.h"

#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// The picture of a Robin message: its encoded bytes.
class RBImageObject final {
public:
    static constexpr std::size_t kMaxImageBytes = 10485760; // 10 MiB

    static std::shared_ptr<RBImageObject> object() { return std::make_shared<RBImageObject>(); }

    std::optional<core::Bytes> imageData;

    // The picture decoded from imageData; none without data or when it does not decode.
    ui::ImagePtr image() const;
    // None when acceptable, else the text of the first failing rule.
    std::optional<std::string> validate() const;

    // {"imageData"}; the key only when set.
    static core::Value dictionaryWithImageObject(const RBImageObject& image);
    // None without "imageData" (or when it holds no bytes).
    static std::shared_ptr<RBImageObject> imageObjectWithDictionary(const core::Value& dictionary);
};

} // namespace lirvo
