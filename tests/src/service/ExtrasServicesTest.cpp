#include "ServiceTestSupport.h"

#include "foundation/encoding/UrlEncoding.h"
#include "service/ActivityService.h"
#include "service/FeedBackService.h"
#include "service/OtherService.h"
#include "service/RecommendService.h"
#include "support/TempDir.h"

#include <fstream>

namespace lirvo::testing {
namespace {

using core::Value;

const std::string kActivityPath = "/v20/AppActivity.php";
const std::string kFeedBackPath = "/v20/feedBack.php";

// The lower-case MD5 of a text, worked out by python, not by our digest code.
std::string pythonMd5(const std::string& text) {
    // The text travels through a file, not the command line, so the shell cannot alter any of its
    // characters. The directory object lives until the function returns and so outlasts the
    // command.
    support::TempDir dir;
    { std::ofstream(dir.file("in.txt"), std::ios::binary) << text; }
    // The stream's block has ended, so the file is flushed and closed before python opens it.
    // Starting at -1 makes a status that was never set fail the check.
    int status = -1;
    // The empty end= keeps the newline out, so the output can be compared directly with a
    // 32-character digest.
    std::string out =
        support::runCommand("python3 -c \"import hashlib,sys; "
                            "print(hashlib.md5(open(sys.argv[1],'rb').read()).hexdigest(), end='')\" " +
                                dir.file("in.txt"),
                            &status);
    EXPECT_EQ(status, 0) << out;
    return out;
}

class ExtrasServicesTest : public ServiceTest {
protected:
    // Storing the delegate in the fixture keeps it alive for the whole test without relying on the
    // service to own it. The delegates share one log, which is what outcomeOf() reads.
    template <class Service> std::shared_ptr<Service> make() {
        auto service = std::make_shared<Service>();
        auto delegate = std::make_shared<FullDelegate>(log, service);
        delegates.push_back(delegate);
        service->setDelegate(delegate);
        return service;
    }

    // Runs one call and waits for its outcome; the outcome's line ("finished 9 state 0").
    std::string outcomeOf(const std::function<void()>& call) {
        // Lines already in the log belong to earlier calls. With 3 lines there, the search begins
        // at index 3 and cannot return an old outcome.
        const std::size_t before = log->size();
        call();
        auto outcomeAfter = [&] {
            for (std::size_t i = before; i < log->size(); ++i) {
                // A "started" line only announces the call; the first line that begins otherwise
                // is the outcome.
                if ((*log)[i].rfind("started", 0) != 0)
                    return (*log)[i];
            }
            // Empty stands for "no outcome yet" and keeps the wait going. After a timeout it is
            // also what the caller gets, so the caller's comparison fails as well.
            return std::string();
        };
        EXPECT_TRUE(waitFor([&] { return !outcomeAfter().empty(); }));
        return outcomeAfter();
    }
};

TEST_F(ExtrasServicesTest, BannerTakesThePromotionWithAPictureAndKeepsItThroughFailedReplies) {
    auto service = make<ActivityService>();
    const SharedItemList<ActivityItem> banner = service->activityArray(); // the home screen keeps it
    EXPECT_TRUE(banner->empty());

    EXPECT_EQ(outcomeOf([&] { service->getActivity(); }), "finished 9 state 0");
    ASSERT_EQ(banner->size(), 1u);
    EXPECT_EQ((*banner)[0]->activityName, Value("春季住店返现活动"));
    EXPECT_EQ((*banner)[0]->activityPic, Value("/interface/hotelpic.php?id=banner_spring&s=640"));
    EXPECT_EQ((*banner)[0]->activityUrl, Value(server.baseAddress() + "/topic/spring.php"));
    EXPECT_TRUE((*banner)[0]->activityId.isNull());
    EXPECT_TRUE((*banner)[0]->activityStartTime.isNull());

    struct Case {
        const char* why;
        std::string reply;
        bool hasItem;
        Value name, pic, url;
    };
    // The cases run in order and build on each other: the three that keep the banner expect the
    // name and picture set by the first one. Moving or removing a case changes what the following
    // ones should expect.
    const std::vector<Case> cases = {
        {"no url", R"({"isok":1,"result":{"name":"夏季","pic":"/p.png"}})", true, "夏季", "/p.png", Value()},
        {"isok 0 keeps the banner", R"({"isok":0,"result":{"name":"x","pic":"/x.png","url":"u"}})", true,
         "夏季", "/p.png", Value()},
        {"no result keeps it", R"({"isok":1,"msg":"ok"})", true, "夏季", "/p.png", Value()},
        {"not JSON keeps it", "<html>busy</html>", true, "夏季", "/p.png", Value()},
        {"isok as text", R"({"isok":"1","result":{"name":"秋季","pic":"/q.png","url":"http://u"}})", true,
         "秋季", "/q.png", "http://u"},
        {"success without a picture empties it",
         R"({"isok":1,"result":{"name":"x","pic":null}})",
         false,
         {},
         {},
         {}},
        {"picture only", R"({"isok":1,"result":{"pic":"/r.png"}})", true, Value(), "/r.png", Value()},
        {"result without members empties it", R"({"isok":1,"result":[]})", false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        server.replaceReply(kActivityPath, c.reply, 1);
        // A refused or unreadable reply ends with the same outcome line as a good one, so the test
        // has to read the difference from the list.
        EXPECT_EQ(outcomeOf([&] { service->getActivity(Value("ignored")); }), "finished 9 state 0");
        ASSERT_EQ(banner->size(), c.hasItem ? 1u : 0u);
        // Without an item the list is empty and indexing it would be out of range; the name, pic
        // and url of such a case are not used.
        if (c.hasItem) {
            EXPECT_EQ((*banner)[0]->activityName, c.name);
            EXPECT_EQ((*banner)[0]->activityPic, c.pic);
            EXPECT_EQ((*banner)[0]->activityUrl, c.url);
        }
    }
}

TEST_F(ExtrasServicesTest, PromotionAndAppListCallsAllSignTheTextIosAndFillTheirResults) {
    // The signed text is "ios" followed by the salt. It contains nothing that depends on the call,
    // so one code serves for all five requests below.
    const std::string code = pythonMd5(std::string("ios") + Constants::kDefaultRequestCodeSalt);
    // If python failed, its output would hardly be 32 characters long, and the test stops here and
    // not in a confusing query mismatch.
    ASSERT_EQ(code.size(), 32u);

    auto activity = make<ActivityService>();
    auto other = make<OtherService>();
    EXPECT_EQ(outcomeOf([&] { activity->getActivity(); }), "finished 9 state 0");
    // Called with an argument, AppList sends the request; called without one, it returns the
    // stored result. The other three methods come in the same pairs. In the outcome line the first
    // number tells the services apart and the state tells this service's calls apart.
    EXPECT_EQ(outcomeOf([&] { other->AppList({}); }), "finished 14 state 1");
    EXPECT_EQ(outcomeOf([&] { other->AppAppos({}); }), "finished 14 state 2");
    EXPECT_EQ(outcomeOf([&] { other->AppActivity({}); }), "finished 14 state 3");
    EXPECT_EQ(outcomeOf([&] { other->AppListActivity({}); }), "finished 14 state 4");

    // The paths follow the order of the calls above. The activity path appears twice because
    // getActivity and AppActivity both ask for it.
    const std::vector<std::string> paths = {kActivityPath, "/v20/AppList.php", "/v20/AppAppos.php",
                                            kActivityPath, "/v20/AppListActivity.php"};
    const auto sent = server.requests();
    // An extra or repeated request fails here, before the loop pairs each request with its path by
    // index.
    ASSERT_EQ(sent.size(), paths.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].method, "GET");
        EXPECT_EQ(sent[i].path, paths[i]);
        // Comparing the raw text also checks the order of the parameters and that no others are
        // sent.
        EXPECT_EQ(sent[i].rawQuery, "os=ios&code=" + code);
        EXPECT_EQ(sent[i].status, 200);
    }

    // The side menu's list: the reply's "result" as it stands.
    ASSERT_TRUE(other->AppList().isArray());
    ASSERT_EQ(other->AppList().size(), 3u);
    EXPECT_EQ(other->AppList().at(0)["app_name"], Value("途记"));
    EXPECT_EQ(other->AppList().at(2)["app_downurl"], Value(server.baseAddress() + "/store/piao"));
    EXPECT_EQ(other->AppAppos()["version"], Value("2.1.1"));
    EXPECT_EQ(other->AppActivity()["name"], Value("春季住店返现活动"));

    auto activities = other->AppListActivity();
    // The list pointer can be null, as it is after a refused reply, so it is checked before it is
    // followed.
    ASSERT_TRUE(activities);
    ASSERT_EQ(activities->size(), 2u);
    EXPECT_EQ((*activities)[0]->activity_name, Value("周末特惠"));
    EXPECT_EQ((*activities)[0]->activity_url, Value(server.baseAddress() + "/topic/weekend.php"));
    EXPECT_EQ((*activities)[1]->activity_starttime, Value("2013-03-01"));
    EXPECT_EQ((*activities)[1]->activity_endtime, Value("2013-12-31"));
}

TEST_F(ExtrasServicesTest, FailedRepliesLeaveTheirResultAndTheActivitiesComeBackAsANewList) {
    auto other = make<OtherService>();
    EXPECT_EQ(outcomeOf([&] { other->AppListActivity({}); }), "finished 14 state 4");
    auto kept = other->AppListActivity(); // the message centre keeps the list it was given
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->size(), 2u);

    // A later success refills the same list in place.
    server.replaceReply("/v20/AppListActivity.php", R"({"isok":1,"result":[{"activity_name":"一"},"junk"]})",
                        1);
    EXPECT_EQ(outcomeOf([&] { other->AppListActivity({}); }), "finished 14 state 4");
    // This compares pointers, not contents: the service must still hand out the very same list
    // object.
    EXPECT_EQ(other->AppListActivity(), kept);
    // Two entries came, but "junk" is no object and is left out. The remaining one has no
    // activity_url, which therefore reads as null.
    ASSERT_EQ(kept->size(), 1u);
    EXPECT_EQ((*kept)[0]->activity_name, Value("一"));
    EXPECT_TRUE((*kept)[0]->activity_url.isNull());

    // No JSON object at all is no answer: the list keeps what it held (the
    // screen holding it keeps what it shows), and the reply reads as unreadable.
    for (const std::string reply : {"[1]", "busy"}) {
        SCOPED_TRACE(reply);
        // Puts one known item into the list first, so that a size of 1 after the bad reply shows
        // it was kept. "[1]" is valid JSON, yet it counts as unreadable just like "busy" because
        // it is an array.
        server.replaceReply("/v20/AppListActivity.php", R"({"isok":1,"result":[{"activity_name":"一"}]})", 1);
        EXPECT_EQ(outcomeOf([&] { other->AppListActivity({}); }), "finished 14 state 4");
        ASSERT_EQ(kept->size(), 1u);
        server.replaceReply("/v20/AppListActivity.php", reply, 1);
        EXPECT_EQ(outcomeOf([&] { other->AppListActivity({}); }), "finished 14 state 4");
        EXPECT_EQ(other->AppListActivity(), kept);
        EXPECT_EQ(kept->size(), 1u);
        EXPECT_EQ(other->readVerdict().kind(), ReadVerdict::Kind::Unreadable);
    }

    // isok 0, as a number or as text: no list (the tab asks again next time).
    for (const std::string reply : {R"({"isok":0,"result":[]})", R"({"isok":"0","result":[]})"}) {
        SCOPED_TRACE(reply);
        server.replaceReply("/v20/AppListActivity.php", reply, 1);
        EXPECT_EQ(outcomeOf([&] { other->AppListActivity({}); }), "finished 14 state 4");
        // Only the service lets go of the list here; the test's own pointer still holds it.
        EXPECT_FALSE(other->AppListActivity());
    }
    // A scripted reply served one request only, so this call gets the server's usual answer with
    // two activities.
    EXPECT_EQ(outcomeOf([&] { other->AppListActivity({}); }), "finished 14 state 4");
    ASSERT_TRUE(other->AppListActivity());
    // Because kept still holds the earlier list, its address cannot have been reused, and a
    // different pointer proves that a new list was made.
    EXPECT_NE(other->AppListActivity(), kept);
    EXPECT_EQ(other->AppListActivity()->size(), 2u);

    // The plain results become null on isok 0 and take any other reply's "result".
    struct Case {
        std::string path;
        std::function<void()> call;
        // The result is fetched anew after each call. The lambdas below spell out their reference
        // return type because a lambda would otherwise return a copy, and the std::function would
        // hand back a reference to a temporary that is already gone.
        std::function<const Value&()> result;
    };
    const std::vector<Case> cases = {
        {"/v20/AppList.php", [&] { other->AppList({}); }, [&]() -> const Value& { return other->AppList(); }},
        {"/v20/AppAppos.php", [&] { other->AppAppos({}); },
         [&]() -> const Value& { return other->AppAppos(); }},
        {kActivityPath, [&] { other->AppActivity({}); },
         [&]() -> const Value& { return other->AppActivity(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The server's usual reply fills the result first, so the null further down is a real
        // change and not the starting state.
        outcomeOf(c.call);
        EXPECT_FALSE(c.result().isNull());
        // The reply does carry a "result", but isok 0 decides and it is not taken.
        server.replaceReply(c.path, R"({"isok":0,"msg":"没有数据","result":[1]})", 1);
        outcomeOf(c.call);
        EXPECT_TRUE(c.result().isNull());
        // An isok of 2 does not count as a refusal, and the result is stored whatever its type,
        // here a plain text.
        server.replaceReply(c.path, R"({"isok":2,"result":"text"})", 1);
        outcomeOf(c.call);
        EXPECT_EQ(c.result(), Value("text"));
    }
}

TEST_F(ExtrasServicesTest, FeedbackTextsGoOutEncodedTwiceAndTheWholeReplyIsKept) {
    // The space, "&", "%" and "+" in the content would split or change the field if one encoding
    // step were missing. The order here is not the order in which the fields are sent.
    const std::vector<std::pair<std::string, std::string>> form = {
        {"content", "房间 很好&干净 100%+"}, {"soft_version", "v20"},  {"app_name", "Lirvo酒店"},
        {"tem_resol", "640*1136"},           {"tem_no", "iPhone 5s"},  {"tem_title", "苹果"},
        {"mobile", "10020000000"},           {"os_version", "IOS7.0"},
    };
    Value dic = Value::dictionary();
    for (const auto& [name, value] : form)
        dic.set(name, Value(value));

    auto other = make<OtherService>();
    EXPECT_EQ(outcomeOf([&] { other->feedBack(dic, heardBy(*other)); }), "ended 14 done state 0");
    ASSERT_EQ(server.requestCount(kFeedBackPath), 1u);
    const booking::LoggedRequest sent = server.requests(kFeedBackPath)[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.contentType, "application/x-www-form-urlencoded; charset=utf-8");
    // Eleven names for eight texts given: the service puts agent_id, code and os right after the
    // content, and the others follow in its own order.
    EXPECT_EQ(sent.form.names(),
              (std::vector<std::string>{"content", "agent_id", "code", "os", "soft_version", "app_name",
                                        "tem_resol", "tem_no", "tem_title", "mobile", "os_version"}));
    // A space is "%20" in the field before the form encodes it again.
    EXPECT_EQ(sent.form.value("content"), encoding::URLEncodedString("房间 很好&干净 100%+"));
    // The first character is the bytes E6 88 BF, which the first encoding turns into "%E6%88%BF".
    // The second turns each "%" into "%25", giving "%25E6%2588%25BF", and the space goes from
    // "%20" to "%2520".
    EXPECT_NE(sent.rawBody.find("content=%25E6%2588%25BF%25E9%2597%25B4%2520"), std::string::npos)
        << sent.rawBody;
    EXPECT_NE(sent.rawBody.find("&soft_version=v20&"), std::string::npos) << sent.rawBody;
    EXPECT_EQ(sent.form.value("agent_id"), "182");
    // Feedback signs the agent id "182", not the text "ios" that the promotion and app-list calls
    // sign.
    EXPECT_EQ(sent.form.value("code"), pythonMd5(std::string("182") + Constants::kDefaultRequestCodeSalt));
    EXPECT_EQ(sent.form.value("os"), "ios");

    // python's urllib decodes the body, then each text once more.
    support::TempDir dir;
    { std::ofstream(dir.file("body.txt"), std::ios::binary) << sent.rawBody; }
    int status = -1;
    // parse_qsl undoes the form encoding and unquote the inner one. The four fields named in the
    // script are printed after the first step alone, since their texts are not encoded beforehand.
    const std::string decoded = support::runCommand(
        "python3 -c \"import sys,urllib.parse as u; "
        "[print(k + '=' + (v if k in ('agent_id','code','os','soft_version') else u.unquote(v))) "
        "for k, v in u.parse_qsl(open(sys.argv[1]).read())]\" " +
            dir.file("body.txt"),
        &status);
    ASSERT_EQ(status, 0) << decoded;
    // The newline pins the end of the value, so leftover characters after it would be noticed.
    for (const auto& [name, value] : form)
        EXPECT_NE(decoded.find(name + "=" + value + "\n"), std::string::npos) << name << "\n" << decoded;
    server.withState([&](booking::ServiceState& state) {
        // A failed ASSERT in here leaves only the lambda, and the rest of the test still runs.
        ASSERT_EQ(state.feedback.size(), 1u);
        EXPECT_EQ(state.feedback[0].value("content"), "房间 很好&干净 100%+");
        EXPECT_EQ(state.feedback[0].value("tem_title"), "苹果");
    });

    // This call keeps the whole reply with its isok and msg, while the app-list calls keep just
    // the "result" part.
    ASSERT_TRUE(other->feedBack().isDictionary());
    EXPECT_EQ(other->feedBack()["isok"].intValue(), 1);
    EXPECT_EQ(other->feedBack()["msg"], Value("感谢您的反馈，我们会尽快处理"));

    // Without a phone number there is no "mobile" field; refused feedback leaves no reply.
    dic.remove("mobile");
    // A content of nothing but blanks is what makes the server refuse; the rest of the dictionary
    // is reused from the accepted call.
    dic.set("content", Value("  "));
    EXPECT_EQ(outcomeOf([&] { other->feedBack(dic, heardBy(*other)); }), "ended 14 refused state 0");
    EXPECT_FALSE(server.requests(kFeedBackPath)[1].form.has("mobile"));
    EXPECT_TRUE(other->feedBack().isNull());
}

TEST_F(ExtrasServicesTest, OlderFeedbackIsSignedWithTheSuffixFromTheSettings) {
    auto service = make<FeedBackService>();
    EXPECT_EQ(outcomeOf([&] {
                  service->sendFeedBack(Value("好 用"), Value(), Value("a@b.example"), heardBy(*service));
              }),
              // The older interface's reply says no "isok": a change cannot tell it done.
              "ended 6 unknown state 0");
    // The older interface signs the agent id followed by the suffix, in place of the salt used
    // elsewhere.
    const std::string sign = pythonMd5(std::string("182") + Constants::kDefaultFeedBackSignSuffix);
    ASSERT_EQ(server.requestCount(kFeedBackPath), 1u);
    // Everything travels in the query here and is encoded once, so the space is a plain "%20". The
    // null phone number goes out as the text "(null)", and the "@" of the address stays as it is.
    EXPECT_EQ(server.requests(kFeedBackPath)[0].rawQuery,
              "u=182&m=" + sign +
                  "&lx=%E6%84%8F%E8%A7%81%E5%BB%BA%E8%AE%AE&mobile=(null)&content=%E5%A5%BD%20%E7%94%A8" +
                  "&email=a@b.example");
    EXPECT_EQ(service->feedBack_retmsg(), Value("提交成功"));
    EXPECT_EQ(service->feedBack_error(), Value(""));
    EXPECT_EQ(service->feedBack_reqdata()["id"], Value("1"));

    // Another deployment's suffix: the stand-in still expects the shipped one
    // and refuses, and the reply's members (none) replace the last ones.
    core::Settings::setOverride(Constants::kFeedBackSignSuffixKey, Value(".other123"));
    EXPECT_EQ(
        outcomeOf([&] { service->sendFeedBack(Value("x"), Value("1"), Value("e"), heardBy(*service)); }),
        "ended 6 refused state 0");
    // The same service object now signs "182" plus ".other123", so the suffix is looked up for
    // each call and not remembered from the first.
    EXPECT_EQ(server.requests(kFeedBackPath)[1].query.value("m"), pythonMd5("182.other123"));
    EXPECT_TRUE(service->feedBack_retmsg().isNull());
    EXPECT_TRUE(service->feedBack_reqdata().isNull());
}

TEST_F(ExtrasServicesTest, RecommendedAppsComeFromTheDataListAndStayWhenAReplyHasNone) {
    auto service = make<RecommendService>();
    EXPECT_EQ(outcomeOf([&] { service->getRecommendApp(); }), "finished 8 state 0");
    // This list is asked for without any parameter, so there is no signature to check.
    EXPECT_EQ(server.requests("/utf-8/app.list.php").at(0).rawQuery, "");
    const SharedItemList<RecommendApp> apps = service->recommendAppList();
    ASSERT_EQ(apps->size(), 1u);
    EXPECT_EQ((*apps)[0]->app_id, Value("1"));
    EXPECT_EQ((*apps)[0]->app_name, Value("途记"));
    EXPECT_EQ((*apps)[0]->app_downurl, Value(server.baseAddress() + "/store/tuji"));

    // None of these replies holds an array under "data": the first lacks the key, the second has a
    // single object there, and the third is no JSON.
    for (const std::string reply :
         {R"({"status":"1","message":""})", R"({"status":"1","data":{"id":"9"}})", "not json"}) {
        SCOPED_TRACE(reply);
        server.replaceReply("/utf-8/app.list.php", reply, 1);
        outcomeOf([&] { service->getRecommendApp(); });
        ASSERT_EQ(apps->size(), 1u);
        EXPECT_EQ((*apps)[0]->app_id, Value("1"));
    }
    // "status" decides nothing; entries that are not objects are left out.
    server.replaceReply("/utf-8/app.list.php",
                        R"({"status":"0","data":[{"id":"7","app_name":"x"},"junk",{"id":"8"}]})", 1);
    outcomeOf([&] { service->getRecommendApp(); });
    // Two of the three entries are objects. The app with id 1 is gone, so a refill replaces the
    // old entries and does not append to them.
    ASSERT_EQ(apps->size(), 2u);
    EXPECT_EQ((*apps)[0]->app_id, Value("7"));
    EXPECT_TRUE((*apps)[0]->app_desc.isNull());
    EXPECT_EQ((*apps)[1]->app_id, Value("8"));
}

} // namespace
} // namespace lirvo::testing
