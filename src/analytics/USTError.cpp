/*
 * Adds the crash context to the base dictionary, whose own session id gives way to the shared
 * state's current one.
 */
#include "analytics/USTError.h"

#include "analytics/UsageStatsState.h"

namespace lirvo {

core::Value USTError::attributes() const {
    core::Value dictionary = USTBaseEvent::attributes();
    dictionary.set("message_type", core::Value("error"));
    dictionary.set("context", core::Value(m_context));
    dictionary.set("session_id", core::Value(UsageStatsState::shared()->sessionID()));
    return dictionary;
}

} // namespace lirvo
