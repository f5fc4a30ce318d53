#pragma once

#include "core/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// A URL the Kite side opened, taken apart: scheme, host, the path without
// its leading "/" (none when the path is shorter than two characters) and
// the query items (cut at "&", each piece at its first "=", a piece without
// "=" skipped, a later key replacing an earlier one, nothing unescaped).
class HeronUrlDecoder final {
public:
    // None for no URL or text that is no URL.
    static std::shared_ptr<HeronUrlDecoder> decoderWithUrl(const std::optional<std::string>& url);

    const std::optional<std::string>& scheme() const { return m_scheme; }
    void setScheme(std::optional<std::string> scheme) { m_scheme = std::move(scheme); }
    const std::optional<std::string>& host() const { return m_host; }
    void setHost(std::optional<std::string> host) { m_host = std::move(host); }
    const std::optional<std::string>& path() const { return m_path; }
    void setPath(std::optional<std::string> path) { m_path = std::move(path); }
    // Query key -> value (text); empty, never null.
    const core::Value& queryItem() const { return m_queryItem; }

private:
    std::optional<std::string> m_scheme;
    std::optional<std::string> m_host;
    std::optional<std::string> m_path;
    core::Value m_queryItem = core::Value::dictionary();
};

} // namespace lirvo
