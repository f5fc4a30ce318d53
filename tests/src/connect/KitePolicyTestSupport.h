#pragma once

#include "MHATestSupport.h"
#include "connect/ConfigManager.h"
#include "connect/KiteHosts.h"
#include "core/FileSystem.h"
#include "core/PropertyList.h"
#include "kiteweb/ConnectEndpoints.h"
#include "support/MainLoop.h"

#include <string>

namespace lirvo::testing {

// The analytics fixture with the connect cgi, report and static hosts
// pointed at the stand-in's plain listener. The policy's shared instance is
// dropped, so it is made fresh in the new home.
class KitePolicyTestBase : public MHATestBase {
protected:
    void SetUp() override {
        MHATestBase::SetUp();
        ConfigManager::resetForTesting(); // made afresh in this test's home
        for (const char* host : {KiteHosts::kConnectCGIHostSetting, KiteHosts::kReportHostSetting,
                                 KiteHosts::kStaticWebHostSetting})
            core::Settings::setOverride(host, server.plainAddress());
    }

    static std::string policyFile() {
        return core::FileSystem::documentsDirectory() + "/" + ConfigManager::kFileName;
    }
    // Stores a policy file before the shared instance reads it.
    static void storePolicy(const core::Value& policy) {
        core::FileSystem::createDirectories(core::FileSystem::documentsDirectory());
        ASSERT_TRUE(core::PropertyList::writeFile(policyFile(), policy));
    }
    // Sends the refresh and waits until its answer was handled.
    void refresh(ConfigManager& config) {
        const std::size_t before = server.requestCount(kiteweb::ConnectEndpoints::kPolicyPath);
        config.requestConfig();
        ASSERT_TRUE(server.waitForRequests(kiteweb::ConnectEndpoints::kPolicyPath, before + 1, 10));
        ASSERT_TRUE(support::spinMainUntil([&] { return !config.requestInFlight(); }, 10));
    }
};

} // namespace lirvo::testing
