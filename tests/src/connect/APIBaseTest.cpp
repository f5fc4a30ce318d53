#include "KiteTestSupport.h"

#include "connect/HROpenSDKErrorUtil.h"
#include "connect/HrApiTool.h"
#include "connect/URLLoadingError.h"

#include <algorithm>

namespace lirvo::testing {
namespace {

using APIBaseCall = KiteStandInTest;

// Each row scripts one reply for the same path and lists what the target must see. On failure
// retCode is 1 and jsonResponse stays empty, but message still carries the reply's text, so a
// caller can read what the server sent. Only the dropped connection has no message at all.
TEST_F(APIBaseCall, ReplyTableAsTheTargetGetsIt) {
    struct Case {
        const char* name;
        std::string body; // scripted reply bytes; empty: the stand-in drops the connection
        int retCode;
        std::optional<std::string> errorMsg; // none: not checked
        core::Value json;
        std::optional<std::string> message;
    };
    // These four bytes are not valid UTF-8, so the row passes only if the reply is decoded as GB
    // 18030. Both the parsed "nick" and the message text must come out as UTF-8.
    const std::string gb18030 = "{\"ret\":0,\"nick\":\"\xd6\xd0\xce\xc4\"}"; // "中文" in GB 18030
    // The bare word true becomes a dictionary {"result": "true"}, while false fails with code
    // 10000. An "error_code" of 3 gives error 3, but "error_msg" without a code falls back to
    // 10000 even though "ret" is 0. An array, text that is not JSON and an empty object share one
    // message about wrong content.
    const std::vector<Case> cases = {
        {"true", "true", 0, std::nullopt, core::Value::dictionary({{"result", "true"}}), "true"},
        {"false",
         "false",
         1,
         "The operation couldn\u2019t be completed. (heronErrDomain error 10000.)",
         {},
         "false"},
        {"error_code",
         R"({"error_code": 3})",
         1,
         "The operation couldn\u2019t be completed. (heronErrDomain error 3.)",
         {},
         R"({"error_code": 3})"},
        {"ret 0 with error_msg",
         R"({"ret": 0, "error_msg": "x"})",
         1,
         "The operation couldn\u2019t be completed. (heronErrDomain error 10000.)",
         {},
         R"({"ret": 0, "error_msg": "x"})"},
        {"GB 18030", gb18030, 0, std::nullopt, core::Value::dictionary({{"ret", 0}, {"nick", "中文"}}),
         "{\"ret\":0,\"nick\":\"中文\"}"},
        {"array", "[1, 2]", 1, "服务器返回内容不正确", {}, "[1, 2]"},
        {"not JSON", "<html>busy</html>", 1, "服务器返回内容不正确", {}, "<html>busy</html>"},
        {"empty object", "{}", 1, "服务器返回内容不正确", {}, "{}"},
        {"ret 0", R"({"ret": 0})", 0, std::nullopt, core::Value::dictionary({{"ret", 0}}), R"({"ret": 0})"},
        {"dropped connection", "", 1, std::nullopt, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        // The previous row's script has to go first, or a dropped connection and a replaced reply
        // could both be set for the path.
        server.clearScripts();
        if (c.body.empty())
            server.dropConnection("/user/get_user_info");
        else
            server.replaceReply("/user/get_user_info", c.body);
        std::shared_ptr<APIResponse> response = call("user/get_user_info");
        ASSERT_TRUE(response) << c.name;
        EXPECT_EQ(response->retCode(), c.retCode) << c.name;
        if (c.errorMsg) {
            EXPECT_EQ(response->errorMsg().value_or("<none>"), *c.errorMsg) << c.name;
        }
        EXPECT_EQ(response->jsonResponse(), c.json) << c.name;
        EXPECT_EQ(response->message(), c.message) << c.name;
        // Stays 0 on failing rows too, for example with error_code 3, so retCode alone tells these
        // failures apart from success.
        EXPECT_EQ(response->detailRetCode(), 0) << c.name;
    }
    EXPECT_TRUE(target->questions.empty());
}

TEST_F(APIBaseCall, CommonParametersInOrderAndTheStandInAcceptsThem) {
    // The device name and system version are pinned because both are sent as parameters and
    // compared below.
    core::Settings::setOverride("DeviceMachine", "iPhone5,2");
    ui::test::useSystemVersion("6.1.3");
    // The caller brings an "sdkv" of its own to show that the value is overwritten while its place
    // in the order is kept.
    HeronParams params{{"sdkv", core::Value("9.9")}, {"albumid", core::Value("a-1")}};
    std::shared_ptr<APIResponse> response = call("photo/list_album", params);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->retCode(), 0);
    EXPECT_EQ(response->jsonResponse()["ret"].asInteger(), 0);
    EXPECT_EQ(response->jsonResponse()["albumnum"].asInteger(), 2);

    auto sent = server.requests("/photo/list_album");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].secure);
    // The caller's two names come first in the order given and the common ones follow. "sdkv" is
    // not added a second time.
    const std::vector<std::string> names = {
        "sdkv",           "albumid",        "sdkp",   "status_os",
        "status_machine", "status_version", "format", "oauth_consumer_key",
        "access_token",   "openid"};
    EXPECT_EQ(sent[0].paramNames(), names);
    EXPECT_EQ(sent[0].param("sdkv"), "1.8"); // the caller's own is replaced
    EXPECT_EQ(sent[0].param("sdkp"), "i");
    EXPECT_EQ(sent[0].param("status_os"), "6.1.3");
    EXPECT_EQ(sent[0].param("status_machine"), "iPhone5,2");
    // Only the major number of the system version: "6.1.3" gives "6".
    EXPECT_EQ(sent[0].param("status_version"), "6");
    EXPECT_EQ(sent[0].param("format"), "json");
    EXPECT_EQ(sent[0].param("oauth_consumer_key"), kKiteAppId);
    EXPECT_EQ(sent[0].param("access_token"), "***"); // never in the log
    EXPECT_EQ(sent[0].param("openid"), kKiteOpenId);
    // The parameter above reads back masked, so the raw query is searched as well to make sure the
    // token does not remain there.
    EXPECT_EQ(sent[0].rawQuery.find(kKiteToken), std::string::npos);
    EXPECT_EQ(sent[0].header("User-Agent"), "HeronConnect");
}

TEST_F(APIBaseCall, StandInRefusesACallWithoutTheCommonParameters) {
    auto api = APIBase::initWithTarget(target, target->selector(), "GET");
    HeronParams params;
    // Neither a token nor an open id is passed; only the app id goes along.
    api->openUrl(KiteHosts::openAPIBase() + "user/get_user_info", std::nullopt, std::nullopt,
                 std::string(kKiteAppId), params);
    ASSERT_TRUE(support::spinMainUntil([&] { return !target->responses.empty(); }, 10));
    // The exchange itself worked and brought a dictionary, so retCode is 0. The server's refusal
    // shows only in the reply's own "ret", which callers have to check separately.
    EXPECT_EQ(target->responses[0]->retCode(), 0);
    EXPECT_EQ(target->responses[0]->jsonResponse()["ret"].asInteger(), 100001);
    EXPECT_EQ(target->responses[0]->jsonResponse()["msg"].asString(), "缺少参数access_token");
}

TEST_F(APIBaseCall, SequenceNumbersAndUserData) {
    // The numbers count up for the whole process, from 1.
    auto first = APIBase::initWithTarget(target, target->selector(), "GET");
    auto second = APIBase::initWithTarget(target, target->selector(), "GET");
    // Other tests in the same process may have created calls before this one, so only the lower
    // bound and the step of one between neighbours can be checked.
    EXPECT_GE(first->seq(), 1);
    EXPECT_EQ(second->seq(), first->seq() + 1);

    const core::Value userData = core::Value::dictionary({{"tag", "mine"}});
    HeronParams params{{"userData", userData}, {"albumid", core::Value("a-1")}};
    second->openUrl(KiteHosts::openAPIBase() + "photo/list_album", std::string(kKiteToken),
                    std::string(kKiteOpenId), std::string(kKiteAppId), params);
    EXPECT_FALSE(params.contains("userData")); // taken out of the caller's dictionary
    ASSERT_TRUE(support::spinMainUntil([&] { return !target->responses.empty(); }, 10));
    EXPECT_EQ(target->responses[0]->seq(), second->seq());
    // Identity is compared, not equality: the caller gets back the very object it handed in, not a
    // copy with the same content.
    EXPECT_TRUE(target->responses[0]->userData().isSameObject(userData));
    auto sent = server.requests("/photo/list_album");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0].has("userData"));
}

// A reply with ret 100030 makes the call ask the target before it delivers anything. If the target
// says true, the response is delivered as usual; if it says false, no response comes and the
// target is told to delete the call, named by its sequence number as text.
TEST_F(APIBaseCall, IncrementalAuthorisationQuestion) {
    for (bool allow : {false, true}) {
        target->allowIncrementalAuth = allow;
        target->questions.clear();
        target->deleted.clear();
        server.clearScripts();
        server.answerRet("/photo/list_album", 100030);
        auto api = APIBase::initWithTarget(target, target->selector(), "GET");
        // The responses are not cleared between the two rounds, so each round compares with the
        // count it started from.
        const std::size_t before = target->responses.size();
        HeronParams params;
        api->openUrl(KiteHosts::openAPIBase() + "photo/list_album", std::string(kKiteToken),
                     std::string(kKiteOpenId), std::string(kKiteAppId), params);
        ASSERT_TRUE(support::spinMainUntil([&] { return !target->questions.empty(); }, 10)) << allow;
        // The question is seen before its outcome, so the loop runs a little longer to let a
        // response or a deletion arrive.
        support::spinMainFor(0.05);
        EXPECT_EQ(target->questions[0], std::vector<std::string>{"list_album"});
        if (allow) {
            ASSERT_EQ(target->responses.size(), before + 1);
            EXPECT_EQ(target->responses.back()->retCode(), 0);
            EXPECT_EQ(target->responses.back()->jsonResponse()["ret"].asInteger(), 100030);
            EXPECT_TRUE(target->deleted.empty()); // the target's business once delivered
        } else {
            EXPECT_EQ(target->responses.size(), before);
            EXPECT_EQ(target->deleted, std::vector<std::string>{std::to_string(api->seq())});
        }
    }
}

TEST_F(APIBaseCall, UntrustedCertificateFailsWithSecurityCode) {
    net::TlsTrust::resetAnchorsForTesting();
    std::shared_ptr<APIResponse> response = call("user/get_user_info");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->retCode(), 1);
    EXPECT_TRUE(server.requests().empty()); // nothing passed the handshake

    // What the facade makes of the failure the request reported.
    class Capture final : public HeronRequestResultDelegate {
    public:
        std::optional<core::Error> error;
        void requestDidFailWithError(HeronRequest&, const core::Error& failure) override { error = failure; }
    };
    // A second request goes straight through HeronRequest to obtain the raw error. Its path does
    // not matter, as the handshake fails before a path is sent.
    auto capture = std::make_shared<Capture>();
    auto request = HeronRequest::getRequestWithParams({}, "GET", capture, KiteHosts::openAPIBase() + "x");
    request->connect();
    ASSERT_TRUE(support::spinMainUntil([&] { return capture->error.has_value(); }, 10));
    EXPECT_EQ(capture->error->domain, url_loading_error::kDomain);
    EXPECT_EQ(capture->error->code, -1202);
    // The response's text is the message of the raw error, taken over unchanged.
    EXPECT_EQ(response->errorMsg(), capture->error->message);
    EXPECT_EQ(HROpenSDKErrorUtil::openSDKErrorFromOSError(*capture->error)["ret"].asInteger(), 10);
}

TEST_F(APIBaseCall, DestroyedWhileTheReplyIsHeldCallsNothing) {
    server.holdReplies("/user/get_user_info");
    {
        // The inner scope ends the call's life while its reply is still held. The wait inside it
        // matters: without it the call could be destroyed before the request had left, and the
        // test would prove less.
        auto api = APIBase::initWithTarget(target, target->selector(), "GET");
        HeronParams params;
        api->openUrl(KiteHosts::openAPIBase() + "user/get_user_info", std::string(kKiteToken),
                     std::string(kKiteOpenId), std::string(kKiteAppId), params);
        ASSERT_TRUE(server.waitForRequests("/user/get_user_info", 1, 10));
    }
    server.releaseReplies("/user/get_user_info");
    // Silence can only be shown by waiting, so the loop gets time in which a wrong delivery would
    // appear.
    support::spinMainFor(0.3);
    EXPECT_TRUE(target->responses.empty());
}

TEST_F(APIBaseCall, CancelledCallAndGoneTargetCallNothing) {
    server.holdReplies("/user/get_user_info");
    auto api = APIBase::initWithTarget(target, target->selector(), "GET");
    HeronParams params;
    api->openUrl(KiteHosts::openAPIBase() + "user/get_user_info", std::string(kKiteToken),
                 std::string(kKiteOpenId), std::string(kKiteAppId), params);
    ASSERT_TRUE(server.waitForRequests("/user/get_user_info", 1, 10));
    api->cancel();

    // A second call whose target goes away before the answer.
    auto gone = std::make_shared<RecordingTarget>();
    // Declared before the call whose handler refers to it, so it outlives that call.
    std::vector<std::shared_ptr<APIResponse>> heard;
    auto orphan = APIBase::initWithTarget(
        gone, [&heard](const std::shared_ptr<APIResponse>& response) { heard.push_back(response); }, "GET");
    HeronParams more;
    orphan->openUrl(KiteHosts::openAPIBase() + "user/get_user_info", std::string(kKiteToken),
                    std::string(kKiteOpenId), std::string(kKiteAppId), more);
    // The count covers the path, so it includes the first, cancelled request whose reply is still
    // held.
    ASSERT_TRUE(server.waitForRequests("/user/get_user_info", 2, 10));
    // Drops the test's only reference to the target. If the call kept the target alive, the
    // handler would run and fill the list.
    gone.reset();
    server.releaseReplies("/user/get_user_info");
    support::spinMainFor(0.3);
    EXPECT_TRUE(target->responses.empty());
    EXPECT_TRUE(heard.empty());
}

// The permission is the last part of the path, once white space and a closing slash are trimmed.
// Text without a slash before the name, such as "list_album" alone, gives none.
TEST(APIBasePermission, PermissionNameOfACgiURL) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"https://openapi.kite.example/user/get_user_info", "get_user_info"},
        {"https://openapi.kite.example/photo/list_album/ \n", "list_album"},
        {" / ", std::nullopt},
        {"", std::nullopt},
        {"list_album", std::nullopt},
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(APIBase::parsePermissionFromURL(url), expected) << url;
}

} // namespace
} // namespace lirvo::testing

namespace lirvo::testing {
namespace {

// Keeps the running total from each progress report rather than the size of each piece, so a test
// can check that the totals never go back.
class RecordingProgress final : public APIBaseDelegate {
public:
    std::vector<std::int64_t> totals;
    std::int64_t expected{0};
    void apiBaseDidSendBodyData(APIBase&, std::int64_t, std::int64_t totalBytesWritten,
                                std::int64_t totalBytesExpectedToWrite) override {
        totals.push_back(totalBytesWritten);
        expected = totalBytesExpectedToWrite;
    }
};

TEST_F(APIBaseCall, UploadProgressReachesTheCallsDelegate) {
    auto progress = std::make_shared<RecordingProgress>();
    auto api = APIBase::initWithTarget(target, target->selector(), "POST", progress);
    // A parameter holding bytes turns the POST into an upload with a file part, next to the plain
    // "albumid".
    HeronParams params{{"picture", core::Value(core::Bytes(200000, 0x5a))}, {"albumid", core::Value("a-1")}};
    api->openUrl(KiteHosts::openAPIBase() + "photo/upload_pic", std::string(kKiteToken),
                 std::string(kKiteOpenId), std::string(kKiteAppId), params);
    ASSERT_TRUE(support::spinMainUntil([&] { return !target->responses.empty(); }, 10));
    EXPECT_EQ(target->responses[0]->retCode(), 0);
    ASSERT_FALSE(progress->totals.empty());
    // The body also holds the other parameters and the framing between parts, so the final total
    // is above the picture's 200000 bytes.
    EXPECT_GT(progress->totals.back(), 200000);
    EXPECT_TRUE(std::is_sorted(progress->totals.begin(), progress->totals.end()));
    auto sent = server.requests("/photo/upload_pic");
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].files.size(), 1u);
    EXPECT_EQ(sent[0].files[0].data.size(), 200000u);
}

TEST_F(APIBaseCall, SixtySecondsWithoutAnAnswerTimeOut) {
    server.holdReplies("/user/get_user_info");
    auto api = APIBase::initWithTarget(target, target->selector(), "GET");
    HeronParams params;
    api->openUrl(KiteHosts::openAPIBase() + "user/get_user_info", std::string(kKiteToken),
                 std::string(kKiteOpenId), std::string(kKiteAppId), params);
    ASSERT_TRUE(server.waitForRequests("/user/get_user_info", 1, 10));
    // The limit is crossed by moving the test's clock: 59 seconds must not end the call, and 2
    // more make 61, which must.
    clock.advance(59);
    support::spinMainFor(0.5);
    EXPECT_TRUE(target->responses.empty());
    clock.advance(2);
    ASSERT_TRUE(support::spinMainUntil([&] { return !target->responses.empty(); }, 10));
    EXPECT_EQ(target->responses[0]->retCode(), 1);
    EXPECT_EQ(target->responses[0]->errorMsg(), std::optional<std::string>("The request timed out."));
    // Let go only after the checks; released earlier, the reply could reach the target in place of
    // the timeout.
    server.releaseReplies("/user/get_user_info");
}

} // namespace
} // namespace lirvo::testing
