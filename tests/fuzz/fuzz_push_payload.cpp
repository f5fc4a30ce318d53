// Push notification payloads: the app, launched once (the guide seen,
// notifications wanted), hears a payload parsed from the input's JSON while
// active or as the tap that opens it (the first byte picks, and which alert
// button is pressed). Every request the app then makes is answered with the
// same input (FuzzReplies.h), so nothing leaves the machine. No crash, no
// leak, no hang; the app settles and goes back to its tabs.
//
// What an input costs is the app's own work: every other input returns from
// the background (the analytics' launch handling and the version check
// run), and the app settles, some 10 to 30 ms here. Two waits per input are
// gone: the reply's body file was flushed to the disk twice, and the settling
// looked at its conditions every 10 ms while those ended on other threads.
// 200 inputs took 15.4 s, now 3.9 s. In a long run the leak check libFuzzer
// makes of each new input (a heap of some hundreds of megabytes) costs about
// as much again.
//
// What grew from input to input: the usage analytics' unsent records. Each
// return from the background adds a launch and an end, and a reply made of
// the input is seldom one the analytics take as sent, so they piled up in
// memory and in their job file (some 200 bytes an input, the file read and
// written again at each return: a run slowed as it went). Each input starts
// with none, as a phone whose last upload went through.
#include "analytics/UsageStats.h"
#include "analytics/UsageStatsInternal.h"
#include "core/FileSystem.h"
#include "core/OperationQueue.h"
#include "core/RunLoop.h"
#include "core/UserDefaults.h"
#include "device/Keychain.h"
#include "foundation/json/Json.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzReplies.h"
#include "service/LirvoVersionManager.h"
#include "shell/AppDelegate.h"
#include "shell/AppNavigationController.h"
#include "support/ManualClock.h"
#include "support/TempHome.h"
#include "ui/Application.h"
#include "uitest/Alerts.h"
#include "uitest/AppEvents.h"
#include "uitest/Environment.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

namespace {

using fuzzing::check;
using namespace lirvo;

// Runs the main loop until `condition` holds, looking at least every
// millisecond. The launch handling of the usage analytics and the version
// check (both after each return from the background) end on threads of their
// own without waking the main loop: looked at every 10 ms, as the tests'
// support::spinMainUntil looks, most of an input's time went in those waits.
bool spinMainUntil(const std::function<bool()>& condition, double seconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(seconds));
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        core::RunLoop::main().runModeWithin(core::RunLoop::kDefaultMode, std::chrono::milliseconds(1));
    }
    return true;
}

// Drops the analytics' unsent records, in memory and on disk, once nothing of theirs is queued.
void forgetUnsentAnalytics() {
    core::FileSystem::removeItem(UsageStatsInternal::jobFilePath());
    UsageStatsInternal::resetSharedForTesting();
}

bool settle() {
    bool idle = spinMainUntil(
        [] {
            ui::test::settle();
            if (HTTPRequest::sharedQueue().operationCount() != 0 || HTTPRequest::isNetworkInUse() ||
                LirvoVersionManager::runningJobs() != 0 || UsageStats::busy())
                return false;
            return ui::test::settle() == 0;
        },
        30);
    ui::test::settle();
    LirvoVersionManager::joinJobs();
    return idle;
}

void closeAlerts(int button) {
    for (int i = 0; i < 16 && ui::test::topAlert(); ++i) {
        if (!ui::test::pressAlertButtonAtIndex(button))
            ui::test::pressAlertButtonAtIndex(0);
        settle();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static support::TempHome home;
    static support::ManualClock clock;
    static const auto cache = fuzzing::ReplyCache::install(home.path() + "/tmp");
    static const std::shared_ptr<AppDelegate> app = [] {
        ui::test::resetKit();
        ui::test::useTallScreen();
        ui::test::useSystemVersion("7.0");
        device::Keychain::setDefaultKeychain(device::Keychain::createInMemory());
        cache->setReply(200, "application/json;charset=utf-8", core::bytesFromString("{}"));
        auto& defaults = core::UserDefaults::standard();
        defaults.setString(AppDelegate::kAppFirstGOKey, AppDelegate::kGuideSeenValue);
        defaults.setString(AppDelegate::kNotificationBoolKey, "yes");
        auto delegate = AppDelegate::create();
        check(ui::test::launch(delegate));
        settle();
        ui::test::advance(AppDelegate::kSplashFadeSeconds);
        settle();
        return delegate;
    }();
    if (size == 0)
        return 0;
    const std::uint8_t mode = data[0];
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    cache->setReply(200, "application/json;charset=utf-8", core::Bytes(data + 1, data + size));
    core::Value payload = json::JSONValue(text);

    if (mode & 1) {
        ui::test::receiveRemoteNotification(payload);
    } else {
        // The phone shows it while the app is away; the user's tap brings the app back with it.
        ui::test::enterBackground();
        settle();
        ui::test::deliverRemoteNotification(payload, [] { settle(); });
    }
    check(settle());
    closeAlerts((mode & 2) ? 1 : 0);
    if (auto navigation = app->navigationController())
        navigation->popToRootViewControllerAnimated(false);
    check(settle());
    closeAlerts(0);
    forgetUnsentAnalytics();
    return 0;
}
