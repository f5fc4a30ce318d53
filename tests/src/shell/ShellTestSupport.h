#pragma once

#include "analytics/UsageStats.h"
#include "booking/BookingServer.h"
#include "connect/HeronOAuth.h"
#include "core/Clock.h"
#include "core/DateFormat.h"
#include "core/FileSystem.h"
#include "core/OperationQueue.h"
#include "core/Settings.h"
#include "core/UserDefaults.h"
#include "device/Keychain.h"
#include "device/Pasteboard.h"
#include "foundation/http/HTTPRequest.h"
#include "foundation/image/ImageCache.h"
#include "service/Constants.h"
#include "service/LirvoVersionManager.h"
#include "service/MyLirvoObject.h"
#include "shell/AppDelegate.h"
#include "shell/ScreenFactory.h"
#include "shell/SingletonState.h"
#include "shell/SmailActivity.h"
#include "social/FNApi.h"
#include "social/RobinSDK.h"
#include "storage/CityObject.h"
#include "storage/DAOBase.h"
#include "storage/DataFactory.h"
#include "storage/LocalFileStorage.h"
#include "storage/MengZhaoObject.h"
#include "storage/SearchWord.h"
#include "storage/SiftObject.h"
#include "support/MainLoop.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"
#include "support/TempHome.h"
#include "ui/Application.h"
#include "ui/Popup.h"
#include "ui/UncaughtExceptionHandler.h"
#include "uitest/AppEvents.h"
#include "uitest/Environment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace lirvo::testing {

// 2013-05-01 09:00 in Asia/Shanghai.
inline core::Date launchDay() {
    return *core::dates::parse("2013-05-01 09:00", "yyyy-MM-dd HH:mm");
}

// Each test: a fresh home and phone (320 x 568, system 7.0) at 2013-05-01
// 09:00, a keychain in memory, the booking stand-in on a free port with every
// host setting on it, and no shared state or outside-interface record left
// from an earlier launch.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::resetKit();
        ui::test::useTallScreen();
        ui::test::useSystemVersion("7.0");
        device::Keychain::setDefaultKeychain(device::Keychain::createInMemory());
        forgetSharedState();
        // A new phone: no app registered with the microblog app by an earlier test.
        device::Pasteboard::removePasteboardWithName(RobinSDK::kRegisteredAppsPasteboardName);
        ASSERT_TRUE(server.start());
        for (const char* key :
             {Constants::kAPIHostKey, Constants::kWWWAPIHostKey, Constants::kOpenGatewayHostKey,
              Constants::kUnionAPIHostKey, Constants::kImageHostKey})
            core::Settings::setOverride(key, core::Value(server.baseAddress()));
        core::Settings::setOverride(LirvoVersionManager::kStorePageAddressKey,
                                    core::Value(server.baseAddress() + "/store/lirvo"));
    }

    void TearDown() override {
        settleApp();
        // The pictures the test downloaded are written to the home on the cache's own queue:
        // written before the home goes, or the removal meets files still arriving and leaves
        // the folders behind.
        ImageCache::sharedImageCache()->waitForDiskWrites();
        core::Settings::clearOverrides();
    }

    // What a new process would start without: the shared objects, the
    // outside interfaces' records, the application and its windows. Files stay.
    static void forgetSharedState() {
        ui::UncaughtExceptionHandler::set({});
        LirvoVersionManager::resetSharedForTesting();
        MyLirvoObject::resetSharedForTesting();
        LocalFileStorage::resetSharedForTesting();
        SiftObject::resetSharedForTesting();
        SearchWord::resetSharedForTesting();
        CityObject::resetSharedForTesting();
        MengZhaoObject::resetSharedForTesting();
        DataFactory::resetSharedForTesting();
        DAOBase::clearCreateHistory();
        ScreenFactory::resetForTesting();
        UsageStats::resetForTesting();
        RobinSDK::resetForTesting();
        FNApi::resetForTesting();
        HeronOAuth::resetForTesting();
        SingletonState::resetSharedForTesting();
        SmailActivity::resetSharedForTesting();
    }

    // Launches a new application delegate and waits until the launch's
    // requests and the version check are done; then the splash fades out.
    std::shared_ptr<AppDelegate> launch() {
        auto app = AppDelegate::create();
        EXPECT_TRUE(ui::test::launch(app));
        settleApp();
        ui::test::advance(AppDelegate::kSplashFadeSeconds);
        // Usage analytics writes the defaults file from its own queues: done before the test goes on.
        EXPECT_TRUE(support::spinMainUntil([] { return !UsageStats::busy(); }, 10));
        return app;
    }

    // A second start of the app on the same home: the old process ends
    // (user defaults written), a new one starts with nothing but the files.
    std::shared_ptr<AppDelegate> relaunch() {
        settleApp();
        core::UserDefaults::standard().synchronize();
        ui::test::resetKit();
        ui::test::useTallScreen();
        core::UserDefaults::resetStandardForTesting();
        forgetSharedState();
        return launch();
    }

    // Runs the main loop until no request or picture load is on the network, no version job
    // runs and nothing is left to do now; then lets animations end.
    bool settleApp(double limitSeconds = 10) {
        bool idle = support::spinMainUntil(
            [] {
                ui::test::settle();
                // A picture load counts as network use, which makes a service hold
                // its next GET: wait for it, and for a picture's disk lookup, which
                // starts the load once it misses.
                if (ImageCache::lookupsUnanswered() != 0 ||
                    HTTPRequest::sharedQueue().operationCount() != 0 || HTTPRequest::isNetworkInUse() ||
                    LirvoVersionManager::runningJobs() != 0 || UsageStats::busy())
                    return false;
                // A request posts its report and only then leaves the queue: idle
                // once a last pass finds nothing handed over after the look.
                return ui::test::settle() == 0;
            },
            limitSeconds);
        ui::test::settle();
        LirvoVersionManager::joinJobs();
        return idle;
    }

    // Waits until `count` requests for `path` reached the service. A GET asked
    // while a picture still loaded first waits out the service's busy hold on
    // the manual clock: once the network is quiet, the clock is moved past it.
    bool waitPastTheBusyHold(const std::string& path, std::size_t count) {
        if (server.waitForRequests(path, count, 2))
            return true;
        settleApp(2);
        ui::test::advance(3.5);
        return server.waitForRequests(path, count, 5);
    }

    static core::UserDefaults& defaults() { return core::UserDefaults::standard(); }

    // A property-list file of Documents as python's plistlib reads it (JSON text).
    static std::string plistAsJson(const std::string& name) {
        const std::string path = core::FileSystem::documentsDirectory() + "/" + name;
        int status = -1;
        std::string out = support::runCommand(
            "python3 -c 'import json,plistlib,sys; print(json.dumps(plistlib.load(open(sys.argv[1],\"rb\")), "
            "ensure_ascii=False, sort_keys=True))' '" +
                path + "'",
            &status);
        return status == 0 ? out.substr(0, out.find_last_not_of('\n') + 1) : "unreadable";
    }

    support::TempHome home;
    support::ManualClock clock{launchDay()};
    booking::BookingServer server;
};

} // namespace lirvo::testing
