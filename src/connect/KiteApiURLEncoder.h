#pragma once

#include "core/Value.h"

#include <optional>
#include <string>

namespace lirvo {

// Builds scheme://host/path?key=value&key=value with keys and values
// inserted as they are (no percent-escaping); none without a scheme.
class KiteApiURLEncoder final {
public:
    KiteApiURLEncoder() = delete;
    static std::optional<std::string> urlWithScheme(const std::string& scheme,
                                                    const std::optional<std::string>& host,
                                                    const std::optional<std::string>& path,
                                                    const core::Value& queryItem);
};

} // namespace lirvo
