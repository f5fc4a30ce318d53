// Push notification payloads: the app, launched once (the guide seen,
// notifications wanted), hears a payload parsed from the input's JSON while
// active or as the tap that opens it (the first byte picks, and which alert
// button is pressed). Every request the app then makes is answered with the
// same input (FuzzReplies.h), so nothing leaves the machine. No crash, no
// leak, no hang; the app settles and goes back to its tabs.
#include "analytics/UsageStats.h"
#include "core/OperationQueue.h"
#include "core/UserDefaults.h"
#include "device/Keychain.h"
#include "foundation/json/Json.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzReplies.h"
#include "service/LirvoVersionManager.h"
#include "shell/AppDelegate.h"
#include "shell/AppNavigationController.h"
#include "support/MainLoop.h"
#include "support/ManualClock.h"
#include "support/TempHome.h"
#include "ui/Application.h"
#include "uitest/Alerts.h"
#include "uitest/AppEvents.h"
#include "uitest/Environment.h"

#include <cstdint>
#include <string_view>

namespace {

using fuzzing::check;
using namespace lirvo;

bool settle() {
    bool idle = support::spinMainUntil(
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
    return 0;
}
