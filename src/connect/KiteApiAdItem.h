#pragma once

#include "core/Bytes.h"
#include "core/Coding.h"

#include <memory>
#include <optional>
#include <string>

namespace core {
class KeyedUnarchiver;
}

namespace lirvo {

// An advertisement item on Kite's shared board. Archived as "version" 1,
// "title", "desc", "imgdata", "target"; another version reads as an empty item.
class KiteApiAdItem final : public core::Coding {
public:
    static constexpr const char* kClassName = "KiteApiAdItem";

    std::optional<std::string> title;
    std::optional<std::string> description;
    std::optional<core::Bytes> imageData;
    std::optional<std::string> target; // absolute URL text

    std::vector<std::string> classChain() const override { return {kClassName}; }
    void encodeWithCoder(core::KeyedArchiver& coder) const override;
    static std::shared_ptr<core::Coding> initWithCoder(core::KeyedUnarchiver& coder);
};

} // namespace lirvo
