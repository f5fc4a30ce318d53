// The launcher's `service` command over the booking stand-in's reply script,
// and the journey that walks the screens through the service's faults.
#include "LauncherTestSupport.h"
#include "booking/BookingServer.h"
#include "booking/ReplyRewrite.h"
#include "launcher/Launcher.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace lirvo::launcher {
namespace {

// From the first launch's guide to the home screen.
const std::string kToTheHome = "scroll-to-end\n"
                               "tap [onStartButton:]\n"
                               "tap [MengZhaoAction:]\n";

// The lines of the step whose header starts with "== N. <command> ==".
std::vector<std::string> stepOf(const std::string& transcript, const std::string& command,
                                int occurrence = 1) {
    std::vector<std::string> step;
    bool inside = false;
    for (const std::string& line : lines(transcript)) {
        if (line.rfind("== ", 0) == 0) {
            if (inside)
                break;
            const std::size_t dot = line.find(". ");
            if (dot != std::string::npos && line.compare(dot + 2, command.size() + 3, command + " ==") == 0 &&
                --occurrence == 0)
                inside = true;
            continue;
        }
        if (inside)
            step.push_back(line);
    }
    return step;
}

bool contains(const std::vector<std::string>& step, const std::string& line) {
    return std::find(step.begin(), step.end(), line) != step.end();
}

// The request lines of a step on a path, with their marks.
std::vector<std::string> requestsOn(const std::vector<std::string>& step, const std::string& path) {
    std::vector<std::string> found;
    for (const std::string& line : step)
        if (line.rfind("request: GET " + path + " ", 0) == 0 ||
            line.rfind("request: POST " + path + " ", 0) == 0)
            found.push_back(line);
    return found;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool hasParameter(const std::string& line, const std::string& parameter) {
    return line.find(" " + parameter + " ") != std::string::npos || endsWith(line, " " + parameter) ||
           line.find(" " + parameter + " [") != std::string::npos;
}

TEST(LauncherServiceTest, TheKeptScriptListsTheRulesAndMarksEachRequest) {
    const std::string script = std::string(LIRVO_APP_SCRIPTS) + "/service-faults.txt";
    const LauncherRun run = runLauncher("--script '" + script + "'");
    ASSERT_EQ(run.status, 0) << run.err << run.out;

    const auto listed = stepOf(run.out, "service");
    EXPECT_TRUE(contains(listed, "service rules:")) << run.out;
    EXPECT_TRUE(contains(listed, "  fail /v20/search.php 503 (1 request left)")) << run.out;

    const auto failed = requestsOn(stepOf(run.out, "tap [selSearchButton:]"), "/v20/search.php");
    ASSERT_EQ(failed.size(), 1u) << run.out;
    EXPECT_TRUE(endsWith(failed[0], " -> 503 [failed 503]")) << failed[0];

    const auto second = stepOf(run.out, "service", 2);
    EXPECT_TRUE(contains(
        second, "  reply /v20/getRecommendHotelByCityId.php {\"isok\":1,\"result\":[]} (1 request left)"))
        << run.out;
    EXPECT_TRUE(contains(second, "  hold /v20/search.php")) << run.out;

    const auto held = requestsOn(stepOf(run.out, "scroll-to-end", 2), "/v20/search.php");
    ASSERT_EQ(held.size(), 1u) << run.out;
    EXPECT_TRUE(hasParameter(held[0], "page=2")) << held[0];
    EXPECT_TRUE(endsWith(held[0], " [held]")) << held[0];

    const auto recommended =
        requestsOn(stepOf(run.out, "tap \"推荐\""), "/v20/getRecommendHotelByCityId.php");
    ASSERT_EQ(recommended.size(), 1u) << run.out;
    EXPECT_TRUE(endsWith(recommended[0], " [scripted reply]")) << recommended[0];

    EXPECT_TRUE(contains(stepOf(run.out, "service", 3), "service rules: none")) << run.out;

    // Two delays match the next search: the first applies, the second stays for the one after.
    const auto delayed = requestsOn(stepOf(run.out, "tap [selSearchButton:]", 3), "/v20/search.php");
    ASSERT_EQ(delayed.size(), 1u) << run.out;
    EXPECT_TRUE(endsWith(delayed[0], " [delayed 1 s] [rewritten nulls]")) << delayed[0];
    const auto lost = requestsOn(stepOf(run.out, "tap \"推荐\"", 2), "/v20/getRecommendHotelByCityId.php");
    ASSERT_FALSE(lost.empty()) << run.out;
    EXPECT_TRUE(endsWith(lost[0], " -> no answer [answer lost]")) << lost[0];
    EXPECT_TRUE(contains(stepOf(run.out, "service", 5), "  delay /v20/search.php 1 (1 request left)"))
        << run.out;
    // The kept script shows every verb, and names every kind of rewrite.
    std::ifstream kept(script);
    const std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    for (const char* verb : {"fail", "fail-after", "drop", "lose", "cut", "cut-after", "reply", "rewrite",
                             "delay", "hold", "release"})
        EXPECT_NE(text.find(std::string("service ") + verb + " "), std::string::npos) << verb;
    for (const std::string& kind : booking::ReplyRewrite::kindWords())
        EXPECT_NE(text.find(kind), std::string::npos) << kind;

    // The broken replies' rules, listed as they were given.
    const auto broken = stepOf(run.out, "service", 6);
    for (const char* rule :
         {"  fail /v20/search.php 502 html (1 request left)",
          "  fail-after /v20/feedBack.php 500 {} (1 request left)",
          "  cut /v20/userRegister.php (1 request left)", "  cut-after /v20/postBook.php (1 request left)"})
        EXPECT_TRUE(contains(broken, rule)) << rule << "\n" << run.out;

    const LauncherRun again = runLauncher("--script '" + script + "'");
    EXPECT_EQ(again.out, run.out) << "the same bytes on every run";
}

// A held request answers nothing: a wait past its time-out ends it within
// that wait, every run, so the screen that waited on it shows the time-out and
// not its loading overlay (a walk found the overlay left up after a wait 70).
TEST(LauncherServiceTest, AWaitPastAHeldRequestsTimeOutShowsTheTimeOut) {
    const LauncherRun run = runScript(kToTheHome + "tap [menuItemClicked:]\n"
                                                   "tap \"消息中心\"\n"
                                                   "service hold /v20/AppListActivity.php\n"
                                                   "tap [segmentedSEL:]\n"
                                                   "wait 70\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const auto held = stepOf(run.out, "tap [segmentedSEL:]");
    EXPECT_TRUE(contains(held, "loading: 加载中")) << run.out;
    const auto waited = stepOf(run.out, "wait 70");
    EXPECT_FALSE(contains(waited, "loading: 加载中")) << run.out;
    EXPECT_TRUE(contains(waited, "alert: / 网络连接超时 [确定]")) << run.out;
}

// The app holds a call back for 3 s while another request is on the network. The start-up's
// banner call, held back behind the start-up login, comes due while the photo screen slides in
// (1.8 s after the side menu's close), and its answer takes a second: it is answered before the
// slide ends, so the photo screen, appearing then, sends its list at once. Two walks of one seed
// parted here: in one the list went out, in the other the banner call was still on the network
// and the list was held back, as the machine's load had it.
TEST(LauncherServiceTest, ATimerDueDuringASlideIsAnsweredBeforeTheNextScreenAppears) {
    const LauncherRun run = runScript("remember-login 10012345602 lirvo1235\n"
                                      "relaunch\n"
                                      "service delay /v20/AppActivity.php 1\n"
                                      "tap [MengZhaoAction:]\n"
                                      "wait 1.8\n"
                                      "tap-tab camera\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_TRUE(requestsOn(stepOf(run.out, "wait 1.8"), "/v20/AppActivity.php").empty())
        << "the banner call comes due after the wait, during the slide\n"
        << run.out;
    const auto opened = stepOf(run.out, "tap-tab camera");
    EXPECT_TRUE(contains(opened, "screen: CameraHotelListViewController")) << run.out;
    EXPECT_EQ(requestsOn(opened, "/v20/AppActivity.php").size(), 1u) << run.out;
    EXPECT_EQ(requestsOn(opened, "/v20/userUpableHotelList.php").size(), 1u)
        << "the list is asked for as the screen appears, the banner call answered by then\n"
        << run.out;
}

// A search whose answer the service loses fails before the user, whatever connection it found: the
// launch's calls leave connections that a kept-alive service would hold open, and over one of those
// the client took the hang-up for a connection closed while idle and sent the search again unasked.
// Two walks of one seed parted there, as the threads' timing left a connection free or busy.
TEST(LauncherServiceTest, ASearchWhoseAnswerIsLostAfterTheLaunchsCallsFailsOnce) {
    const LauncherRun run = runScript(kToTheHome + "service lose /v20/search.php 1\n"
                                                   "tap [selSearchButton:]\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const auto searched = stepOf(run.out, "tap [selSearchButton:]");
    EXPECT_TRUE(
        contains(searched, "alert: / 网络连接失败，您可以通过拨打400-000-0000进行预订，同样有奖金哦 [确定]"))
        << run.out;
    EXPECT_EQ(requestsOn(searched, "/v20/search.php").size(), 1u) << run.out;
}

// A relaunch starts the app as a new process would: the booking forms' records of bookings the
// service may have made are gone with the old one, so the same stay booked again after the relaunch
// goes out at once (before, the new app asked 「订单可能已提交，是否再次预订？」 and sent nothing).
TEST(LauncherServiceTest, ARelaunchedAppAsksNothingOfABookingTheOldOneWasUnsureOf) {
    const std::string toTheFilledForm = "tap [selSearchButton:]\n"
                                        "open-hotel 1\n"
                                        "book-plan 1\n"
                                        "tap \"姓名\"\n"
                                        "type \"张三\"\n"
                                        "tap \"10012345602\"\n"
                                        "clear\n"
                                        "type \"000012345678\"\n"
                                        "tap \"完成\"\n";
    const LauncherRun run = runScript("remember-login 10012345602 lirvo1235\n"
                                      "relaunch\n"
                                      "tap [MengZhaoAction:]\n" +
                                      toTheFilledForm +
                                      "service fail /v20/postBook.php 500 {} 1\n"
                                      "tap \"提交订单\"\n"
                                      "press \"确定\"\n"
                                      "relaunch\n"
                                      "press \"试试再说\"\n" +
                                      toTheFilledForm + "tap \"提交订单\"\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const auto unsure = stepOf(run.out, "tap \"提交订单\"");
    EXPECT_TRUE(contains(unsure, "alert: 提示 / 订单可能已提交，请在我的订单中查看或留意确认短信 [确定]"))
        << run.out;
    const auto again = stepOf(run.out, "tap \"提交订单\"", 2);
    EXPECT_EQ(requestsOn(again, "/v20/postBook.php").size(), 1u) << run.out;
    EXPECT_FALSE(contains(again, "alert: 提示 / 订单可能已提交，是否再次预订？ [取消] [再次预订]"))
        << run.out;
}

// A bad service line is refused before the app launches.
// What the service says shows on the screen, and the screen's transcript
// prints every character of it that a terminal acts on or that prints as
// nothing in one visible form, as a board's item prints: an alert holding a
// right-to-left override printed what followed it reversed, a zero-width
// space or a Hangul filler printed as nothing.
TEST(LauncherServiceTest, AScreenTextFromTheServicePrintsItsInvisibleCharactersEscaped) {
    struct Case {
        const char* name;
        const char* json; // inside the message, as JSON escapes
        const char* raw;
        const char* shown;
    };
    const Case cases[] = {
        {"ESC and BEL", "\\\\u001b[2K\\\\u0007", "\x1b[2K\a", "\\x1b[2K\\x07"},
        {"C1 next line", "\\\\u0085", "\u0085", "\\u0085"},
        {"right-to-left override", "\\\\u202e", "\u202e", "\\u202e"},
        {"zero-width space, joiner, byte-order mark", "\\\\u200b\\\\u200d\\\\ufeff", "\u200b\u200d\ufeff",
         "\\u200b\\u200d\\ufeff"},
        {"Hangul filler, blank Braille", "\\\\u3164\\\\u2800", "\u3164\u2800", "\\u3164\\u2800"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LauncherRun run =
            runScript(std::string("scroll-to-end\ntap [onStartButton:]\ntap-tab camera\ntap \"忘记密码\"\n"
                                  "tap \"请输入注册的手机号码\"\ntype \"10012345601\"\n"
                                  "service reply /v20/sendResetPasswordCode.php "
                                  "\"{\\\"isok\\\":0,\\\"msg\\\":\\\"a") +
                      c.json + "b\\\"}\" 1\ntap [yanZhengMa]\n");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(hasLine(lastScreen(run.out), std::string("alert: 提示 / a") + c.shown + "b [确定]"))
            << run.out;
        EXPECT_EQ(run.out.find(c.raw), std::string::npos) << run.out;
    }
}

TEST(LauncherServiceTest, BadServiceCommandsEndTheRunWithOneLine) {
    struct Row {
        const char* command;
        const char* says;
    };
    const Row rows[] = {
        {"service fail /v20/search.php", "service fail takes PATH STATUS"},
        {"service fail /v20/search.php 700", "service fail takes PATH STATUS [{}|html] [N]"},
        {"service fail /v20/search.php 500 xml", "service fail takes PATH STATUS [{}|html] [N]"},
        {"service fail-after /v20/search.php", "service fail-after takes PATH STATUS [{}|html] [N]"},
        {"service cut /v20/search.php 0", "service cut takes PATH [N]"},
        {"service cut-after /v20/search.php x", "service cut-after takes PATH [N]"},
        {"service fail search.php 500", "service fail takes a request path"},
        {"service drop /v20/search.php 0", "service drop takes PATH [N]"},
        {"service lose /v20/search.php x", "service lose takes PATH [N]"},
        {"service reply /v20/search.php", "service reply takes PATH \"JSON\" [N]"},
        {"service reply /v20/search.php \"{\\\"isok\\\":1}", "a quoted text must end with \""},
        {"service delay /v20/search.php 60", "service delay takes PATH SECONDS [N]"},
        {"service hold /v20/search.php 2", "service hold takes PATH alone"},
        {"service rewrite /v20/search.php",
         "service rewrite takes PATH KIND [N] (a kind of nulls, types, missing"},
        {"service rewrite /v20/search.php zeros 1", "service rewrite takes PATH KIND [N]"},
        {"service stop /v20/search.php", "service takes fail, fail-after, drop, lose, cut, cut-after, reply, "
                                         "rewrite, delay, hold or release"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        support::TempDir dir;
        const std::string path = dir.file("script.txt");
        std::ofstream(path) << row.command << "\n";
        const LauncherRun run = runLauncher("--script '" + path + "'");
        EXPECT_EQ(run.status, Launcher::kUsage);
        EXPECT_EQ(run.out, "") << "nothing runs";
        EXPECT_NE(run.err.find(row.says), std::string::npos) << run.err;
    }
}

// The failures journey: each fault met with its sound outcome.
TEST(LauncherServiceTest, TheFailuresJourneyShowsTheSoundOutcomeAtEachStep) {
    const LauncherRun printed = runLauncher("--journey failures");
    ASSERT_EQ(printed.status, 0) << printed.err << printed.out;
    // Each screen's texts on one line.
    LauncherRun run = printed;
    run.out = unwrapped(printed.out);

    // Page 2, held and given back when the recommended tab took the service over, is asked again
    // by the next scroll on the whole list.
    const auto held = requestsOn(stepOf(run.out, "scroll-to-end", 2), "/v20/search.php");
    ASSERT_EQ(held.size(), 1u) << run.out;
    EXPECT_TRUE(hasParameter(held[0], "page=2") && endsWith(held[0], " [held]")) << held[0];
    EXPECT_EQ(
        requestsOn(stepOf(run.out, "tap [tabRecommendButton1Clicked:]"), "/v20/getRecommendHotelByCityId.php")
            .size(),
        1u)
        << run.out;
    const auto askedAgain = requestsOn(stepOf(run.out, "scroll-to-end", 3), "/v20/search.php");
    ASSERT_EQ(askedAgain.size(), 1u) << run.out;
    EXPECT_TRUE(hasParameter(askedAgain[0], "page=2")) << askedAgain[0];
    EXPECT_EQ(askedAgain[0].find(" ["), std::string::npos) << askedAgain[0];

    // A page 3 refused without a reason: the rows stay, no apology, and the alert offers the
    // reload, which brings page 3.
    const auto refused = stepOf(run.out, "scroll-to-end", 4);
    const auto refusedPage = requestsOn(refused, "/v20/search.php");
    ASSERT_EQ(refusedPage.size(), 1u) << run.out;
    EXPECT_TRUE(hasParameter(refusedPage[0], "page=3")) << refusedPage[0];
    EXPECT_TRUE(endsWith(refusedPage[0], " [scripted reply]")) << refusedPage[0];
    EXPECT_TRUE(contains(refused, "alert: / 数据加载失败，是否重新加载 [取消] [重新加载]")) << run.out;
    for (const std::string& line : screenInForce(run.out, refused))
        EXPECT_EQ(line.find("抱歉 没有找到符合您要求的酒店！"), std::string::npos) << line;
    const auto reloaded = stepOf(run.out, "press \"重新加载\"");
    const auto reloadedPage = requestsOn(reloaded, "/v20/search.php");
    ASSERT_EQ(reloadedPage.size(), 1u) << run.out;
    EXPECT_TRUE(hasParameter(reloadedPage[0], "page=3")) << reloadedPage[0];
    EXPECT_EQ(reloadedPage[0].find(" ["), std::string::npos) << reloadedPage[0];

    // A sort refused with its reason: no apology, the reason with 确定 alone; after it the rows
    // are those shown before the sort.
    const auto sorted = stepOf(run.out, "tap [tabBarViewPriceButtonClicked:]");
    const auto sortSent = requestsOn(sorted, "/v20/search.php");
    ASSERT_EQ(sortSent.size(), 1u) << run.out;
    EXPECT_TRUE(hasParameter(sortSent[0], "px=1") && hasParameter(sortSent[0], "page=1")) << sortSent[0];
    EXPECT_TRUE(contains(sorted, "alert: / 系统繁忙 [确定]")) << run.out;
    for (const std::string& line : screenInForce(run.out, sorted))
        EXPECT_EQ(line.find("抱歉 没有找到符合您要求的酒店！"), std::string::npos) << line;
    auto rowsOf = [](const std::vector<std::string>& step) {
        std::vector<std::string> rows;
        for (const std::string& line : step)
            if (line.rfind("rows: ", 0) == 0)
                rows.push_back(line);
        return rows;
    };
    const auto kept = stepOf(run.out, "press \"确定\"");
    EXPECT_FALSE(rowsOf(screenInForce(run.out, reloaded)).empty()) << run.out;
    EXPECT_EQ(rowsOf(screenInForce(run.out, kept)), rowsOf(screenInForce(run.out, reloaded))) << run.out;

    // New stay dates whose plans are refused: no plan of the old dates stays, and the user is
    // asked whether to load again.
    const auto dates = stepOf(run.out, "tap \"8\"");
    const auto plans = requestsOn(dates, "/e/json_app.php");
    ASSERT_EQ(plans.size(), 1u) << run.out;
    EXPECT_TRUE(hasParameter(plans[0], "tm1=2013-05-03") && hasParameter(plans[0], "tm2=2013-05-08"))
        << plans[0];
    EXPECT_TRUE(endsWith(plans[0], " [failed 500]")) << plans[0];
    EXPECT_TRUE(contains(dates, "alert: / 数据加载失败，是否重新加载 [取消] [重新加载]")) << run.out;
    // The screen in force after the press (a step that left it as it was names the step that printed it).
    const std::vector<std::string> cancelled = screenInForce(run.out, stepOf(run.out, "press \"取消\""));
    EXPECT_NE(std::find_if(cancelled.begin(), cancelled.end(),
                           [](const std::string& line) { return line.rfind("texts: ", 0) == 0; }),
              cancelled.end())
        << run.out;
    for (const std::string& line : cancelled)
        if (line.rfind("rows: ", 0) == 0 || line.rfind("texts: ", 0) == 0) {
            EXPECT_EQ(line.find("标准间"), std::string::npos) << line;
            if (line.rfind("texts: ", 0) == 0) {
                EXPECT_NE(line.find("住5晚"), std::string::npos) << line;
            }
        }

    // A login reply that says yes but names nobody: refused, the user stays on the login screen.
    const auto login = stepOf(run.out, "tap [login]", 2);
    const auto sent = requestsOn(login, "/v20/userLogin.php");
    ASSERT_EQ(sent.size(), 1u) << run.out;
    EXPECT_TRUE(endsWith(sent[0], " [scripted reply]")) << sent[0];
    EXPECT_TRUE(contains(login, "screen: LoginViewController")) << run.out;
    EXPECT_TRUE(contains(login, "alert: 提示 / 登录失败，请稍后重试 [确定]")) << run.out;

    // A login reply whose user has no id: refused too, no user call goes out, the user centre
    // shows nobody signed in, and the next start logs nobody in by itself.
    const auto noId = stepOf(run.out, "tap [login]", 3);
    const auto sentNoId = requestsOn(noId, "/v20/userLogin.php");
    ASSERT_EQ(sentNoId.size(), 1u) << run.out;
    EXPECT_TRUE(endsWith(sentNoId[0], " [scripted reply]")) << sentNoId[0];
    EXPECT_TRUE(contains(noId, "screen: LoginViewController")) << run.out;
    EXPECT_TRUE(contains(noId, "alert: 提示 / 登录失败，请稍后重试 [确定]")) << run.out;
    for (const std::string& line : noId)
        EXPECT_EQ(line.find("登录成功"), std::string::npos) << line;
    const auto centre = stepOf(run.out, "back", 3);
    EXPECT_TRUE(contains(centre, "screen: UserInfoViewController")) << run.out;
    for (const std::string& line : centre) {
        EXPECT_EQ(line.find("余额"), std::string::npos) << line;
        EXPECT_EQ(line.find("userUpableHotelList"), std::string::npos) << line;
    }
    // The relaunch prints its launch under its own name.
    const auto relaunched = stepOf(run.out, "relaunch");
    ASSERT_FALSE(relaunched.empty()) << run.out;
    EXPECT_TRUE(contains(relaunched, "screen: RootViewController")) << run.out;
    EXPECT_TRUE(requestsOn(relaunched, "/v20/userLogin.php").empty()) << run.out;

    // A booking whose answer is lost after the service made the order: sent once, the form says
    // the order may exist (not that the connection failed); the second tap asks first, and 取消
    // sends nothing; the order list read again holds the one order.
    const auto booked = stepOf(run.out, "tap \"提交订单\"");
    const auto bookings = requestsOn(booked, "/v20/postBook.php");
    ASSERT_EQ(bookings.size(), 1u) << run.out;
    EXPECT_TRUE(endsWith(bookings[0], " -> no answer [answer lost]")) << bookings[0];
    EXPECT_TRUE(contains(booked, "screen: OrderFormViewController")) << run.out;
    EXPECT_TRUE(contains(booked, "alert: 提示 / 订单可能已提交，请在我的订单中查看或留意确认短信 [确定]"))
        << run.out;
    for (const std::string& line : booked)
        EXPECT_EQ(line.find("网络连接失败"), std::string::npos) << line;
    const auto secondTap = stepOf(run.out, "tap \"提交订单\"", 2);
    EXPECT_TRUE(requestsOn(secondTap, "/v20/postBook.php").empty()) << run.out;
    EXPECT_TRUE(contains(secondTap, "alert: 提示 / 订单可能已提交，是否再次预订？ [取消] [再次预订]"))
        << run.out;
    const auto notAgain = stepOf(run.out, "press \"取消\"", 2);
    EXPECT_TRUE(requestsOn(notAgain, "/v20/postBook.php").empty()) << run.out;
    EXPECT_TRUE(contains(screenInForce(run.out, notAgain), "screen: OrderFormViewController")) << run.out;
    EXPECT_TRUE(
        contains(stepOf(run.out, "back", 4),
                 "alert: 温馨提示 / " +
                     std::string("您的订单可能已提交,请在我的订单中查看,是否确定离开当前页? [取消] [离开]")))
        << run.out;
    const auto orders = stepOf(run.out, "tap \"酒店订单\"");
    EXPECT_EQ(requestsOn(orders, "/v20/userOrderList.php").size(), 1u) << run.out;
    EXPECT_TRUE(contains(
        orders, "rows: 1. 待确认 曦湾度假(北京松涛店) 入住： 2013-05-01 离店： 2013-05-02 金额： ￥868 "
                "返现： ￥5"))
        << run.out;

    // The cancel whose answer is lost: sent once, no network alert, the order read again and shown
    // cancelled without its cancel button, said as after a cancel answered; back on the list, the
    // row says 已取消.
    const auto cancel = stepOf(run.out, "tap \"取消订单\"");
    const auto cancels = requestsOn(cancel, "/v20/CancelOrder.php");
    ASSERT_EQ(cancels.size(), 1u) << run.out;
    EXPECT_TRUE(endsWith(cancels[0], " -> no answer [answer lost]")) << cancels[0];
    EXPECT_EQ(requestsOn(cancel, "/v20/getOrderinfoById.php").size(), 1u) << run.out;
    EXPECT_TRUE(contains(cancel, "alert: 提示 / 订单已取消 [确定]")) << run.out;
    for (const std::string& line : cancel) {
        if (line.rfind("alert:", 0) == 0) {
            EXPECT_EQ(line, "alert: 提示 / 订单已取消 [确定]");
        }
        if (line.rfind("texts: ", 0) == 0) {
            EXPECT_NE(line.find("| 已取消 |"), std::string::npos) << line;
            EXPECT_EQ(line.find("取消订单"), std::string::npos) << line;
        }
    }
    const auto listed = stepOf(run.out, "back", 7);
    EXPECT_TRUE(contains(listed, "screen: HotelOrderHistoryViewController")) << run.out;
    EXPECT_TRUE(contains(
        listed, "rows: 1. 已取消 曦湾度假(北京松涛店) 入住： 2013-05-01 离店： 2013-05-02 金额： ￥868 "
                "返现： ￥5"))
        << run.out;

    // A guest added while a gateway answers 500 {} after the service added it: unknown, so the
    // form reads the guests, finds the guest and says it was added; its 确定 goes back to the list.
    const auto added = stepOf(run.out, "tap [submit]");
    const auto adds = requestsOn(added, "/v20/userAddCommonGuest.php");
    ASSERT_EQ(adds.size(), 1u) << run.out;
    EXPECT_TRUE(endsWith(adds[0], " -> 500 [acted, failed 500 {}]")) << adds[0];
    EXPECT_EQ(requestsOn(added, "/v20/userGetCommonGuest.php").size(), 1u) << run.out;
    EXPECT_TRUE(contains(added, "alert: 提示 / 添加成功 [确定]")) << run.out;
    EXPECT_TRUE(contains(stepOf(run.out, "press \"确定\"", 7), "screen: MyChangZhuPeopleViewController"))
        << run.out;

    // Feedback whose reply is cut after the service kept it: it may have arrived; the screen keeps
    // the text, and the second press asks first (取消 sends nothing).
    const auto feedback = stepOf(run.out, "tap [surefeedback]");
    const auto feedbacks = requestsOn(feedback, "/v20/feedBack.php");
    ASSERT_EQ(feedbacks.size(), 1u) << run.out;
    EXPECT_TRUE(endsWith(feedbacks[0], " [acted, reply cut]")) << feedbacks[0];
    EXPECT_TRUE(contains(feedback, "alert: 提示 / 反馈可能已提交，感谢您的反馈 [确定]")) << run.out;
    const auto feedbackAgain = stepOf(run.out, "tap [surefeedback]", 2);
    EXPECT_TRUE(requestsOn(feedbackAgain, "/v20/feedBack.php").empty()) << run.out;
    EXPECT_TRUE(contains(feedbackAgain, "alert: 提示 / 反馈可能已提交，是否再次提交？ [取消] [再次提交]"))
        << run.out;
    EXPECT_TRUE(contains(feedbackAgain, "screen: FeedBackViewController")) << run.out;

    // A registration answered by a gateway's 502 page after the account was made: it may exist,
    // and the second press asks first; 取消 sends nothing.
    const auto registered = stepOf(run.out, "tap [register1]");
    const auto registrations = requestsOn(registered, "/v20/userRegister.php");
    ASSERT_EQ(registrations.size(), 1u) << run.out;
    EXPECT_TRUE(endsWith(registrations[0], " -> 502 [acted, failed 502 html]")) << registrations[0];
    EXPECT_TRUE(contains(registered, "alert: 提示 / 账号可能已注册成功，请用该手机号和密码登录 [确定]"))
        << run.out;
    const auto again = stepOf(run.out, "tap [register1]", 2);
    EXPECT_TRUE(requestsOn(again, "/v20/userRegister.php").empty()) << run.out;
    EXPECT_TRUE(contains(again, "alert: 提示 / 账号可能已注册成功，是否再次注册？ [取消] [再次注册]"))
        << run.out;

    const LauncherRun rerun = runLauncher("--journey failures");
    EXPECT_EQ(rerun.out, printed.out);
}

// A held page or picture ends its step as a held call does: the screen shows it
// loading, a wait runs the app's own time-out (the help page's 30 s, the
// pictures' 15 s) and the screen goes on; nothing waits out the real-time limit.
TEST(LauncherServiceTest, AHeldPageOrPictureEndsTheStepAndTheAppsTimeOutRuns) {
    constexpr const char* kAtHome = "scroll-to-end\ntap [onStartButton:]\ntap [MengZhaoAction:]\n";
    const LauncherRun page = runScript(std::string(kAtHome) +
                                       "service hold /helper/index.php\ndrag 60 300 120 0\ntap \"帮助中心\"\n"
                                       "tap-at 300 500\nwait 31\ntap [back]\n");
    ASSERT_EQ(page.status, 0) << page.err;
    EXPECT_EQ(page.err, "");
    const std::vector<std::string> opened = stepOf(page.out, "tap \"帮助中心\"");
    EXPECT_TRUE(contains(opened, "screen: HelpCenterViewController"));
    EXPECT_TRUE(contains(opened, "loading: 加载中"));
    EXPECT_TRUE(contains(opened, "load: <service>/helper/index.php (by the app) loading"));
    const std::vector<std::string> waited = stepOf(page.out, "wait 31");
    EXPECT_TRUE(contains(waited, "screen: HelpCenterViewController"));
    // The load's end is told as it comes.
    EXPECT_TRUE(contains(
        waited, "load: <service>/helper/index.php (by the app) failed (time-out, NSURLErrorDomain -1001)"))
        << page.out;
    EXPECT_FALSE(contains(waited, "loading: 加载中")) << "the page's time-out ended its loading";
    EXPECT_TRUE(contains(stepOf(page.out, "tap [back]"), "screen: RootViewController"));

    const LauncherRun pictures =
        runScript(std::string(kAtHome) + "service hold /interface/hotelpic.php\ntap [selSearchButton:]\n"
                                         "wait 16\nservice release /interface/hotelpic.php\n");
    ASSERT_EQ(pictures.status, 0) << pictures.err;
    EXPECT_EQ(pictures.err, "");
    const std::vector<std::string> list = stepOf(pictures.out, "tap [selSearchButton:]");
    EXPECT_TRUE(contains(list, "screen: HotelListViewController"));
    EXPECT_TRUE(contains(list, "request: GET /interface/hotelpic.php id=h1001 s=153 [held]"));
    EXPECT_NE(std::find_if(list.begin(), list.end(),
                           [](const std::string& line) {
                               return line.rfind("pictures: 153x108_app_defaultpng.png", 0) == 0;
                           }),
              list.end())
        << "the placeholders while the pictures load";
    EXPECT_TRUE(contains(screenInForce(pictures.out, stepOf(pictures.out, "wait 16")),
                         "screen: HotelListViewController"));
}

// Against a running service the transcript lists every request the app sent
// there, the web view's page among them, as with the stand-in in the process:
// the page came into the client's record of its requests, where the others
// do. (It showed only as a `load:` line, and the service received one request
// more than the transcript listed.)
TEST(LauncherServiceTest, AgainstARunningServiceTheWebPageIsListedWithTheOtherRequests) {
    auto requestLinesPerStep = [](const std::string& transcript) {
        std::vector<std::vector<std::string>> steps;
        for (const std::string& line : lines(transcript)) {
            if (line.rfind("== ", 0) == 0)
                steps.emplace_back();
            else if (line.rfind("request: GET /", 0) == 0 || line.rfind("request: POST /", 0) == 0)
                if (!steps.empty())
                    steps.back().push_back(line);
        }
        for (std::vector<std::string>& step : steps)
            std::sort(step.begin(), step.end());
        return steps;
    };
    booking::BookingServer server;
    ASSERT_TRUE(server.start());
    const LauncherRun run = runLauncher("--journey road --service " + server.baseAddress());
    ASSERT_EQ(run.status, 0) << run.err;
    const LauncherRun embedded = runLauncher("--journey road");
    ASSERT_EQ(embedded.status, 0) << embedded.err;

    std::size_t listed = 0;
    bool page = false;
    for (const std::vector<std::string>& step : requestLinesPerStep(run.out)) {
        listed += step.size();
        for (const std::string& line : step)
            page = page || line.rfind("request: GET /topic/index_bak.php", 0) == 0;
    }
    EXPECT_TRUE(page) << run.out;
    EXPECT_EQ(listed, server.requests().size()) << run.out;
    EXPECT_EQ(requestLinesPerStep(run.out), requestLinesPerStep(embedded.out));
}

} // namespace
} // namespace lirvo::launcher
