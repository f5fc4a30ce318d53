/*
 * Plays a messenger app and a client app against each other and checks what passes between them
 * through FNApi. A message goes out with sendReq or sendResp; the test then opens the matching
 * finchapp URL through the client, which sets the messenger working. What the messenger took is
 * read from its recorded commands, and what it sent back is read from the URLs the client
 * received. Such a URL goes into handleOpenURL, which turns it into a call on the delegate. The
 * apps, the board, the settings and FNApi keep state outside the fixture, so it is reset around
 * each test.
 */
#include "finch/FinchApp.h"

#include "core/Settings.h"
#include "device/DeviceFacts.h"
#include "device/InstalledApps.h"
#include "device/Pasteboard.h"
#include "device/PasteboardServer.h"
#include "social/FNApi.h"
#include "social/FinchApiUtil.h"
#include "social/GetMessageFromFNReq.h"
#include "social/GetMessageFromFNResp.h"
#include "social/SendMessageToFNReq.h"
#include "social/SendMessageToFNResp.h"
#include "ui/Application.h"
#include "uitest/Environment.h"

#include <gtest/gtest.h>

using core::Value;
using namespace lirvo;

namespace {

// Keeps the shared pointers it is given, so a test can count and inspect the messages after
// handleOpenURL has returned.
class Recorder final : public FNApiDelegate {
public:
    void onReq(const std::shared_ptr<BaseReq>& request) override { requests.push_back(request); }
    void onResp(const std::shared_ptr<BaseResp>& response) override { responses.push_back(response); }
    std::vector<std::shared_ptr<BaseReq>> requests;
    std::vector<std::shared_ptr<BaseResp>> responses;
};

// The client beside the messenger: it takes the answer URL it is handed.
class Client final : public apps::PeerApp {
public:
    // The string in braces is the scheme the client answers to. It has to equal the id given to
    // FNApi::registerApp, because the answer comes back as that id followed by
    // "://platformId=finch".
    Client()
        : PeerApp("com.lirvo.client", "Lirvo", {"fn8a2c6e0b4d9f1357"}) {}
};

class FinchAppTest : public ::testing::Test {
protected:
    // The resets come before the installs, so that both apps are entered in a fresh registry.
    void SetUp() override {
        device::InstalledApps::resetForTesting();
        device::PasteboardServer::useMemory();
        ui::Application::resetForTesting();
        FNApi::resetForTesting();
        core::Settings::setOverride(device::DeviceFacts::kSystemVersionKey, "7.0");
        finch->install();
        client->install();
        ui::Application::shared().setCanOpenScheme("finchapp", true);
    }
    // The version override and the registry are reached through static calls and would otherwise
    // carry over into the next test.
    void TearDown() override {
        FNApi::resetForTesting();
        core::Settings::clearOverrides();
        device::InstalledApps::resetForTesting();
        device::PasteboardServer::useMemory();
    }
    // Both apps are built with the fixture, of which GoogleTest makes a new one per test, so
    // recorded commands and received URLs start afresh.
    std::shared_ptr<finch::FinchApp> finch = std::make_shared<finch::FinchApp>();
    std::shared_ptr<Client> client = std::make_shared<Client>();
};

// Callers pass the raw pointer of this temporary to sendReq; the request is destroyed at the end
// of that statement.
std::shared_ptr<SendMessageToFNReq> text(const std::string& body) {
    auto request = std::make_shared<SendMessageToFNReq>();
    request->bText = true;
    request->text = body;
    return request;
}

} // namespace

// The messenger takes the client's text off the general board, answers -2,
// and the client reads that answer once.
TEST_F(FinchAppTest, TheMessengerAnswersASendAndTheClientReadsItOnce) {
    finch->answerWith(-2);
    ASSERT_TRUE(FNApi::registerApp(std::string("fn8a2c6e0b4d9f1357")));
    ASSERT_TRUE(FNApi::sendReq(text("青禾之舍").get()));
    ASSERT_TRUE(client->openURL("finchapp://app/fn8a2c6e0b4d9f1357/sendreq/?"));
    // Lets the messenger take the message and the client receive the answer before the checks read
    // either.
    ui::test::settle();

    ASSERT_FALSE(finch->commands().empty());
    const Value& sent = finch->commands().back();
    EXPECT_EQ(sent["command"], Value("1020"));
    EXPECT_EQ(sent["title"], Value("青禾之舍"));
    ASSERT_FALSE(client->received().empty());
    // The URL names only the platform. The code -2 is not in it and has to reach handleOpenURL by
    // another way.
    EXPECT_EQ(client->received().back().url, "fn8a2c6e0b4d9f1357://platformId=finch");

    auto delegate = std::make_shared<Recorder>();
    EXPECT_TRUE(FNApi::handleOpenURL(client->received().back().url, delegate));
    ASSERT_EQ(delegate->responses.size(), 1u);
    EXPECT_EQ(delegate->responses[0]->errCode, -2);
    // The same URL a second time finds no answer left: the call returns false and the delegate
    // still holds one response.
    EXPECT_FALSE(FNApi::handleOpenURL(client->received().back().url, delegate));
    EXPECT_EQ(delegate->responses.size(), 1u);
}

// A held messenger still records the command and clears the board, but opens no URL on the client.
TEST_F(FinchAppTest, HeldItAnswersNothingAndAnOldOneHasNoProbe) {
    finch->hold();
    ASSERT_TRUE(FNApi::registerApp(std::string("fn8a2c6e0b4d9f1357")));
    ASSERT_TRUE(FNApi::sendReq(text("x").get()));
    ASSERT_TRUE(client->openURL("finchapp://app/fn8a2c6e0b4d9f1357/sendreq/?"));
    ui::test::settle();
    EXPECT_EQ(finch->commands().size(), 1u);
    EXPECT_TRUE(client->received().empty());
    EXPECT_EQ(device::Pasteboard::generalPasteboard()->dataForPasteboardType("content"), core::Bytes());

    // Checked before becomeOld as well, so the later false can be put down to that call.
    EXPECT_TRUE(client->canOpenURL("finch://"));
    finch->becomeOld();
    EXPECT_FALSE(client->canOpenURL("finch://"));
}

// The messenger asks for content (2000); the client's delegate hears the
// request, the client answers with a text through "sendresp/?" (opened here
// as the phone would hand it on), and the messenger takes that answer off
// the board without answering it.
TEST_F(FinchAppTest, TheMessengerAsksForContentAndReadsTheClientsAnswer) {
    ASSERT_TRUE(FNApi::registerApp(std::string("fn8a2c6e0b4d9f1357")));
    std::vector<std::string> output;
    std::string error;
    ASSERT_TRUE(finch->command({"get"}, &output, &error)) << error;
    ui::test::settle();
    ASSERT_FALSE(client->received().empty());

    auto delegate = std::make_shared<Recorder>();
    EXPECT_TRUE(FNApi::handleOpenURL(client->received().back().url, delegate));
    ASSERT_EQ(delegate->requests.size(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<GetMessageFromFNReq>(delegate->requests[0]), nullptr);

    GetMessageFromFNResp answer;
    answer.bText = true;
    answer.text = "栖云快捷酒店";
    ASSERT_TRUE(FNApi::sendResp(&answer));
    ASSERT_TRUE(client->openURL("finchapp://app/fn8a2c6e0b4d9f1357/sendresp/?"));
    ui::test::settle();
    ASSERT_FALSE(finch->commands().empty());
    const Value& taken = finch->commands().back();
    EXPECT_EQ(taken["command"], Value("1020"));
    // Command "1020" also marks a plain send; this field tells an answer to the messenger's own
    // request from one.
    EXPECT_EQ(taken["returnFromApp"], Value("1"));
    EXPECT_EQ(taken["title"], Value("栖云快捷酒店"));
    // The one URL is the messenger's request from before; a reply to the answer would have made it
    // two.
    EXPECT_EQ(client->received().size(), 1u);
    EXPECT_EQ(device::Pasteboard::generalPasteboard()->dataForPasteboardType("content"), core::Bytes());
}
