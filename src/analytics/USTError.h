#pragma once

#include "analytics/USTBaseEvent.h"

namespace lirvo {

// A crash: what the app was doing when it ended.
class USTError final : public USTBaseEvent {
public:
    explicit USTError(std::string context = "")
        : USTBaseEvent("error")
        , m_context(std::move(context)) {}

    const std::string& context() const { return m_context; }
    void setContext(std::string context) { m_context = std::move(context); }

    // Base plus "message_type" "error", "context" and the current span's "session_id".
    core::Value attributes() const override;

private:
    std::string m_context;
};

} // namespace lirvo
