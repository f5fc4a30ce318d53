#pragma once

#include "connect/APIResponse.h"
#include "connect/ConfigManager.h"
#include "connect/HeronApiReq.h"
#include "connect/HeronOAuth.h"
#include "connect/HeronSessionDelegate.h"
#include "connect/OpenApi.h"
#include "connect/OpenApiFacade.h"
#include "core/DateFormat.h"
#include "device/InstalledApps.h"
#include "device/Pasteboard.h"
#include "kite/KiteApp.h"
#include "kitezone/KitezoneApp.h"
#include "phone/InterAppWorld.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"
#include "support/TempHome.h"
#include "ui/Application.h"
#include "uitest/AppEvents.h"
#include "uitest/Environment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lirvo::testing {

inline constexpr const char* kHandOverAppId = "100392817";
inline constexpr const char* kAppScheme = "heron100392817";

// The application delegate's URL dispatch, as far as the Kite layer goes.
class KiteUrlDelegate final : public ui::ApplicationDelegate {
public:
    bool openURL(ui::Application&, const std::string& url, const std::string&, const core::Value&) override {
        const bool handled = HeronOAuth::HandleOpenURL(url);
        answers.push_back(url + (handled ? ": YES" : ": NO"));
        return handled;
    }
    std::vector<std::string> answers;
};

// Stands in for the login facade: keeps the session fields a reply sets and
// records the URLs the registry passes on.
class FacadeDouble final : public OpenApiFacade {
public:
    std::optional<std::string> id{kHandOverAppId};
    std::optional<std::string> open;
    std::optional<std::string> token;
    std::optional<core::Date> expiry;
    std::optional<std::string> encryToken;
    bool handles{false};
    std::vector<std::string> offered;

    std::optional<std::string> appId() const override { return id; }
    std::optional<std::string> openId() const override { return open; }
    void setOpenId(std::optional<std::string> value) override { open = std::move(value); }
    std::optional<std::string> accessToken() const override { return token; }
    void setAccessToken(std::optional<std::string> value) override { token = std::move(value); }
    std::optional<core::Date> expirationDate() const override { return expiry; }
    void setExpirationDate(std::optional<core::Date> value) override { expiry = value; }
    void setEncryToken(std::optional<std::string> value) override { encryToken = std::move(value); }
    bool handleOpenURL(const std::string& url) override {
        offered.push_back("handleOpenURL " + url);
        return handles;
    }
    bool oldCanhandleOpenURL(const std::string& url) override {
        offered.push_back("oldCanhandleOpenURL " + url);
        return handles;
    }
};

class LoginRecorder final : public HeronLoginDelegate {
public:
    void heronDidLogin() override { calls.push_back("heronDidLogin"); }
    void heronDidNotLogin(bool cancelled) override {
        calls.push_back(std::string("heronDidNotLogin: ") + (cancelled ? "YES" : "NO"));
    }
    void heronDidNotNetWork() override { calls.push_back("heronDidNotNetWork"); }
    std::vector<std::string> calls;
};

class SessionRecorder final : public HeronSessionDelegate {
public:
    std::optional<bool> takesRequests; // none: onHeronReq not implemented
    std::vector<std::shared_ptr<HeronApiReq>> requests;
    std::vector<std::shared_ptr<APIResponse>> stories;

    std::optional<bool> onHeronReq(const std::shared_ptr<HeronApiReq>& request) override {
        if (!takesRequests)
            return std::nullopt;
        requests.push_back(request);
        return takesRequests;
    }
    void sendStoryResponse(const std::shared_ptr<APIResponse>& response) override {
        stories.push_back(response);
    }
};

// Per test: a fresh home and phone on system 7.0 in Asia/Shanghai under the manual
// clock, the client running with the Kite layer's URL dispatch, the Kite and
// Kitezone stand-ins made but not installed, the registry empty.
class KiteHandOverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(core::dates::setTimeZone("Asia/Shanghai"));
        ui::test::resetKit();
        ui::test::useSystemVersion("7.0");
        ASSERT_TRUE(phone::InterAppWorld::setUp({}));
        HeronOAuth::resetForTesting();
        ConfigManager::resetForTesting(); // the policy of this test's home
        ASSERT_TRUE(ui::test::launch(urls));
        kite = std::make_shared<kite::KiteApp>();
        kitezone = std::make_shared<kitezone::KitezoneApp>();
    }
    void TearDown() override {
        HeronOAuth::resetForTesting();
        phone::InterAppWorld::tearDown();
        ui::test::resetKit();
    }

    // Registers the facade double and the session recorder, as the facade's creation does.
    void registerFacade() { OpenApi::registerApp(kHandOverAppId, session, facade); }
    // Lets the phone hand the URLs over, back and forth, until all is done.
    static void pump() { ui::test::settle(); }

    // Runs a python program with one argument; its trimmed output, or
    // "failed: ..." when it exits with an error.
    std::string python(const std::string& program, const core::Bytes& bytes) {
        const std::string path = dir.file("item.bin");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        const std::string script = dir.file("check.py");
        std::ofstream(script) << program;
        int status = -1;
        std::string out = support::runCommand("python3 '" + script + "' '" + path + "' 2>&1", &status);
        out = out.substr(0, out.find_last_not_of('\n') + 1);
        return status == 0 ? out : "failed: " + out;
    }
    // Python lines resolving the references of a keyed archive.
    static constexpr const char* kArchiveReader =
        "import plistlib,sys\n"
        "a = plistlib.load(open(sys.argv[1], 'rb'))\n"
        "o = a['$objects']\n"
        "def ref(u):\n"
        "    return o[u.data] if isinstance(u, plistlib.UID) else u\n"
        "def dic(d):\n"
        "    return {ref(k): ref(v) for k, v in zip(d['NS.keys'], "
        "d['NS.objects'])}\n";

    // The last URL the phone opened (empty when none).
    static std::string lastOpened() {
        const auto log = device::InstalledApps::openedURLs();
        return log.empty() ? std::string() : log.back().url;
    }

    support::TempHome home;
    support::ManualClock clock{core::Date(1367370000)}; // 2013-05-01 09:00 in Shanghai
    support::TempDir dir;
    std::shared_ptr<KiteUrlDelegate> urls = std::make_shared<KiteUrlDelegate>();
    std::shared_ptr<FacadeDouble> facade = std::make_shared<FacadeDouble>();
    std::shared_ptr<SessionRecorder> session = std::make_shared<SessionRecorder>();
    std::shared_ptr<kite::KiteApp> kite;
    std::shared_ptr<kitezone::KitezoneApp> kitezone;
};

} // namespace lirvo::testing
