#pragma once

#include "connect/APIBase.h"
#include "connect/APIBaseTarget.h"
#include "connect/APIResponse.h"
#include "connect/HeronRequest.h"
#include "connect/KiteHosts.h"
#include "core/DateFormat.h"
#include "core/Settings.h"
#include "kiteweb/KiteWebServer.h"
#include "net/TlsTrust.h"
#include "support/MainLoop.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"
#include "uitest/Environment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lirvo::testing {

inline constexpr const char* kKiteAppId = "100392817";
inline constexpr const char* kKiteToken = "A1B2C3D4E5F60718293A4B5C6D7E8F90";
inline constexpr const char* kKiteOpenId = "0F1E2D3C4B5A69788796A5B4C3D2E1F0";

// The target of the calls under test: records every answer, and answers the
// incremental-authorisation question as told while keeping its own table.
class RecordingTarget final : public APIBaseAuthorizingTarget {
public:
    std::vector<std::shared_ptr<APIResponse>> responses;
    std::vector<std::vector<std::string>> questions;
    std::vector<std::string> deleted;
    bool allowIncrementalAuth{true};

    APIBase::Selector selector() {
        return [this](const std::shared_ptr<APIResponse>& response) { responses.push_back(response); };
    }
    bool heronNeedPerformIncrAuth(const std::vector<std::string>& permissions) override {
        questions.push_back(permissions);
        return allowIncrementalAuth;
    }
    void deleteAPIRequestBySeq(const std::string& key) override { deleted.push_back(key); }
};

// Per test: a fresh phone on system 7.0 in Asia/Shanghai under the manual
// clock, the vendor's stand-in running with its certificate trusted and the
// open-API host pointed at it.
class KiteStandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::resetKit();
        ui::test::useSystemVersion("7.0");
        ASSERT_TRUE(core::dates::setTimeZone("Asia/Shanghai"));
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        ASSERT_TRUE(net::TlsTrust::addAnchorCertificate(server.certificatePem()));
        core::Settings::setOverride(KiteHosts::kOpenAPIHostSetting, server.openApiAddress());
    }
    void TearDown() override {
        server.stop();
        net::TlsTrust::resetAnchorsForTesting();
        core::Settings::clearOverrides();
    }

    // Sends one Open API call to the cgi `path` and waits for its answer.
    std::shared_ptr<APIResponse> call(const std::string& path, HeronParams params = {},
                                      const std::string& method = "GET") {
        auto api = APIBase::initWithTarget(target, target->selector(), method);
        const std::size_t before = target->responses.size();
        api->openUrl(KiteHosts::openAPIBase() + path, std::string(kKiteToken), std::string(kKiteOpenId),
                     std::string(kKiteAppId), params);
        if (!support::spinMainUntil([&] { return target->responses.size() > before; }, 10))
            return nullptr;
        return target->responses.back();
    }

    // Runs a python program with one argument; its trimmed output, or
    // "failed: ..." when it exits with an error.
    std::string python(const std::string& program, const std::string& argument = "") {
        const std::string script = dir.file("check.py");
        std::ofstream(script) << program;
        int status = -1;
        std::string out = support::runCommand("python3 '" + script + "' '" + argument + "' 2>&1", &status);
        out = out.substr(0, out.find_last_not_of('\n') + 1);
        return status == 0 ? out : "failed: " + out;
    }
    std::string writeFile(const std::string& name, const core::Bytes& bytes) {
        const std::string path = dir.file(name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    support::ManualClock clock;
    support::TempDir dir;
    kiteweb::KiteWebServer server;
    std::shared_ptr<RecordingTarget> target = std::make_shared<RecordingTarget>();
};

} // namespace lirvo::testing
