#pragma once

#include "connect/MHA.h"
#include "connect/MHAConfig.h"
#include "connect/MHACustomEvent.h"
#include "connect/MHADispatcher.h"
#include "connect/MHAStore.h"
#include "core/DateFormat.h"
#include "core/Settings.h"
#include "kiteweb/KiteStatsCollector.h"
#include "kiteweb/KiteWebServer.h"
#include "net/NetworkReachability.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"
#include "support/TempHome.h"
#include "uitest/Environment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>

namespace lirvo::testing {

namespace flags {
inline constexpr std::uint32_t kNone = 0;
inline constexpr std::uint32_t kWiFi = net::ReachabilityFlag::kReachable;
inline constexpr std::uint32_t kCellular = net::ReachabilityFlag::kReachable | net::ReachabilityFlag::kIsWWAN;
} // namespace flags

// Per test (the engine's singletons reset, so each starts as in a process of
// its own): a new home, a phone on system 7.0 in Asia/Shanghai under the manual
// clock (2024-01-15 00:00 local), the vendor's stand-in with its analytics
// collector and the collector host pointed at it, and a network the test sets.
class MHATestBase : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::resetKit();
        ui::test::useSystemVersion("7.0");
        ASSERT_TRUE(core::dates::setTimeZone("Asia/Shanghai"));
        MHA::resetForTesting(); // the engine's singletons start afresh in this home
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        collector.attach(server);
        core::Settings::setOverride(MHADispatcher::kCollectorHostSetting, server.plainAddress());
        net::NetworkReachability::setFlagProvider([this](const net::NetworkReachability::Target&) {
            return std::optional<std::uint32_t>(network.load());
        });
    }
    void TearDown() override {
        MHA::resetForTesting(); // nothing of this test's runs on into the next
        server.stop();
        net::NetworkReachability::setFlagProvider(nullptr);
        core::Settings::clearOverrides();
    }

    // Lets the store's and the dispatcher's queues run until the work they
    // hand each other is done (each round moves it one queue on).
    void drain(bool engine = false, int rounds = 16) {
        for (int i = 0; i < rounds; ++i) {
            if (engine)
                MHA::getInstance().waitForQueue();
            MHAStore::getInstance().waitForQueue();
            MHADispatcher::getInstance().waitForQueue();
        }
    }

    // The sqlite3 tool's answer for the store's file, trimmed.
    std::string sqlite(const std::string& sql) {
        const std::string script = dir.file("query.sql");
        std::ofstream(script) << sql << "\n";
        int status = -1;
        std::string out = support::runCommand(
            "sqlite3 '" + MHAStore::databasePath() + "' < '" + script + "' 2>&1", &status);
        out = out.substr(0, out.find_last_not_of('\n') + 1);
        return status == 0 ? out : "failed: " + out;
    }

    // Runs a python program with one argument; its trimmed output.
    std::string python(const std::string& program, const std::string& argument = "") {
        const std::string script = dir.file("check.py");
        std::ofstream(script) << program;
        int status = -1;
        std::string out = support::runCommand("python3 '" + script + "' '" + argument + "' 2>&1", &status);
        out = out.substr(0, out.find_last_not_of('\n') + 1);
        return status == 0 ? out : "failed: " + out;
    }

    std::string writeFile(const std::string& name, const std::string& bytes) {
        const std::string path = dir.file(name);
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Makes the store's file with the sqlite3 tool before the store opens it.
    void prepareDatabase(const std::string& rows) {
        const std::string sql = std::string(MHAStore::kCreateEventsTable) + ";\n" +
                                MHAStore::kCreateUserTable + ";\n" + MHAStore::kCreateConfigTable +
                                ";\nBEGIN;\n" + rows + "COMMIT;";
        ASSERT_EQ(sqlite(sql), "");
    }

    static std::shared_ptr<MHACustomEvent> customEvent(const std::string& id, core::Value args = {}) {
        auto event = std::make_shared<MHACustomEvent>();
        event->setEventID(id);
        if (!args.isNull())
            event->setArgs(args);
        return event;
    }

    support::TempDir dir;
    support::TempHome home;
    support::ManualClock clock;
    kiteweb::KiteWebServer server;
    kiteweb::KiteStatsCollector collector;
    std::atomic<std::uint32_t> network{flags::kWiFi};
};

} // namespace lirvo::testing
