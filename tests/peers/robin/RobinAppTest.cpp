// The client and the microblog stand-in on one phone: requests over the
// transfer boards, answers through the app delegate's URL entry, and the
// vendor's web API on loopback.
#include "robin/RobinApp.h"
#include "robin/RobinApiServer.h"

#include "core/Log.h"
#include "core/Settings.h"
#include "device/InstalledApps.h"
#include "device/Pasteboard.h"
#include "device/PasteboardServer.h"
#include "phone/InterAppWorld.h"
#include "social/RBBaseResponse.h"
#include "social/RBSendMessageToRobinRequest.h"
#include "social/RobinSDK.h"
#include "support/MainLoop.h"
#include "ui/Application.h"
#include "uitest/Environment.h"

#include <gtest/gtest.h>

#include <thread>

using core::Value;
using namespace lirvo;

namespace {

// Appears in the scheme of the answer URL, rb381920457, and as appkey and source in the web API
// call.
constexpr const char* kKey = "381920457";

// Keeps what the SDK delivers alive for inspection after the call. Nothing is dropped between
// requests, so tests that expect an exact count over several sends clear the lists first.
class Recorder final : public RobinSDKDelegate {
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

// The app delegate's URL entry: every URL to the Robin interface.
class UrlEntry final : public ui::ApplicationDelegate {
public:
    bool openURL(ui::Application& /*app*/, const std::string& url, const std::string& source,
                 const Value& /*annotation*/) override {
        // Recorded before the SDK judges the URL, so arrived also counts URLs whose answer never
        // gets to the receiver. ScriptedAnswers relies on that difference.
        arrived.push_back(url + " from " + source);
        return RobinSDK::handleOpenURL(url, receiver.lock());
    }
    // Weak, so the entry does not keep the receiver alive; once it is gone, lock() hands the SDK a
    // null pointer.
    std::weak_ptr<RobinSDKDelegate> receiver;
    std::vector<std::string> arrived;
};

// Has no lock, and so depends on answers coming on the thread that runs the test. failed stays
// true after one error, while onMainThread tells about the latest answer only.
class AnswerRecorder final : public RobinSDKRequestDelegate {
public:
    void didReceiveRobinSDKResponse(const std::optional<std::string>& result,
                                    const std::optional<core::Error>& error) override {
        results.push_back(result.value_or("(none)"));
        failed = failed || error.has_value();
        onMainThread = std::this_thread::get_id() == mainThread;
    }
    std::vector<std::string> results;
    bool failed{false};
    bool onMainThread{false};
    // Taken at construction, so the recorder must be created on the main thread for the comparison
    // to mean anything.
    std::thread::id mainThread{std::this_thread::get_id()};
};

class RobinAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        device::PasteboardServer::useMemory();
        ui::test::resetKit();
        RobinSDK::resetForTesting();
        ui::test::useSystemVersion("7.0");
        ASSERT_TRUE(phone::InterAppWorld::setUp({"", false}));
        robin->install();
        ui::Application::shared().setDelegate(entry);
        entry->receiver = recorder;
        ASSERT_TRUE(RobinSDK::registerApp(std::string(kKey)));
    }
    void TearDown() override {
        RobinSDK::resetForTesting();
        // The application object is shared beyond this test, so it must not go on using this
        // fixture's entry.
        ui::Application::shared().setDelegate(nullptr);
        phone::InterAppWorld::tearDown();
        // Takes back the API host settings, which would otherwise send a later test to the address
        // of a server that has ended.
        core::Settings::clearOverrides();
        device::PasteboardServer::useMemory();
    }

    // Lets the kit settle before returning, so callers can check at once what Robin received and
    // what came back through the URL entry.
    std::shared_ptr<RBSendMessageToRobinRequest> send(const std::string& text) {
        auto message = RBMessageObject::message();
        message->text = text;
        auto request = RBSendMessageToRobinRequest::requestWithMessage(message);
        request->setUserInfo(Value::dictionary({{"screen", "HotelDetail"}}));
        // EXPECT and not ASSERT, because a fatal assertion can only stand in a function returning
        // void. It holds for an old Robin too: sendRequest reports true there although Robin gets
        // nothing.
        EXPECT_TRUE(RobinSDK::sendRequest(request));
        ui::test::settle();
        return request;
    }
    // Compares whole lines, so a line with one more field or another key order does not match.
    bool logHas(const std::string& line) const {
        for (const std::string& each : robin->log()) {
            if (each == line)
                return true;
        }
        return false;
    }

    // The member has the same name as the namespace. robin::RobinApp still works inside the tests,
    // since a name before :: is looked up among namespaces and types only.
    std::shared_ptr<robin::RobinApp> robin = std::make_shared<robin::RobinApp>();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<UrlEntry> entry = std::make_shared<UrlEntry>();
};

} // namespace

// Robin reads the request, answers status 0, and the answer reaches the
// receiver through the URL entry with the request's user info; the boards
// are gone afterwards. At 7.0 the user info comes from the cache, at 6.1
// from the request's board.
TEST_F(RobinAppTest, ARequestGoesToRobinAndItsAnswerComesBack) {
    for (const char* system : {"7.0", "6.1"}) {
        SCOPED_TRACE(system);
        ui::test::useSystemVersion(system);
        // Recorder and entry live through both passes, so they are emptied to let each pass expect
        // exactly one answer and one URL. Robin's request list is not emptied, hence back() below.
        recorder->responses.clear();
        entry->arrived.clear();
        auto request = send("青禾之舍 (人民广场店)");

        ASSERT_FALSE(robin->requests().empty());
        EXPECT_EQ(robin->requests().back()["requestID"], Value(request->requestID()));
        EXPECT_TRUE(logHas("transferObject {\"__class\": \"RBSendMessageToRobinRequest\", \"requestID\": \"" +
                           request->requestID() +
                           "\", \"message\": {\"text\": \"青禾之舍 (人民广场店)\", \"__class\": "
                           "\"RBMessageObject\"}}"));
        EXPECT_TRUE(logHas("userInfo {\"screen\": \"HotelDetail\"}"));
        ASSERT_EQ(recorder->responses.size(), 1u);
        const auto& response = recorder->responses[0];
        EXPECT_EQ(response->className(), "RBSendMessageToRobinResponse");
        EXPECT_EQ(response->statusCode, 0);
        // The answer repeats the request's ID. One with another ID is not delivered, as the
        // "another id" row of ScriptedAnswers shows.
        EXPECT_EQ(response->requestID, std::optional<std::string>(request->requestID()));
        EXPECT_EQ(response->requestUserInfo, Value::dictionary({{"screen", "HotelDetail"}}));
        ASSERT_EQ(entry->arrived.size(), 1u);
        // The URL carries the response's ID and the SDK version, but neither status nor user info;
        // those reach the client outside it.
        EXPECT_EQ(entry->arrived[0], std::string("rb") + kKey + "://response?id=" + response->responseID() +
                                         "&sdkversion=2.2 from com.robin.microblog");
        EXPECT_EQ(device::Pasteboard::generalPasteboard()->numberOfItems(), 0u);
        EXPECT_FALSE(device::Pasteboard::pasteboardWithName(request->pasteboardName(), false));
        EXPECT_FALSE(device::Pasteboard::pasteboardWithName(response->pasteboardName(), false));
    }
    // It found this app on the registration board.
    bool listed = false;
    // rfind with position 0 matches at the start of the line only, and leaves open what follows
    // the brace.
    for (const std::string& line : robin->log())
        listed = listed || line.rfind(std::string("registered ") + kKey + " {", 0) == 0;
    EXPECT_TRUE(listed);
}

// All rows run on one Robin, so each script has to replace the one before: after hold() in the
// second row, the third expects a URL again.
TEST_F(RobinAppTest, ScriptedAnswers) {
    struct Row {
        const char* name;
        std::function<void(robin::RobinApp&)> script;
        std::optional<std::int64_t> status; // none: nothing reaches the receiver
        std::size_t arrived;
    };
    // With a mismatched ID or damaged bytes the URL still arrives, so arrived is 1, but the SDK
    // passes nothing to the receiver. A held answer produces no URL at all, so arrived is 0.
    const Row rows[] = {
        {"another status", [](robin::RobinApp& app) { app.answerWith(-3); }, -3, 1},
        {"no answer", [](robin::RobinApp& app) { app.hold(); }, std::nullopt, 0},
        {"another id", [](robin::RobinApp& app) { app.answerWithMismatchedId(); }, std::nullopt, 1},
        {"damaged bytes", [](robin::RobinApp& app) { app.answerWithDamagedBytes(); }, std::nullopt, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        recorder->responses.clear();
        entry->arrived.clear();
        row.script(*robin);
        send("x");
        EXPECT_EQ(entry->arrived.size(), row.arrived);
        // Fatal because the next check indexes responses[0]; a row without a status expects an
        // empty list.
        ASSERT_EQ(recorder->responses.size(), row.status ? 1u : 0u);
        if (row.status) {
            EXPECT_EQ(recorder->responses[0]->statusCode, *row.status);
        }
    }
}

// Robin too old: the client answers itself -99 with Robin as the source.
TEST_F(RobinAppTest, AnOldRobinGetsNothingAndTheClientAnswersItself) {
    robin->becomeOld();
    // Old does not mean absent: Robin still counts as installed, and it is the supported version
    // that reads 1.0.
    EXPECT_TRUE(RobinSDK::isRobinAppInstalled());
    EXPECT_EQ(RobinSDK::getRobinAppSupportMaxSDKVersion(), std::optional<std::string>("1.0"));
    send("x");
    EXPECT_TRUE(robin->requests().empty());
    ASSERT_EQ(recorder->responses.size(), 1u);
    EXPECT_EQ(recorder->responses[0]->statusCode, -99);
    ASSERT_EQ(entry->arrived.size(), 1u);
    // The client's own answer also comes as a URL through the app delegate, so the app handles it
    // like one from Robin. Only the source is compared here, as the URL holds a generated ID.
    EXPECT_NE(entry->arrived[0].find(" from com.robin.microblog"), std::string::npos);
}

// Each value reaches the service whole, in order; the client's log names
// the path only, never the token.
TEST_F(RobinAppTest, InvitationAndRevocationOverTheWebApi) {
    robin::RobinApiServer server;
    ASSERT_TRUE(server.start());
    // Both hosts point to one server, so invitation and revocation land in the same log and their
    // order can be compared.
    core::Settings::setOverride(RobinSDK::kMobileApiHostSetting, Value(server.origin()));
    core::Settings::setOverride(RobinSDK::kApiHostSetting, Value(server.origin()));
    auto answers = std::make_shared<AnswerRecorder>();
    core::Log::Capture log;

    // Unescaped, the & in the token would end it at tok/en and make secret a parameter of its own;
    // the text has &, =, # and + for the same reason.
    RobinSDK::inviteFriend("来住 & 玩=1#2 +3", "1904178193", "tok/en&secret", answers);
    // Answers are delivered on the main thread, so waiting has to run its loop; a plain sleep
    // would block them. The revocation goes out only after the first answer, which fixes the order
    // of the server's log and of results.
    ASSERT_TRUE(support::spinMainUntil([&] { return !answers->results.empty(); }, 5));
    RobinSDK::logOutWithToken("tok/en&secret", answers);
    ASSERT_TRUE(support::spinMainUntil([&] { return answers->results.size() == 2; }, 5));

    EXPECT_EQ(server.log(),
              (std::vector<std::string>{"/2/direct_messages/invite text=来住 & 玩=1#2 +3 uid=1904178193 "
                                        "access_token=tok/en&secret appkey=381920457 source=381920457 "
                                        "package=com.lirvo.client sign=7b3e90c1d45f28a6e0c9b71d24f8a3e5",
                                        "/oauth2/revokeoauth2 access_token=tok/en&secret"}));
    // The reply body is handed on as text, not as a parsed value.
    EXPECT_EQ(answers->results[0], R"({"id":"3570812345","text":"sent"})");
    EXPECT_FALSE(answers->failed);
    EXPECT_TRUE(answers->onMainThread);
    EXPECT_TRUE(log.contains("/2/direct_messages/invite"));
    // "secret" would show up in the raw and in the percent-encoded token alike; the next check
    // looks for the encoded first half.
    EXPECT_FALSE(log.contains("secret")) << log.text();
    EXPECT_FALSE(log.contains("tok%2Fen")) << log.text();

    // The delegate gone before the answer: nothing is called.
    auto gone = std::make_shared<AnswerRecorder>();
    RobinSDK::logOutWithToken("t", gone);
    gone.reset();
    // The third call follows the invitation and the first revocation. The server may count it
    // before the client has handled the reply, so the loop runs a little longer to give a late
    // callback its turn.
    ASSERT_TRUE(support::spinMainUntil([&] { return server.calls().size() == 3; }, 5));
    support::spinMainFor(0.05);
}
