#pragma once

#include "core/Bytes.h"
#include "core/Coding.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace core {
class KeyedUnarchiver;
}

namespace lirvo {

// The application's registration record on Kite's registration board: its
// Kite scheme, names, version and up to two icons (file name to bytes).
// Reading takes the strings and icons only when "ApiVersion" is at least 1.
class KitePluginMetadata final : public core::Coding {
public:
    static constexpr const char* kClassName = "KitePluginMetadata";

    std::int32_t ApiVersion{1};
    std::optional<std::string> scheme;
    std::optional<std::string> displayName;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> version;
    std::map<std::string, core::Bytes> iconFiles;

    // "ApiVersion: 1\nscheme: ...\n...iconFiles:\n{\niconname: N\niconsize: S\n}".
    std::string description() const;

    std::vector<std::string> classChain() const override { return {kClassName}; }
    void encodeWithCoder(core::KeyedArchiver& coder) const override;
    static std::shared_ptr<core::Coding> initWithCoder(core::KeyedUnarchiver& coder);
};

} // namespace lirvo
