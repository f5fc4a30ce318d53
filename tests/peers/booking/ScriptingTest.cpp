// Tests script the stand-in: replace a reply, fail with a status, drop the
// connection, lose the answer, delay or hold a reply.

#include "ServiceClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace booking::test {
namespace {

class ScriptingTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }

    Answer cityList() const {
        return client.get("/v20/getCitylists.php", {{"os", "ios"}, {"code", client.code({})}});
    }

    BookingServer server;
    ServiceClient client{server};
};

TEST_F(ScriptingTest, ReplaceTheReplyOfAPathForSomeRequests) {
    server.replaceReply("/v20/getCitylists.php", R"({"isok":0,"msg":"系统维护中"})", 1);
    Answer scripted = cityList();
    EXPECT_EQ(scripted.msg(), "系统维护中");
    EXPECT_TRUE(cityList().ok()) << "the rule applied once";
    // A full reply: status, type and headers as given.
    ScriptedReply reply;
    reply.status = 200;
    reply.body = "not json at all";
    reply.contentType = "text/html";
    reply.headers = {{"X-Test", "yes"}};
    server.replaceReply("/v20/getCitylists.php", reply);
    Answer raw = cityList();
    EXPECT_EQ(raw.body, "not json at all");
    EXPECT_EQ(raw.contentType, "text/html");
    EXPECT_EQ(cityList().body, "not json at all") << "without a count the rule stays";
    server.clearScript("/v20/getCitylists.php");
    EXPECT_TRUE(cityList().ok());
    EXPECT_EQ(server.requestCount("/v20/getCitylists.php"), 5u) << "scripted requests are logged as well";
}

TEST_F(ScriptingTest, FailWithAStatus) {
    server.failWithStatus("/v20/getCitylists.php", 503, 1);
    Answer failed = cityList();
    EXPECT_EQ(failed.status, 503);
    EXPECT_TRUE(failed.body.empty());
    EXPECT_EQ(server.requests("/v20/getCitylists.php")[0].status, 503);
    EXPECT_TRUE(cityList().ok());
}

TEST_F(ScriptingTest, DropTheConnectionWithoutAnAnswer) {
    server.dropConnection("/v20/getCitylists.php", 1);
    Answer dropped = cityList();
    EXPECT_EQ(dropped.status, 0) << "no HTTP answer at all";
    EXPECT_TRUE(dropped.body.empty());
    ASSERT_EQ(server.requestCount("/v20/getCitylists.php"), 1u);
    EXPECT_EQ(server.requests("/v20/getCitylists.php")[0].status, 0);
    EXPECT_TRUE(cityList().ok()) << "the service goes on serving";
}

// A drop closes before the service sees the request; a lost answer lets the
// service act first (here: the reset code is made) and then closes.
TEST_F(ScriptingTest, LoseTheAnswerAfterTheServiceActed) {
    const std::string path = "/v20/sendResetPasswordCode.php";
    const std::string mobile = "10012345602";
    auto sendCode = [&] {
        return client.get(path, {{"mobile", mobile}, {"os", "ios"}, {"code", client.code({mobile})}});
    };
    server.dropConnection(path, 1);
    EXPECT_EQ(sendCode().status, 0);
    EXPECT_EQ(server.resetCodeFor(mobile), "") << "a dropped request is never served";

    server.loseReply(path, 1);
    Answer lost = sendCode();
    EXPECT_EQ(lost.status, 0) << "no HTTP answer at all";
    EXPECT_TRUE(lost.body.empty());
    EXPECT_NE(server.resetCodeFor(mobile), "") << "the service acted";
    const auto logged = server.requests(path);
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].scriptMarks, std::vector<std::string>{"dropped"});
    EXPECT_EQ(logged[1].scriptMarks, std::vector<std::string>{"answer lost"});
    EXPECT_EQ(logged[1].status, 0);
    EXPECT_GT(logged[1].clientPort, 0);
    EXPECT_TRUE(sendCode().ok()) << "the service goes on serving";
}

// A cut reply arrives whole (its status, a Content-Length that matches) with only the first half of
// a body, and a failure brings a gateway's body: each comes after the service acted (the reset code is
// made, the log says "acted" and that the service took it) or in its place (nothing made).
TEST_F(ScriptingTest, CutAndFailedRepliesWithTheServiceActingOrNot) {
    const std::string path = "/v20/feedBack.php";
    auto sendFeedback = [&] {
        return client.post(path,
                           {{"content", "很好用"}, {"agent_id", "182"}, {"code", client.code({"182"})}});
    };
    auto stored = [&] { return server.withState([](ServiceState& state) { return state.feedback.size(); }); };
    struct Case {
        const char* what;
        std::function<void()> script;
        bool acts;
        int status;
        std::string contentType;
        std::string mark;
    };
    const std::vector<Case> cases = {
        {"cut", [&] { server.cutReply(path, false, 1); }, false, 200, "application/json", "reply cut"},
        {"cut after acting", [&] { server.cutReply(path, true, 1); }, true, 200, "application/json",
         "acted, reply cut"},
        {"500 {}", [&] { server.failWith(path, 500, FailBody::Json, false, 1); }, false, 500,
         "application/json", "failed 500 {}"},
        {"500 {} after acting", [&] { server.failWith(path, 500, FailBody::Json, true, 1); }, true, 500,
         "application/json", "acted, failed 500 {}"},
        {"502 html", [&] { server.failWith(path, 502, FailBody::Html, false, 1); }, false, 502, "text/html",
         "failed 502 html"},
        {"502 html after acting", [&] { server.failWith(path, 502, FailBody::Html, true, 1); }, true, 502,
         "text/html", "acted, failed 502 html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = stored();
        c.script();
        const Answer answer = sendFeedback();
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.contentType.rfind(c.contentType, 0), 0u) << answer.contentType;
        EXPECT_EQ(stored() - before, c.acts ? 1u : 0u);
        const LoggedRequest logged = server.requests(path).back();
        EXPECT_EQ(logged.scriptMarks, std::vector<std::string>{c.mark});
        EXPECT_EQ(logged.served, c.acts);
        if (c.status == 200) {
            // Half a JSON object: no JSON at all, though a whole reply came.
            EXPECT_FALSE(nlohmann::json::accept(answer.body)) << answer.body;
            EXPECT_FALSE(answer.body.empty());
            EXPECT_EQ(answer.body.front(), '{');
        } else if (c.contentType == "text/html") {
            EXPECT_NE(answer.body.find("502 Bad Gateway"), std::string::npos) << answer.body;
        } else {
            EXPECT_EQ(answer.body, "{}");
        }
    }
    // The half of a reply ends on a whole character, however the bytes fall.
    EXPECT_EQ(firstHalfOf("ab中文"), "ab");
    EXPECT_EQ(firstHalfOf("abcd"), "ab");
    EXPECT_EQ(firstHalfOf(""), "");
    EXPECT_TRUE(sendFeedback().ok()) << "the rules were used up";
    EXPECT_TRUE(server.requests(path).back().served);
    EXPECT_TRUE(server.requests(path).back().scriptMarks.empty());
}

// A rewrite answers with the service's own reply changed as faulty services
// change theirs: the service acted, "isok" and "msg" stay, the result does not.
TEST_F(ScriptingTest, RewriteTheServicesOwnReply) {
    const std::string path = "/v20/getCitylists.php";
    const Answer real = cityList();
    ASSERT_TRUE(real.ok());
    ASSERT_TRUE(real.json["result"].is_array() && !real.json["result"].empty());
    const auto rewritten = [&](ReplyRewrite::Kind kind) {
        server.rewriteReply(path, kind, 1);
        return cityList();
    };
    struct Case {
        ReplyRewrite::Kind kind;
        std::function<bool(const nlohmann::ordered_json&)> holds;
        const char* what;
    };
    using Json = nlohmann::ordered_json;
    const auto anyLeaf = [](const Json& value, auto&& self,
                            const std::function<bool(const Json&)>& is) -> bool {
        if (value.is_object() || value.is_array()) {
            for (const Json& item : value)
                if (self(item, self, is))
                    return true;
            return false;
        }
        return is(value);
    };
    const Case cases[] = {
        {ReplyRewrite::Kind::Nulls,
         [&](const Json& result) {
             return !anyLeaf(result, anyLeaf, [](const Json& v) { return v.is_string() || v.is_number(); });
         },
         "no text or number is left"},
        {ReplyRewrite::Kind::WrongTypes,
         [&](const Json& result) {
             return !anyLeaf(result, anyLeaf, [](const Json& v) { return v.is_string(); });
         },
         "every text became a number"},
        {ReplyRewrite::Kind::Missing,
         [&](const Json& result) { return result[0].size() < real.json["result"][0].size(); },
         "entries lose fields"},
        {ReplyRewrite::Kind::EmptyResult,
         [](const Json& result) { return result.is_array() && result.empty(); }, "an empty list"},
        {ReplyRewrite::Kind::EntryTexts,
         [](const Json& result) { return result.is_array() && result[0].is_string(); }, "entries are texts"},
        {ReplyRewrite::Kind::LongTexts,
         [&](const Json& result) {
             return anyLeaf(result, anyLeaf, [](const Json& v) {
                 return v.is_string() && v.get<std::string>().size() >= 1000;
             });
         },
         "texts are a thousand characters long"},
    };
    for (const Case& c : cases) {
        const Answer answer = rewritten(c.kind);
        EXPECT_EQ(answer.status, 200) << c.what;
        EXPECT_TRUE(answer.ok()) << c.what << ": \"isok\" stays";
        EXPECT_TRUE(c.holds(answer.json["result"])) << c.what << ": " << answer.body.substr(0, 200);
        EXPECT_EQ(server.requests(path).back().scriptMarks,
                  std::vector<std::string>{"rewritten " + ReplyRewrite::wordOf(c.kind)});
    }
    EXPECT_EQ(cityList().body, real.body) << "each rule applied once";

    // Amounts: a price field becomes negative, or a text that is no number.
    const Json reply =
        Json::parse(R"({"isok":1,"result":{"list":[{"id":"7","totalprice":"600","name":"x"}],"total":3}})");
    const Json negative = Json::parse(*ReplyRewrite::apply(ReplyRewrite::Kind::Negative, reply.dump()));
    EXPECT_EQ(negative["result"]["list"][0]["totalprice"], "-600");
    EXPECT_EQ(negative["result"]["total"], -3);
    EXPECT_EQ(negative["result"]["list"][0]["id"], "7") << "an id is no amount";
    const Json priceText = Json::parse(*ReplyRewrite::apply(ReplyRewrite::Kind::PriceText, reply.dump()));
    EXPECT_EQ(priceText["result"]["list"][0]["totalprice"], "面议");
    EXPECT_EQ(priceText["result"]["list"][0]["name"], "x");
    // Not JSON (a picture, a page): sent as the service wrote it.
    EXPECT_FALSE(ReplyRewrite::apply(ReplyRewrite::Kind::Nulls, "\x89PNG").has_value());
    for (const std::string& word : ReplyRewrite::kindWords())
        EXPECT_EQ(ReplyRewrite::wordOf(*ReplyRewrite::kindNamed(word)), word);
}

TEST_F(ScriptingTest, DelayOutlastsAClientTimeOut) {
    // The reply comes after the client has given up; without the delay it is in time. The delay
    // is far past the time-out, and the time-out far past an undelayed answer on a busy machine
    // (a checked build took more than a fifth of a second there); the server's stop ends the
    // delay it still sleeps.
    ServiceClient impatient(server, 1.0);
    server.delayReply("/v20/getCitylists.php", 60.0, 1);
    EXPECT_EQ(impatient.get("/v20/getCitylists.php", {{"os", "ios"}, {"code", client.code({})}}).status, 0);
    EXPECT_TRUE(impatient.get("/v20/getCitylists.php", {{"os", "ios"}, {"code", client.code({})}}).ok());
}

TEST_F(ScriptingTest, DelayThenReplaceApplyInTheOrderAdded) {
    server.delayReply("*", 0.01, 1);
    server.replaceReply("/v20/getCitylists.php", R"({"isok":1,"result":[]})", 1);
    Answer answer = cityList();
    EXPECT_TRUE(answer.ok());
    EXPECT_TRUE(answer.json["result"].empty());
    server.failWithStatus("*", 500, 1);
    EXPECT_EQ(client.get("/v20/AppList.php", {}).status, 500) << "\"*\" matches every path";
    EXPECT_TRUE(cityList().ok());
}

// At most one delay applies to a request, the first rule that matches it, as the
// first final rule answers it: a later delay waits for the next request.
TEST_F(ScriptingTest, OnlyTheFirstMatchingDelayApplies) {
    const std::string path = "/v20/getCitylists.php";
    server.delayReply("*", 0.01, 1);
    server.delayReply(path, 0.02, 1);
    server.delayReply(path, 0.03);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(cityList().ok());
    std::vector<std::vector<std::string>> marks;
    for (const auto& request : server.requests(path))
        marks.push_back(request.scriptMarks);
    EXPECT_EQ(marks, (std::vector<std::vector<std::string>>{
                         {"delayed 0.01 s"}, {"delayed 0.02 s"}, {"delayed 0.03 s"}}));
    EXPECT_EQ(server.scriptRules().size(), 1u) << "the standing delay stays";
}

TEST_F(ScriptingTest, HeldRequestsAreLoggedAndAnsweredOnRelease) {
    server.holdReplies("/v20/getCitylists.php");
    std::atomic<bool> answered{false};
    Answer held;
    std::thread waiting([&] {
        held = cityList();
        answered = true;
    });
    ASSERT_TRUE(server.waitForRequests("/v20/getCitylists.php", 1, 5));
    // Other paths answer meanwhile; the held one cannot have.
    EXPECT_TRUE(client.get("/v20/AppList.php", {{"os", "ios"}, {"code", client.code({"ios"})}}).ok());
    EXPECT_FALSE(answered);
    EXPECT_EQ(server.requests("/v20/getCitylists.php")[0].status, 0) << "no reply yet";
    server.releaseReplies("/v20/getCitylists.php");
    waiting.join();
    EXPECT_TRUE(held.ok());
    EXPECT_EQ(server.requests("/v20/getCitylists.php")[0].status, 200);
}

// The log tells what the script did to each request; the rules in force and
// the held paths can be listed, and the requests waiting on a path counted.
TEST_F(ScriptingTest, TheLogMarksWhatTheScriptDidAndTheRulesCanBeListed) {
    const std::string path = "/v20/getCitylists.php";
    server.failWithStatus(path, 503, 1);
    server.dropConnection(path, 1);
    server.replaceReply(path, R"({"isok":0,"msg":"维护"})", 1);
    server.delayReply("*", 0.01, 1);
    const std::vector<ScriptRule> rules = server.scriptRules();
    ASSERT_EQ(rules.size(), 4u);
    EXPECT_EQ(rules[0].action, ScriptAction::Fail);
    EXPECT_EQ(rules[0].failStatus, 503);
    EXPECT_EQ(rules[1].action, ScriptAction::Drop);
    EXPECT_EQ(rules[2].reply.body, R"({"isok":0,"msg":"维护"})");
    EXPECT_EQ(rules[3].path, "*");
    EXPECT_EQ(rules[3].remaining, 1);

    // The delay rule comes after the first final rule: the failure ends the
    // look, so the delay waits for a request the earlier rules leave alone.
    for (int i = 0; i < 4; ++i)
        cityList();
    EXPECT_TRUE(server.scriptRules().empty()) << "each rule was used up";
    server.holdReplies(path);
    EXPECT_EQ(server.heldPaths(), std::vector<std::string>{path});
    std::thread waiting([&] { cityList(); });
    ASSERT_TRUE(server.waitForRequests(path, 5, 5));
    while (server.heldRequestsWaiting(path) == 0)
        std::this_thread::yield();
    EXPECT_EQ(server.heldRequestsWaiting(path), 1u);
    server.releaseReplies(path);
    waiting.join();
    EXPECT_EQ(server.heldRequestsWaiting(path), 0u);
    EXPECT_TRUE(server.heldPaths().empty());

    std::vector<std::vector<std::string>> marks;
    for (const auto& request : server.requests(path))
        marks.push_back(request.scriptMarks);
    EXPECT_EQ(marks, (std::vector<std::vector<std::string>>{
                         {"failed 503"}, {"dropped"}, {"scripted reply"}, {"delayed 0.01 s"}, {"held"}}));
}

TEST(ScriptingStop, StopReleasesHeldRequestsAndReturns) {
    BookingServer server;
    ASSERT_TRUE(server.start());
    ServiceClient client(server);
    server.holdReplies("*");
    std::thread waiting([&] { client.get("/v20/AppList.php", {}); });
    ASSERT_TRUE(server.waitForRequests("", 1, 5));
    server.stop();
    waiting.join();
    EXPECT_FALSE(server.isRunning());
    EXPECT_EQ(server.port(), 0);
    // The same object starts again on a fresh port with a fresh state.
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(client.get("/v20/AppList.php", {{"os", "ios"}, {"code", client.code({"ios"})}}).ok());
}

} // namespace
// start() returns without waiting for the accept loop: a client may connect at
// once, and a stop straight after the start still ends the loop (and returns).
TEST(ScriptingStop, StopStraightAfterStartAndARequestStraightAfterStart) {
    BookingServer server;
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(server.start());
        EXPECT_TRUE(server.isRunning());
        server.stop();
        EXPECT_FALSE(server.isRunning());
    }
    ASSERT_TRUE(server.start());
    ServiceClient client(server);
    EXPECT_TRUE(client.get("/v20/AppList.php", {{"os", "ios"}, {"code", client.code({"ios"})}}).ok());
}

} // namespace booking::test
