/*
 * Keeps an event's start time and attribute pairs, then flattens them into one dictionary for
 * sending. `attributes` copies the stored duration and does not measure it, so `updateDu` belongs
 * at the event's end, before that call.
 */
#include "analytics/USTEkv.h"

#include "analytics/USTUtil.h"
#include "analytics/UsageStatsState.h"
#include "core/Clock.h"

namespace lirvo {

// Anything but a dictionary becomes an empty one, so `attributes` can walk the entries without
// checking.
USTEkv::USTEkv(std::string id, std::string key, core::Value values)
    : m_ts(core::Clock::now().timeIntervalSince1970())
    , m_id(std::move(id))
    , m_key(std::move(key))
    , m_values(values.isDictionary() ? values.mutableCopy() : core::Value::dictionary()) {}

void USTEkv::updateDu() {
    m_du = USTUtil::millisecondsBetween(m_ts, core::Clock::now().timeIntervalSince1970());
}

core::Value USTEkv::attributes() const {
    core::Value dictionary = core::Value::dictionary();
    dictionary.set("id", core::Value(m_id));
    dictionary.set("ts", core::Value(m_ts));
    std::size_t taken = 0;
    for (const auto& [key, value] : m_values.entries()) {
        // The count is compared before it rises: ten entries pass, the eleventh ends the loop.
        if (taken++ == kMaxPairs)
            break;
        if (value.isString()) {
            dictionary.set(USTUtil::getString(key, kMaxKeyBytes),
                           core::Value(USTUtil::getString(value.asString(), kMaxValueBytes)));
        } else {
            UsageStatsLog(
                "(Warning) UsageStats event's keys and values must be string ,key's max length 64 and "
                "value's max length 256");
            // A value that is not text still travels, with its key uncut.
            dictionary.set(key, value);
        }
    }
    if (m_du >= 1)
        dictionary.set("du", core::Value(static_cast<long long>(m_du)));
    return dictionary;
}

} // namespace lirvo
