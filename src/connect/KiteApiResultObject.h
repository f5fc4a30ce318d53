#pragma once

#include "connect/KiteApiObject.h"

namespace lirvo {

// Kite's answer to a share, or the web share page's.
class KiteApiResultObject final : public KiteApiObject {
public:
    std::optional<std::string> error;
    std::optional<std::string> errorDescription;
    std::optional<std::string> extendInfo;

    Kind kind() const override { return Kind::Result; }
    const char* className() const override { return "KiteApiResultObject"; }
};

} // namespace lirvo
