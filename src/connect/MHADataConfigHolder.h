#pragma once

#include "connect/HXJCValue.h"
#include "connect/MHADataConfig.h"
#include "core/Value.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace lirvo {

// The online configuration in force: the engine's own (type 1: "rs" the
// report strategy, "__HIBERNATE__" switching the engine off) and the
// application's properties (type 2). Made once by the engine's start; any
// thread.
class MHADataConfigHolder final {
public:
    // The engine's version, against which "__HIBERNATE__" is compared.
    static constexpr const char* kEngineVersion = "0.5.2";

    // Makes the holder once: applies every stored configuration, then runs
    // the block. Later calls return the holder and run nothing.
    static MHADataConfigHolder& initSingleton(const std::function<void()>& block);
    // Null before initSingleton.
    static MHADataConfigHolder* getInstance();
    // Tests: the next initSingleton makes a new holder from the store again.
    static void resetForTesting();

    MHADataConfigHolder(const MHADataConfigHolder&) = delete;
    MHADataConfigHolder& operator=(const MHADataConfigHolder&) = delete;

    core::Value getAppProperty(const std::string& key) const;
    // Applies one configuration (its content must decode to a dictionary).
    void setConfig(const std::shared_ptr<MHADataConfig>& config);
    // 1 the engine's, 2 the application's; null for none or another type.
    std::shared_ptr<MHADataConfig> getConfig(std::uint32_t type) const;
    // One entry of a reply's "cfg": applied and stored when newer than the one held.
    void updateConfig(const HXJCValue& dictionary, std::uint32_t type);
    // A whole reply that decoded to a dictionary.
    void updateOnlineConfig(const HXJCValue& reply);
    // Adds "cfg" = {"1": {"v": ...}, "2": {"v": ...}} to a session record.
    void encode(core::Value& dictionary) const;

private:
    MHADataConfigHolder() = default;

    mutable std::mutex m_lock; // guards the three below
    std::shared_ptr<MHADataConfig> m_sdkCfg;
    std::shared_ptr<MHADataConfig> m_appCfg;
    core::Value m_appProperties{core::Value::dictionary()};
};

} // namespace lirvo
