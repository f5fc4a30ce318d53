#pragma once

#include "core/Coding.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace core {
class KeyedUnarchiver;
}

namespace lirvo {

// An application's setting as the Finch app keeps it: which app, which user
// (open id), its flags and whether the user added it. Keyed-archivable.
class AppSettingItem final : public core::Coding {
public:
    static constexpr const char* kClassName = "AppSettingItem";

    std::optional<std::string> appID;
    std::optional<std::string> openID;
    std::uint32_t flag{0};
    bool appAddedByUser{false};

    std::vector<std::string> classChain() const override { return {kClassName}; }
    void encodeWithCoder(core::KeyedArchiver& coder) const override;
    static std::shared_ptr<core::Coding> initWithCoder(core::KeyedUnarchiver& coder);
    // Lets archives name the class (done once; registering again is harmless).
    static void registerClass();
};

} // namespace lirvo
