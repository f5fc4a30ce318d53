/*
 * Builds the dictionary of a counted or timed event on top of the base fields, leaving out several
 * that are unset. The duration is copied in and not computed there, so `updateDu` or `setDu` has
 * to come before `attributes`.
 */
#include "analytics/USTEvent.h"

#include "analytics/USTUtil.h"
#include "analytics/UsageStatsState.h"
#include "core/Clock.h"
#include "core/Log.h"

namespace lirvo {

void USTEvent::updateDu() {
    m_du = USTUtil::millisecondsBetween(ts(), core::Clock::now().timeIntervalSince1970());
}

core::Value USTEvent::attributes() const {
    core::Value dictionary = USTBaseEvent::attributes();
    if (m_label && !m_label->empty()) {
        std::string label = *m_label;
        if (label.size() > static_cast<std::size_t>(kMaxLabelBytes)) {
            // Told whatever the log switch: the collector would refuse it whole.
            core::Log::line("(Warning) UsageStats event label (" + label + ") max bytes length > " +
                            std::to_string(kMaxLabelBytes));
            // `getString` cuts between characters, so the result may be a few bytes under 256.
            label = USTUtil::getString(label, kMaxLabelBytes);
        }
        dictionary.set("label", core::Value(label));
    }
    if (m_values.isDictionary() && !m_values.empty())
        dictionary.set("values", m_values.mutableCopy());
    if (ts() != 0)
        dictionary.set("ts", core::Value(ts()));
    dictionary.set("tag", core::Value(m_eventId));
    if (m_acc >= 1)
        dictionary.set("acc", core::Value(static_cast<int>(m_acc)));
    // Below 1 covers both an unset duration and a clock that went backwards.
    if (m_du >= 1)
        dictionary.set("du", core::Value(static_cast<long long>(m_du)));
    // Replaces the session id of the base dictionary, if one was set.
    dictionary.set("session_id", core::Value(UsageStatsState::shared()->sessionID()));
    return dictionary;
}

} // namespace lirvo
