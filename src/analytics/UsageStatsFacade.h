#pragma once

// What the analytics facade's files share: its process-wide state (`Facade`) and the small
// helpers that reach it, the records and the shared state. Only the facade's own sources
// (UsageStats*.cpp) include this.

#include "analytics/UsageStats.h"
#include "analytics/UsageStatsDelegate.h"
#include "analytics/UsageStatsInternal.h"
#include "analytics/UsageStatsState.h"
#include "core/Clock.h"
#include "core/NotificationCenter.h"
#include "core/Timer.h"
#include "core/Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lirvo::usagestats_facade {

// The facade's process-wide state beyond what records and the header read
// (`UsageStatsState`).
struct Facade {
    std::mutex lock; // guards everything below
    std::shared_ptr<UsageStats> instance{std::make_shared<UsageStats>()};
    bool crashReport{true};
    double interval{10.0};
    int givenPolicy{0};
    bool launched{false};
    bool sessionStarted{false};
    bool observersInstalled{false};
    double latitude{0};
    double longitude{0};
    std::int64_t fixTime{0};
    core::Value pageViews{core::Value::array()};
    std::map<std::string, double> pageViewStarts;
    std::string updateTitle;
    std::string updateCancel;
    std::string updateOK;
    std::optional<std::string> updateURL;
    std::function<void(const core::Value&)> updateSelector;
    std::weak_ptr<UsageStatsDelegate> delegate;
    bool delegateHas[6]{};
    std::vector<std::shared_ptr<core::NotificationObserver>> sessionObservers;
    std::shared_ptr<core::NotificationObserver> crashObserver;
    std::shared_ptr<core::Timer> ensureTimer;
    std::shared_ptr<core::Timer> installTimer;

    Facade() {
        // The bundle carries no translations of these: the built-in texts.
        updateTitle = "有可用的新版本";
        updateCancel = "忽略此版本";
        updateOK = "访问 Store";
    }
    // What it scheduled goes with it, as its observers do: a reset facade's
    // first-launch check or handler install never runs into the next one.
    ~Facade() {
        for (const auto& timer : {ensureTimer, installTimer})
            if (timer)
                timer->invalidate();
    }
};

enum DelegateFlag { kHasAppKey, kHasChannelId, kHasGender, kHasUserId, kHasAge, kHasAppUpdate };
inline constexpr const char* kDelegateSelectors[] = {"appKey",  "channelId", "gender",
                                                     "user_id", "age",       "appUpdate:"};

inline std::mutex& facadeLock() {
    static auto* lock = new std::mutex; // never destroyed: queues may ask late
    return *lock;
}

inline std::shared_ptr<Facade>& facadeSlot() {
    static auto* slot = new std::shared_ptr<Facade>(std::make_shared<Facade>());
    return *slot;
}

inline std::shared_ptr<Facade> facade() {
    std::lock_guard guard(facadeLock());
    return facadeSlot();
}

inline std::shared_ptr<UsageStatsState> state() {
    return UsageStatsState::shared();
}

inline std::shared_ptr<UsageStatsInternal> internal() {
    return UsageStatsInternal::sharedInternal();
}

inline double nowSeconds() {
    return core::Clock::now().timeIntervalSince1970();
}

inline std::string describe(const core::Value& value) {
    return value.isString() ? value.asString() : value.description();
}

inline std::shared_ptr<UsageStatsDelegate> delegateIf(DelegateFlag flag) {
    auto f = facade();
    std::lock_guard guard(f->lock);
    if (!f->delegateHas[flag])
        return nullptr;
    return f->delegate.lock();
}

} // namespace lirvo::usagestats_facade
