/*
 * Keeps the newest engine and application configurations and puts them into effect. Stored ones
 * come in through initSingleton, received ones through updateOnlineConfig and updateConfig, and
 * both paths end in setConfig, which parses the content and either adjusts MHAConfig or replaces
 * the application properties. The versions held decide whether a received entry is taken, and
 * encode reports them. Two locks are in use: g_makeLock for making and retiring the holder, m_lock
 * for its contents.
 */
#include "connect/MHADataConfigHolder.h"

#include "connect/HXJCDictionary.h"
#include "connect/HXJSONDecoder.h"
#include "connect/MHAConfig.h"
#include "connect/MHAStore.h"
#include "core/Bytes.h"
#include "core/Exception.h"
#include "core/Log.h"
#include "device/DeviceFacts.h"

#include <atomic>

namespace lirvo {

namespace {

std::atomic<MHADataConfigHolder*> g_holder{nullptr};
std::mutex g_makeLock; // held while the holder is made, so a second caller waits for it
// Holders a test reset retired: kept reachable, since a queued block may still read one.
std::vector<MHADataConfigHolder*>& retiredHolders() {
    // A reference to a heap vector, so no destructor runs at exit. Access is under g_makeLock,
    // which resetForTesting holds.
    static auto& retired = *new std::vector<MHADataConfigHolder*>();
    return retired;
}

std::string describe(const HXJCValue& value) {
    return value.description();
}

} // namespace

// The block runs with g_makeLock held, so it must not call initSingleton or resetForTesting;
// getInstance takes no lock and already returns the holder there.
MHADataConfigHolder& MHADataConfigHolder::initSingleton(const std::function<void()>& block) {
    std::lock_guard lock(g_makeLock);
    if (g_holder.load() == nullptr) {
        auto* holder = new MHADataConfigHolder(); // never released: queues may use it at exit
        MHAStore::getInstance().loadConfig(
            [holder](const std::shared_ptr<MHADataConfig>& config) { holder->setConfig(config); });
        // Published only after loadConfig has returned; until then getInstance gives null and
        // MHAConfig::getCustomProperty falls back to its default.
        g_holder = holder;
        if (block)
            block();
    }
    return *g_holder.load();
}

void MHADataConfigHolder::resetForTesting() {
    std::lock_guard lock(g_makeLock);
    if (MHADataConfigHolder* old = g_holder.exchange(nullptr))
        retiredHolders().push_back(old); // stays allocated: a queued block may still read it
}

MHADataConfigHolder* MHADataConfigHolder::getInstance() {
    return g_holder.load();
}

// The copy is made under the lock, since setConfig may replace the properties from another thread.
core::Value MHADataConfigHolder::getAppProperty(const std::string& key) const {
    std::lock_guard lock(m_lock);
    return m_appProperties[key].mutableCopy();
}

void MHADataConfigHolder::setConfig(const std::shared_ptr<MHADataConfig>& config) {
    if (!config)
        return;
    HXJCValue decoded;
    // Decoding can fail by a nil result or by an exception; either way the configuration held so
    // far stays in force.
    try {
        core::Error error;
        const core::Bytes bytes = core::bytesFromString(config->content);
        decoded = HXJSONDecoder::decoderWithParseOptions(0)->objectWithData(bytes, &error);
        if (decoded.isNil()) {
            core::Log::line("Decode response config JSON error :" + error.message);
            return;
        }
    } catch (const core::Exception& exception) {
        core::Log::line("Caught " + exception.name() + exception.reason());
        return;
    }
    HXJCDictionary* members = decoded.dictionary();
    if (members == nullptr) {
        core::Log::line("Not NSDictionary for decoded response config object:" + decoded.className());
        return;
    }
    if (config->type == MHADataConfig::kTypeSdk) {
        {
            // Held just for the pointer; the MHAConfig setters below need no m_lock.
            std::lock_guard lock(m_lock);
            m_sdkCfg = config;
        }
        // A missing, non-numeric or below 1 "rs" keeps the current strategy.
        const HXJCValue strategy = members->objectForKey("rs");
        if (strategy.isNumber() && strategy.asSigned() >= 1)
            MHAConfig::getInstance().setReportStrategy(static_cast<std::int32_t>(strategy.asSigned()));
        // Switches the engine off when the named version equals kEngineVersion or is later. No
        // branch here switches it on again.
        const HXJCValue hibernate = members->objectForKey("__HIBERNATE__");
        if (hibernate.isString() &&
            device::DeviceFacts::compareVersions(std::string(hibernate.asString()), kEngineVersion) >= 0)
            MHAConfig::getInstance().setStatEnable(false);
    } else if (config->type == MHADataConfig::kTypeApp) {
        // One lock for both, so the version reported by encode and the properties change together.
        // The new properties replace the old set whole; keys are not merged.
        std::lock_guard lock(m_lock);
        m_appCfg = config;
        m_appProperties = decoded.toValue();
    }
}

std::shared_ptr<MHADataConfig> MHADataConfigHolder::getConfig(std::uint32_t type) const {
    std::lock_guard lock(m_lock);
    if (type == MHADataConfig::kTypeSdk)
        return m_sdkCfg;
    if (type == MHADataConfig::kTypeApp)
        return m_appCfg;
    return nullptr;
}

// Must be called without m_lock held, since getConfig and setConfig each take it.
void MHADataConfigHolder::updateConfig(const HXJCValue& dictionary, std::uint32_t type) {
    MHAConfig::logDebug("Start update configuration from MHA's reponse content");
    auto config = std::make_shared<MHADataConfig>();
    if (!config->decode(dictionary)) {
        core::Log::line("[ERROR]Failed to decode config for " + describe(dictionary));
        return;
    }
    config->type = type;
    std::shared_ptr<MHADataConfig> held = getConfig(type);
    // With nothing held the version counts as 0, so a first entry needs at least version 1. With 3
    // held, 4 is applied and stored, while 3 or 2 is only logged.
    const std::uint32_t heldVersion = held ? held->version : 0;
    if (heldVersion < config->version) {
        setConfig(config);
        MHAStore::getInstance().storeConfig(config);
    } else {
        MHAConfig::logDebug("[WARN]Local has version:" + std::to_string(heldVersion) +
                            " for config:" + std::to_string(type) +
                            ", while remote has version:" + std::to_string(config->version));
    }
}

void MHADataConfigHolder::updateOnlineConfig(const HXJCValue& reply) {
    HXJCDictionary* members = reply.dictionary();
    if (members == nullptr)
        return;
    const HXJCValue cfg = members->objectForKey("cfg");
    HXJCDictionary* entries = cfg.dictionary();
    if (entries == nullptr)
        return;
    // The keys "1" and "2" match kTypeSdk and kTypeApp. Each entry is handled on its own, so one
    // that is absent or refused does not stop the other.
    const HXJCValue sdk = entries->objectForKey("1");
    if (sdk.dictionary() != nullptr)
        updateConfig(sdk, MHADataConfig::kTypeSdk);
    const HXJCValue app = entries->objectForKey("2");
    if (app.dictionary() != nullptr)
        updateConfig(app, MHADataConfig::kTypeApp);
}

// Both entries are always written, empty when nothing is held: engine version 4 and no application
// configuration give {"1": {"v": 4}, "2": {}}.
void MHADataConfigHolder::encode(core::Value& dictionary) const {
    std::lock_guard lock(m_lock);
    core::Value sdk = core::Value::dictionary();
    if (m_sdkCfg)
        m_sdkCfg->encodeWithNoContent(sdk);
    core::Value app = core::Value::dictionary();
    if (m_appCfg)
        m_appCfg->encodeWithNoContent(app);
    dictionary.set("cfg", core::Value::dictionary({{"1", sdk}, {"2", app}}));
}

} // namespace lirvo
