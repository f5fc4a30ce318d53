/*
 * Gives the Robin tests a simulated phone and ways to see what RobinSDK did with it. RobinTest
 * resets the boards, the kit and the SDK, installs a RobinUrlEntry as application delegate and
 * registers kRobinKey. A URL that reaches the delegate is noted and passed to
 * RobinSDK::handleOpenURL, which calls the RobinRecorder, so a test can follow an answer from its
 * URL to the object delivered. The static helpers read opened URLs and board items, and python()
 * has a separate interpreter examine bytes the app wrote.
 */
#pragma once

#include "core/Bytes.h"
#include "core/FileSystem.h"
#include "core/Settings.h"
#include "core/Value.h"
#include "device/InstalledApps.h"
#include "device/Pasteboard.h"
#include "device/PasteboardServer.h"
#include "social/RBBaseRequest.h"
#include "social/RBBaseResponse.h"
#include "social/RobinSDK.h"
#include "social/RobinSDKDelegate.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"
#include "ui/Application.h"
#include "uitest/Environment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace lirvo::testing {

// The key is also part of the app's own URL scheme, "rb381920457", and the item type of its entry
// on the board of registered apps.
inline constexpr const char* kRobinKey = "381920457";

// Records what the Robin interface hands over.
class RobinRecorder final : public RobinSDKDelegate {
public:
    void didReceiveRobinRequest(const std::shared_ptr<RBBaseRequest>& request) override {
        requests.push_back(request);
    }
    void didReceiveRobinResponse(const std::shared_ptr<RBBaseResponse>& response) override {
        responses.push_back(response);
    }
    std::vector<std::shared_ptr<RBBaseRequest>> requests;
    std::vector<std::shared_ptr<RBBaseResponse>> responses;
};

// The app delegate's URL entry as the shell wires it: every URL goes to the
// Robin interface with the receiver (held weakly, as the panel would be gone).
class RobinUrlEntry final : public ui::ApplicationDelegate {
public:
    bool openURL(ui::Application& /*app*/, const std::string& url, const std::string& sourceApplication,
                 const core::Value& /*annotation*/) override {
        // Noted before it is handled, so a test sees the URL even when no receiver is left to be
        // called.
        arrived.push_back(url + " from " + sourceApplication);
        // Once the recorder is released, lock() gives null; the URL is handled all the same.
        return RobinSDK::handleOpenURL(url, receiver.lock());
    }
    std::weak_ptr<RobinSDKDelegate> receiver;
    std::vector<std::string> arrived;
};

// A phone with Robin's schemes openable as each test says, boards in memory,
// the manual clock, the key registered.
class RobinTest : public ::testing::Test {
protected:
    // The resets come first, so that they clear what an earlier test left and not what is set up
    // here. Registering comes last and is asserted, since nearly every send depends on the key.
    void SetUp() override {
        device::PasteboardServer::useMemory();
        ui::test::resetKit();
        RobinSDK::resetForTesting();
        useSystem("7.0");
        ui::Application::shared().setDelegate(entry);
        entry->receiver = recorder;
        robinIs(true, true);
        ASSERT_TRUE(RobinSDK::registerApp(std::string(kRobinKey)));
    }
    // The application, the boards and the settings are shared by the whole process. One test moves
    // the boards into a folder, for example, and the next must not inherit that.
    void TearDown() override {
        RobinSDK::resetForTesting();
        ui::Application::shared().setDelegate(nullptr);
        core::Settings::clearOverrides();
        device::PasteboardServer::useMemory();
    }

    static void useSystem(const std::string& version) { ui::test::useSystemVersion(version); }
    // Whether the phone opens "larkrobin://" and "robinsdk://".
    static void robinIs(bool installed, bool speaksInterface) {
        // The pair describes three phones: both schemes for a current Robin, only the first for an
        // old one without the interface, neither when Robin is missing.
        ui::Application::shared().setCanOpenScheme("larkrobin", installed);
        ui::Application::shared().setCanOpenScheme("robinsdk", speaksInterface);
    }
    static std::vector<std::string> opened() {
        std::vector<std::string> urls;
        for (const ui::OpenedURL& url : ui::Application::shared().openedURLs())
            urls.push_back(url.url);
        return urls;
    }
    static std::shared_ptr<device::Pasteboard> general() { return device::Pasteboard::generalPasteboard(); }
    // With false the board is only looked up and not created, so a missing one gives null, which
    // tests use to show that a board was removed.
    static std::shared_ptr<device::Pasteboard> named(const std::string& name) {
        return device::Pasteboard::pasteboardWithName(name, false);
    }
    // Types are listed item after item in board order; a missing board gives an empty list.
    static std::vector<std::string> itemTypes(const std::shared_ptr<device::Pasteboard>& board) {
        std::vector<std::string> types;
        if (board) {
            for (const device::PasteboardItem& item : board->items()) {
                for (const auto& [type, bytes] : item)
                    types.push_back(type);
            }
        }
        return types;
    }
    // Returns the first match, or empty bytes when the type is absent. The board itself must
    // exist.
    static core::Bytes item(const std::shared_ptr<device::Pasteboard>& board, const std::string& type) {
        for (const device::PasteboardItem& each : board->items()) {
            for (const auto& [itemType, bytes] : each) {
                if (itemType == type)
                    return bytes;
            }
        }
        return {};
    }

    // The keyed archive as python's plistlib reads it, references resolved,
    // as sorted JSON (bytes as "<N bytes>"); "unreadable" when it fails.
    std::string plistlibArchive(const core::Bytes& bytes) {
        // Values in a keyed archive are UID indexes into "$objects", which resolve() follows. A
        // dictionary has both "NS.keys" and "NS.objects", so it has to be recognised before the
        // array, which has only the latter.
        return python("import json, plistlib, sys\n"
                      "def resolve(objects, v):\n"
                      "    if isinstance(v, plistlib.UID):\n"
                      "        v = objects[v.data]\n"
                      "    if isinstance(v, dict) and 'NS.keys' in v:\n"
                      "        return {resolve(objects, k): resolve(objects, o)\n"
                      "                for k, o in zip(v['NS.keys'], v['NS.objects'])}\n"
                      "    if isinstance(v, dict) and 'NS.objects' in v:\n"
                      "        return [resolve(objects, o) for o in v['NS.objects']]\n"
                      "    return None if v == '$null' else v\n"
                      "a = plistlib.load(open(sys.argv[1], 'rb'))\n"
                      "print(json.dumps(resolve(a['$objects'], a['$top']['root']), ensure_ascii=False,"
                      " sort_keys=True, default=lambda b: '<%d bytes>' % len(b)))\n",
                      bytes);
    }
    std::string python(const std::string& program, const core::Bytes& input) {
        const std::string path = m_dir.file("input.bin");
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // python opens it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
        const std::string script = m_dir.file("check.py");
        std::ofstream(script) << program;
        int status = -1;
        std::string out = support::runCommand("python3 '" + script + "' '" + path + "'", &status);
        if (status != 0)
            return "unreadable";
        // Drops the line end that print adds. For output of line ends only, npos + 1 wraps to 0
        // and the result is empty.
        return out.substr(0, out.find_last_not_of('\n') + 1);
    }
    const support::TempDir& dir() const { return m_dir; }

    support::ManualClock clock;
    std::shared_ptr<RobinRecorder> recorder = std::make_shared<RobinRecorder>();
    std::shared_ptr<RobinUrlEntry> entry = std::make_shared<RobinUrlEntry>();

private:
    support::TempDir m_dir;
};

} // namespace lirvo::testing
