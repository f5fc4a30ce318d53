/*
 * Exercises the way back from the messenger. A test leaves a command on a pasteboard with
 * putAnswer, passes a URL to FNApi::handleOpenURL, then checks the return value, what the delegate
 * received and what the board still holds. The URL selects the app and the command comes from the
 * board, so both must be in place before the call. An account named in an answer is held by FNApi
 * until a later sendReq uses it up, which is why some tests send as well.
 */
#include "FinchTestSupport.h"

#include "social/SendMessageToFNReq.h"

using core::Bytes;
using core::Value;
using namespace lirvo;
using namespace lirvo::testing;

namespace {

// The scheme has to equal the id that FinchTest registers in SetUp; otherwise handleOpenURL
// returns false before it looks for an answer.
constexpr const char* kAnswerUrl = "fn8a2c6e0b4d9f1357://platformId=finch";

// sendReq takes a raw pointer, so callers write textRequest(...).get() inside the call: the
// temporary shared_ptr lives until the end of that full expression.
std::shared_ptr<SendMessageToFNReq> textRequest(const std::string& text) {
    auto request = std::make_shared<SendMessageToFNReq>();
    request->bText = true;
    request->text = text;
    return request;
}

using FinchAnswerTest = FinchTest;

} // namespace

// The answer is read once: the first hand-over calls onResp with the result,
// the second finds the board emptied.
TEST_F(FinchAnswerTest, AnAnswerIsHandedToTheDelegateOnce) {
    auto delegate = std::make_shared<RecordingDelegate>();
    putAnswer(general(), Value::dictionary({{"command", "2020"}, {"result", "-2"}, {"returnFromApp", "1"}}));

    EXPECT_TRUE(FNApi::handleOpenURL(kAnswerUrl, delegate));
    ASSERT_EQ(delegate->responses.size(), 1u);
    auto response = std::dynamic_pointer_cast<SendMessageToFNResp>(delegate->responses[0]);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->errCode, -2);
    EXPECT_TRUE(delegate->requests.empty());
    // An answer that was read leaves an item of zero bytes. That differs from a board never
    // written to, where content() gives nullopt and this comparison would fail.
    EXPECT_EQ(content(general()), Bytes());

    EXPECT_FALSE(FNApi::handleOpenURL(kAnswerUrl, delegate));
    EXPECT_EQ(delegate->responses.size(), 1u);
}

TEST_F(FinchAnswerTest, URLsThatAreNoAnswerForThisAppLeaveTheBoardAlone) {
    auto delegate = std::make_shared<RecordingDelegate>();
    putAnswer(general(), Value::dictionary({{"command", "2020"}, {"result", "0"}}));
    const std::optional<Bytes> before = content(general());
    // The four URLs differ from the accepted one in a single respect: another id, upper case
    // letters, one slash instead of two, and the id as host instead of scheme.
    for (const char* url : {"fn0123456789abcdef://platformId=finch", "FN8A2C6E0B4D9F1357://platformId=finch",
                            "fn8a2c6e0b4d9f1357:/platformId=finch", "http://fn8a2c6e0b4d9f1357://"}) {
        EXPECT_FALSE(FNApi::handleOpenURL(url, delegate)) << url;
    }
    EXPECT_EQ(content(general()), before);
    EXPECT_TRUE(delegate->responses.empty());

    // An answer for another app is consumed, but yields nothing for this one.
    putAnswer(general(), Value::dictionary({{"command", "2020"}, {"result", "0"}}), "fn0123456789abcdef");
    // Here the URL fits and the key on the board does not, the reverse of the loop above.
    EXPECT_FALSE(FNApi::handleOpenURL(kAnswerUrl, delegate));
    EXPECT_TRUE(delegate->responses.empty());
}

// The account the messenger names travels with the next send only.
TEST_F(FinchAnswerTest, AnAccountGoesWithTheNextSendOnly) {
    auto delegate = std::make_shared<RecordingDelegate>();
    putAnswer(general(), Value::dictionary({{"command", "2020"}, {"result", "0"}, {"account", "friend_42"}}));
    ASSERT_TRUE(FNApi::handleOpenURL(kAnswerUrl, delegate));
    EXPECT_EQ(FNApi::heldConversationAccount(), std::optional<std::string>("friend_42"));

    ASSERT_TRUE(FNApi::sendReq(textRequest("one").get()));
    // Reading the answer had emptied the board, so the account found here was written by sendReq
    // from the held value.
    EXPECT_EQ(decoded(general())[kAppId]["account"], Value("friend_42"));
    EXPECT_FALSE(FNApi::heldConversationAccount());

    ASSERT_TRUE(FNApi::sendReq(textRequest("two").get()));
    EXPECT_FALSE(decoded(general())[kAppId].contains("account"));
}

// A command the interface does not act on is taken (YES) without a call,
// and still replaces the held account.
TEST_F(FinchAnswerTest, AShowAnswerIsTakenWithoutACall) {
    auto delegate = std::make_shared<RecordingDelegate>();
    putAnswer(general(), Value::dictionary({{"command", "2020"}, {"result", "0"}, {"account", "a"}}));
    ASSERT_TRUE(FNApi::handleOpenURL(kAnswerUrl, delegate));
    // This second answer names no account, so the held "a" gives way to nothing. The response
    // count stays at 1, the one from command 2020.
    putAnswer(general(), Value::dictionary({{"command", "1070"}, {"result", "0"}}));
    EXPECT_TRUE(FNApi::handleOpenURL(kAnswerUrl, delegate));
    EXPECT_EQ(delegate->responses.size(), 1u);
    EXPECT_TRUE(delegate->requests.empty());
    EXPECT_FALSE(FNApi::heldConversationAccount());
}

// Requests of the messenger: only an app-extend object makes a show request.
TEST_F(FinchAnswerTest, RequestsOfTheMessengerReachOnReq) {
    // The two flags are separate because a command can be accepted without a callback: 2010
    // returns true and yet makes no request.
    struct Case {
        Value command;
        bool handled;
        bool called;
    };
    const std::vector<Case> cases = {
        {Value::dictionary({{"command", "2000"}}), true, true},
        {Value::dictionary({{"command", "2040"}}), true, true},
        {Value::dictionary({{"command", "1010"}, {"objectType", "7"}, {"extInfo", "hotel=1024"}}), true,
         true},
        {Value::dictionary({{"command", "1010"}, {"objectType", "5"}, {"mediaUrl", "http://x.example/"}}),
         false, false},
        {Value::dictionary({{"command", "2010"}, {"result", "3"}}), true, false},
    };
    for (const Case& c : cases) {
        auto delegate = std::make_shared<RecordingDelegate>();
        putAnswer(general(), c.command);
        EXPECT_EQ(FNApi::handleOpenURL(kAnswerUrl, delegate), c.handled) << c.command.description();
        EXPECT_EQ(delegate->requests.size(), c.called ? 1u : 0u) << c.command.description();
    }
}

// A delegate that implements nothing still gets YES for an answer.
TEST_F(FinchAnswerTest, ADelegateWithoutOperationsStillGetsYes) {
    auto delegate = std::make_shared<FNApiDelegate>();
    putAnswer(general(), Value::dictionary({{"command", "2020"}, {"result", "0"}}));
    EXPECT_TRUE(FNApi::handleOpenURL(kAnswerUrl, delegate));
}

// The share panel went away before the messenger answered: nothing is
// called and the answer stays where the messenger left it.
TEST_F(FinchAnswerTest, AReleasedDelegateLeavesTheAnswerOnTheBoard) {
    auto delegate = std::make_shared<RecordingDelegate>();
    std::weak_ptr<RecordingDelegate> weak = delegate;
    ASSERT_TRUE(FNApi::sendReq(textRequest("share").get()));
    putAnswer(general(), Value::dictionary({{"command", "2020"}, {"result", "0"}}));
    const std::optional<Bytes> answer = content(general());
    // This drops the only strong reference, so weak.lock() below yields null and handleOpenURL has
    // to refuse before it touches the board.
    delegate.reset();

    EXPECT_FALSE(FNApi::handleOpenURL(kAnswerUrl, weak.lock()));
    EXPECT_EQ(content(general()), answer);
    EXPECT_EQ(decoded(general())[kAppId]["command"], Value("2020"));
}

TEST_F(FinchAnswerTest, BeforeSystem7TheAnswerComesFromTheFinchBoards) {
    useSystem("6.1");
    // Passing true creates the board. The named() helper passes false and would return null here,
    // as no send has made "finch_data" yet.
    auto board = device::Pasteboard::pasteboardWithName("finch_data", true);
    putAnswer(board, Value::dictionary({{"command", "2020"}, {"result", "-1"}}));
    auto delegate = std::make_shared<RecordingDelegate>();
    EXPECT_TRUE(FNApi::handleOpenURL(kAnswerUrl, delegate));
    ASSERT_EQ(delegate->responses.size(), 1u);
    EXPECT_EQ(delegate->responses[0]->errCode, -1);
    EXPECT_EQ(content(board), Bytes());
}

TEST_F(FinchAnswerTest, ParseURLParamsKeepsTheTextBetweenTheFirstTwoEquals) {
    // The second "=" ends the value, so "b=2=3" gives "2". "loose" has no "=" and is dropped, the
    // later "a" wins with "4", "c=" keeps an empty string, and "%20x" is not percent-decoded.
    const Value params = FNApi::parseURLParams("a=1&b=2=3&loose&a=4&c=&d=%20x");
    EXPECT_EQ(params, Value::dictionary({{"a", "4"}, {"b", "2"}, {"c", ""}, {"d", "%20x"}}));
    EXPECT_EQ(FNApi::parseURLParams(""), Value::dictionary());
}
