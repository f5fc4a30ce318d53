#pragma once

#include "core/Value.h"
#include "service/LirvoVersionManagerDelegate.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace lirvo {

// Three jobs that must not hold up the screens, each on a short background
// thread of its own with synchronous requests: the device statistics and the
// version check (together, each time the application becomes active), and
// the city of a position. Results reach the delegate on the main thread; the
// job thread waits until the delegate has run.
//
// One shared instance at a time, owned jointly by the callers and the jobs,
// so a screen that holds it, or a job that ends, never leaves it dangling.
// The end of a version check lets go of the shared instance; the next
// shared() makes a new one with its caller as delegate.
class LirvoVersionManager final : public std::enable_shared_from_this<LirvoVersionManager> {
    struct Private {};

public:
    static constexpr const char* kStatisticsPath = "/v20/app_Tongji.php";
    static constexpr const char* kCheckUpdatePath = "/v20/AppCheckUpdate.php";
    static constexpr const char* kCheckedOsName = "iphone";
    static constexpr double kLocationTimeOutSeconds = 3.0;
    // Where a newer version is, when the service names no address.
    static constexpr const char* kStorePageAddressKey = "StorePageAddress";
    static constexpr const char* kDefaultStorePageAddress = "http://www.lirvo.example/store/lirvo";

    // The shared instance; made with this delegate when there is none. An
    // existing instance keeps the delegate it was made with.
    static std::shared_ptr<LirvoVersionManager> shared(std::weak_ptr<LirvoVersionManagerDelegate> delegate);
    // A manager of its own (the shared one is made with it).
    static std::shared_ptr<LirvoVersionManager>
    createWithDelegate(std::weak_ptr<LirvoVersionManagerDelegate> delegate);

    LirvoVersionManager(Private, std::weak_ptr<LirvoVersionManagerDelegate> delegate);
    LirvoVersionManager(const LirvoVersionManager&) = delete;
    LirvoVersionManager& operator=(const LirvoVersionManager&) = delete;

    // Starts the statistics report and then the version check on a new
    // background thread; returns at once. Both announce the bundle's version
    // (SystemObject::getAppVersion). Neither is sent while another
    // request of the process is on the network; the check still reports.
    void checkVersionUpdate();
    // Starts asking for the city of the dictionary's "lat" and "lng" on a new
    // background thread; returns at once. Sent only while the internet can be
    // reached, with a 3-second time-out; only a successful answer is reported.
    void getMyLoaction(const core::Value& dic);

    std::shared_ptr<LirvoVersionManagerDelegate> delegate() const { return m_delegate.lock(); }

    // The last version answer, until the next check resets it.
    bool needUpdate() const;
    bool enforceUpdate() const;
    std::string updateUrl() const;
    std::string updateMsg() const;
    std::string updateVers() const;

    static std::string storePageAddress();

    // Background jobs that have not ended yet (of every manager).
    static std::size_t runningJobs();
    // Waits for every job thread started so far. Call it from the main thread
    // only when runningJobs() is 0, or from another thread: a job waits for
    // the main thread to run its delegate.
    static void joinJobs();
    // Lets go of the shared instance, so the next shared() makes a new one.
    static void resetSharedForTesting();

private:
    struct VersionResult {
        bool needUpdate{false};
        bool enforceUpdate{false};
        std::string updateUrl;
        std::string updateMsg;
        std::string updateVers;
    };

    // ---- on the job threads ----
    void postRequest();
    void registAndUpdateDeviceInfo();
    void checkVersion();
    void myLocation(const core::Value& dic);
    // ---- on the main thread ----
    void report();
    void report2(const core::Value& result);

    VersionResult result() const;
    void setResult(VersionResult result);
    // The shared instance lets go of this manager, unless it is another one by now.
    void dropShared();

    // The screen or application delegate that asked; never owned here.
    const std::weak_ptr<LirvoVersionManagerDelegate> m_delegate;

    // Written by the version job, read on the main thread.
    mutable std::mutex m_resultLock;
    VersionResult m_result;
};

} // namespace lirvo
