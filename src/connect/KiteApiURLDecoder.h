#pragma once

#include "core/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// A URL from Kite taken apart: scheme, host, path and the query split at "&"
// and each part at its first "=" (a part without "=" is skipped; nothing is
// unescaped; a later key replaces an earlier one).
class KiteApiURLDecoder final {
public:
    static std::shared_ptr<KiteApiURLDecoder> decoderWithUrl(const std::optional<std::string>& url);

    std::string scheme;
    std::string host;
    std::string path;
    const core::Value& queryItem() const { return m_queryItem; }

private:
    core::Value m_queryItem = core::Value::dictionary();
};

} // namespace lirvo
