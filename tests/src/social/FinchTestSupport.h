/*
 * Gives the Finch tests a controlled phone and the messenger's side of the exchange. FinchTest
 * resets the shared state before a test, sets a default system version and scale, and registers
 * the app; its helpers put answers on a board, read items back and list the opened URLs. For a
 * view independent of the project's codec, bytes are written to a temporary folder and read by
 * python3, which must be on the path. RecordingDelegate collects what handleOpenURL delivers.
 */
#pragma once

#include "apps/PropertyListCodec.h"
#include "core/Bytes.h"
#include "core/FileSystem.h"
#include "core/Settings.h"
#include "core/Value.h"
#include "device/DeviceFacts.h"
#include "device/Pasteboard.h"
#include "device/PasteboardServer.h"
#include "social/FNApi.h"
#include "social/FNApiDelegate.h"
#include "social/FinchApiUtil.h"
#include "social/SendMessageToFNResp.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"
#include "ui/Application.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace lirvo::testing {

// The same string serves as the app's key on the boards and as the scheme of the URLs it answers
// to.
inline constexpr const char* kAppId = "fn8a2c6e0b4d9f1357";

// The phone as the Finch tests need it: boards in memory, a system version
// and screen scale set per test, the Finch schemes openable, the app id
// registered.
class FinchTest : public ::testing::Test {
protected:
    // Registration comes last because it writes to a board: the in-memory boards and the reset of
    // FNApi must be in place by then.
    void SetUp() override {
        device::PasteboardServer::useMemory();
        ui::Application::resetForTesting();
        FNApi::resetForTesting();
        useSystem("7.0");
        useScale(2);
        ui::Application::shared().setCanOpenScheme("finchapp", true);
        ASSERT_TRUE(FNApi::registerApp(std::string(kAppId)));
    }
    void TearDown() override {
        FNApi::resetForTesting();
        core::Settings::clearOverrides();
        // A test may have moved the boards into its own folder; they leave it here, before m_dir
        // is destroyed.
        device::PasteboardServer::useMemory();
    }

    static void useSystem(const std::string& version) {
        core::Settings::setOverride(device::DeviceFacts::kSystemVersionKey, version);
        // The reset follows the override, so that nothing worked out from the earlier version is
        // used after the change. A test can therefore switch versions midway.
        FinchApiUtil::resetForTesting();
    }
    static void useScale(double scale) {
        core::Settings::setOverride(device::DeviceFacts::kScreenScaleKey, scale);
        FinchApiUtil::resetForTesting();
    }

    static std::shared_ptr<device::Pasteboard> general() { return device::Pasteboard::generalPasteboard(); }
    // With false, a board that does not exist gives null instead of being created, which lets
    // tests check that none was made.
    static std::shared_ptr<device::Pasteboard> named(const std::string& name) {
        return device::Pasteboard::pasteboardWithName(name, false);
    }
    // A null board and a board without the item both give nullopt, while an emptied board gives
    // zero bytes.
    static std::optional<core::Bytes> content(const std::shared_ptr<device::Pasteboard>& board) {
        return board ? board->dataForPasteboardType("content") : std::nullopt;
    }
    // What a reader on the messenger's side makes of a board's item (its own codec).
    static core::Value decoded(const std::shared_ptr<device::Pasteboard>& board) {
        std::optional<core::Bytes> bytes = content(board);
        return bytes ? apps::PropertyListCodec::read(*bytes) : core::Value();
    }
    // Leaves the messenger's answer {app id: command dictionary} on a board.
    static void putAnswer(const std::shared_ptr<device::Pasteboard>& board, const core::Value& command,
                          const std::string& appId = kAppId) {
        // The dictionary is built from scratch, so entries already on the board are replaced, not
        // merged.
        core::Value all = core::Value::dictionary();
        all.set(appId, command);
        // The board must not be null; a named one has to be created by the caller first.
        board->setData(*apps::PropertyListCodec::writeBinary(all), "content");
    }
    static std::vector<std::string> opened() {
        std::vector<std::string> urls;
        for (const ui::OpenedURL& url : ui::Application::shared().openedURLs())
            urls.push_back(url.url);
        return urls;
    }

    // The bytes as python's plistlib reads them, as sorted JSON (data shows
    // as "<N bytes>"); "unreadable" when plistlib refuses them.
    std::string plistlibJson(const core::Bytes& bytes) {
        // Later calls in one test overwrite this file, which is fine as it is read before the
        // function returns.
        const std::string path = m_dir.file("item.plist");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return python("import json,plistlib,sys\n"
                      "d = plistlib.load(open(sys.argv[1], 'rb'))\n"
                      "print(json.dumps(d, ensure_ascii=False, sort_keys=True,"
                      " default=lambda b: '<%d bytes>' % len(b)))\n",
                      path);
    }
    std::string python(const std::string& program, const std::string& argument) {
        // Both paths go into the command in single quotes, so spaces are allowed but a single
        // quote in a path would break it.
        const std::string script = m_dir.file("check.py");
        std::ofstream(script) << program;
        int status = -1;
        std::string out = support::runCommand("python3 '" + script + "' '" + argument + "'", &status);
        // A failed assert, an exception or a missing python3 all end here, so an expected text
        // simply does not match.
        if (status != 0)
            return "unreadable";
        // Trailing newlines are cut: "ok\n" becomes "ok". For empty output find_last_not_of
        // returns npos, and npos + 1 wraps to 0, giving an empty string.
        return out.substr(0, out.find_last_not_of('\n') + 1);
    }
    const support::TempDir& dir() const { return m_dir; }

private:
    support::TempDir m_dir;
};

// Records what the messenger hands back.
class RecordingDelegate final : public FNApiDelegate {
public:
    // Keeping the shared_ptr lets a test inspect the object after handleOpenURL has returned.
    void onReq(const std::shared_ptr<BaseReq>& request) override { requests.push_back(request); }
    void onResp(const std::shared_ptr<BaseResp>& response) override { responses.push_back(response); }
    std::vector<std::shared_ptr<BaseReq>> requests;
    std::vector<std::shared_ptr<BaseResp>> responses;
};

} // namespace lirvo::testing
