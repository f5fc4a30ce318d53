/*
 * Keeps the engine's settings in one shared instance. The text settings are copied out under
 * m_lock, so a caller keeps its own string while another thread replaces the setting. Custom
 * properties are not held here but asked of MHADataConfigHolder on each call. Debug lines depend
 * on the debugEnable switch, plain ones do not.
 */
#include "connect/MHAConfig.h"

#include "connect/MHADataConfigHolder.h"
#include "core/Log.h"

namespace lirvo {

MHAConfig& MHAConfig::getInstance() {
    static MHAConfig* const instance = new MHAConfig(); // never released: queues may use it at exit
    return *instance;
}

std::string MHAConfig::channel() const {
    std::lock_guard lock(m_lock);
    return m_channel;
}

void MHAConfig::setChannel(std::string channel) {
    std::lock_guard lock(m_lock);
    m_channel = std::move(channel);
}

std::optional<std::string> MHAConfig::appkey() const {
    std::lock_guard lock(m_lock);
    return m_appkey;
}

void MHAConfig::setAppkey(std::optional<std::string> appkey) {
    std::lock_guard lock(m_lock);
    m_appkey = std::move(appkey);
}

std::optional<std::string> MHAConfig::kite() const {
    std::lock_guard lock(m_lock);
    return m_kite;
}

void MHAConfig::setKite(std::optional<std::string> kite) {
    std::lock_guard lock(m_lock);
    m_kite = std::move(kite);
}

// A null value counts as missing and gives the default, as does a call before the holder is made.
core::Value MHAConfig::getCustomProperty(const std::string& key, core::Value defaultValue) const {
    MHADataConfigHolder* holder = MHADataConfigHolder::getInstance();
    if (holder == nullptr)
        return defaultValue;
    core::Value value = holder->getAppProperty(key);
    return value.isNull() ? defaultValue : value;
}

void MHAConfig::log(std::string_view line) {
    core::Log::line(line);
}

void MHAConfig::logDebug(std::string_view line) {
    if (getInstance().debugEnable())
        core::Log::line(line);
}

// Repeats the member initializers of the header, so a changed default must be changed in both
// places. The lock covers the texts only.
void MHAConfig::resetForTesting() {
    m_statEnable = true;
    m_debugEnable = false;
    m_sessionTimeoutSecs = 30;
    m_reportStrategy = 3;
    m_sendPeriodMinutes = 1440;
    m_minBatchReportCount = 30;
    m_maxLoadEventCount = 30;
    m_maxStoreEventCount = 1024;
    m_maxSendRetryCount = 3;
    m_maxParallelTimingEvents = 1024;
    m_smartReporting = true;
    m_autoExceptionCaught = true;
    std::lock_guard lock(m_lock);
    m_channel = "appstore";
    m_appkey.reset();
    m_kite.reset();
}

} // namespace lirvo
