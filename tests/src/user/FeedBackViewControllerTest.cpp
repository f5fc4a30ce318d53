#include "src/user/ExtrasTestSupport.h"

#include "booking/ServiceState.h"
#include "shell/CustomUITextField.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "user/FeedBackViewController.h"

#include <functional>
#include <string>
#include <vector>

namespace lirvo::testing {
namespace {

constexpr const char* kFeedBackPath = "/v20/feedBack.php";

class FeedBackViewControllerTest : public ExtrasScreenTest {
protected:
    // The base registers the side menu's pages but not this screen, which has to be registered
    // before pushFeedBack can open it by its class name.
    void SetUp() override {
        ExtrasScreenTest::SetUp();
        FeedBackViewController::registerScreen();
    }
    std::shared_ptr<FeedBackViewController> pushFeedBack() {
        return pushScreen<FeedBackViewController>(FeedBackViewController::kClassName);
    }
    // A user's typing in the text view.
    static void write(FeedBackViewController& screen, const std::string& text) {
        // A fatal assertion ends only this helper, not the test that called it, so after a refused
        // tap the caller's later expectations still run and fail too. The first failure reported
        // is the one to read.
        ASSERT_TRUE(ui::test::tapInto(screen.contentText())) << ui::test::lastRefusal();
        ui::test::typeText(screen.contentText(), text);
    }
    void send(FeedBackViewController& screen) {
        ASSERT_TRUE(tapAction(screen, "surefeedback")) << ui::test::lastRefusal();
        settleApp();
    }
    // The lambda returns the list by value, so the caller holds a copy as it stood at that moment,
    // and feedback stored later does not change it.
    std::vector<booking::FormFields> storedFeedback() {
        return server.withState([](booking::ServiceState& state) { return state.feedback; });
    }
};

TEST_F(FeedBackViewControllerTest, TheCounterWeighsChineseCharactersWhole) {
    struct Case {
        const char* text;
        int count;
    };
    // The cases fit a half for a plain letter and one for a Chinese character, with the sum
    // rounded up: "abc" is 1.5 and gives 2, "中文a" is 2.5 and gives 3. The empty text gives 0, so
    // rounding up adds nothing there.
    for (const Case& c :
         std::vector<Case>{{"中", 1}, {"ab", 1}, {"a", 1}, {"abc", 2}, {"中文a", 3}, {"é", 1}, {"", 0}})
        EXPECT_EQ(FeedBackViewController::calculateTextNumber(c.text), c.count) << c.text;

    auto screen = pushFeedBack();
    EXPECT_TRUE(screenShowsText("意见反馈"));
    EXPECT_EQ(screen->namberTitle().text(), "0/200");
    std::string version;
    for (const std::string& shown : ui::test::visibleTexts()) {
        // rfind with position 0 can match only at the start, so this is a prefix test. If no shown
        // text has the prefix, version stays empty and the comparison below fails.
        if (shown.rfind("版本信息", 0) == 0)
            version = shown;
    }
    EXPECT_EQ(version, "版本信息：iPhone,ios7.0,v2.1.1");
    write(*screen, "中");
    EXPECT_EQ(screen->namberTitle().text(), "1/200");
    // Typing adds to what is there: "中" weighs 1 and "ab" weighs 1 more, hence 2/200.
    write(*screen, "ab");
    EXPECT_EQ(screen->namberTitle().text(), "2/200");
}

TEST_F(FeedBackViewControllerTest, TheChecksComeInOrderAndTheCodeStays) {
    auto screen = pushFeedBack();
    const std::string code = screen->YanZhengMa();
    ASSERT_EQ(code.size(), 4u);
    EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(screen->YanZhengMaButton().currentTitle(), code);
    EXPECT_TRUE(screenShowsText(code));
    // The code is read from the screen and differs from run to run at will, so the wrong one is
    // chosen to differ from it even when it happens to be "0000".
    const std::string wrong = code == "0000" ? "1111" : "0000";
    // By the counter's weights 201 letters come to only 101, yet the send is refused below: the
    // limit on sending goes by characters, not by the weight on show.
    const std::string tooLong(201, 'x');
    struct Case {
        const char* what;
        std::string text;
        std::string code;
        const char* message;
    };
    // The order of the checks shows in the third case: both the code and the length are wrong, and
    // the code's message is the one expected.
    const std::vector<Case> cases = {
        {"no text", "", code, "请输入反馈内容！"},
        {"a wrong code", "很好用", wrong, "验证码输入有误！"},
        {"a wrong code before the length", tooLong, wrong, "验证码输入有误！"},
        {"too long with the right code", tooLong, code, "输入的文字不能超过200！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen->contentText().setText(c.text);
        screen->textField1().setText(c.code);
        send(*screen);
        EXPECT_EQ(alertMessages(), std::vector<std::string>{c.message});
        acknowledgeAlerts();
        EXPECT_EQ(top(), screen);
        // A refused send must not draw a new code, or the code captured at the top would be out of
        // date for the cases after it.
        EXPECT_EQ(screen->YanZhengMa(), code);
    }
    EXPECT_EQ(server.requestCount(kFeedBackPath), 0u);

    // Typing stops at position 200; a line break ends the typing instead.
    screen->contentText().setText(std::string(199, 'y'));
    ASSERT_TRUE(ui::test::tapInto(screen->contentText()));
    // One place is left after 199 characters, so of "zzz" a single letter is taken; the paste that
    // follows finds no room and is refused whole.
    EXPECT_EQ(ui::test::typeText(screen->contentText(), "zzz"), 1u);
    EXPECT_EQ(screen->contentText().text().size(), 200u);
    EXPECT_FALSE(ui::test::paste(screen->contentText(), "more"));
    // Return has to work even with the text full. The size checked afterwards shows that the line
    // break was not added to the text.
    EXPECT_TRUE(ui::test::pressReturn(screen->contentText()));
    EXPECT_FALSE(screen->contentText().isFirstResponder());
    EXPECT_EQ(screen->contentText().text().size(), 200u);
}

TEST_F(FeedBackViewControllerTest, TwoHundredCharactersAreSentWithTheDeviceFacts) {
    auto screen = pushFeedBack();
    // 190 letters and 10 Chinese characters make exactly 200 characters, though 220 bytes in
    // UTF-8. A limit counted in bytes would refuse this text.
    const std::string text = std::string(190, 'a') + "一二三四五六七八九十";
    screen->contentText().setText(text);
    screen->textField1().setText(screen->YanZhengMa());
    send(*screen);
    ASSERT_EQ(server.requestCount(kFeedBackPath), 1u);
    const booking::LoggedRequest request = server.requests(kFeedBackPath).at(0);
    EXPECT_EQ(request.method, "POST");
    // The request log shows the texts once encoded, as the client encodes them before the form does.
    EXPECT_EQ(request.form.value("app_name"), "Lirvo%E7%BD%91");
    EXPECT_EQ(request.form.value("tem_resol"), "320%2A568");
    EXPECT_EQ(request.form.value("agent_id"), "182");
    EXPECT_EQ(request.form.value("os"), "ios");
    const std::vector<booking::FormFields> stored = storedFeedback();
    ASSERT_EQ(stored.size(), 1u);
    // What the service stored is plain text, with both layers of encoding gone: "320%2A568" in the
    // log is "320*568" here. The mobile is empty because textField0 was left unfilled. The system
    // version is sent as "IOS7.0", while the screen shows "ios7.0".
    const std::vector<std::pair<std::string, std::string>> fields = {
        {"content", text},    {"soft_version", "v2.1.1"}, {"app_name", "Lirvo网"}, {"tem_resol", "320*568"},
        {"tem_no", "iPhone"}, {"tem_title", "苹果"},      {"mobile", ""},          {"os_version", "IOS7.0"},
    };
    for (const auto& [name, value] : fields)
        EXPECT_EQ(stored[0].value(name), value) << name;
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"感谢您的反馈，我们会尽快处理"});
    pressOk();
    EXPECT_EQ(top(), root) << "the reply's alert closes the screen";
}

// A feedback the service refused keeps the screen and its text, and says so: in the service's
// words, else ours (blank words say nothing). Without it a user would see nothing happen and send
// the same text again. Its button leaves the screen where it is.
TEST_F(FeedBackViewControllerTest, AFeedbackThatDidNotGoThroughSaysSoAndKeepsTheText) {
    const struct {
        const char* what;
        std::function<void(booking::BookingServer&)> script;
        const char* message;
    } cases[] = {
        {"refused with a message",
         [](booking::BookingServer& s) {
             s.replaceReply(kFeedBackPath, R"({"isok":0,"msg":"内容过短"})", 1);
         },
         "内容过短"},
        {"refused without one",
         [](booking::BookingServer& s) { s.replaceReply(kFeedBackPath, R"({"isok":0})", 1); },
         FeedBackViewController::kNotSentMessage},
        {"refused with blank words",
         [](booking::BookingServer& s) { s.replaceReply(kFeedBackPath, R"({"isok":0,"msg":" "})", 1); },
         FeedBackViewController::kNotSentMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.script(server);
        auto screen = pushFeedBack();
        screen->contentText().setText("很好用");
        screen->textField0().setText("10012345601");
        screen->textField1().setText(screen->YanZhengMa());
        send(*screen);
        // Requests are not cleared between the cases, so the last one logged is this case's.
        EXPECT_EQ(server.requests(kFeedBackPath).back().form.value("mobile"), "10012345601");
        EXPECT_EQ(alertMessages(), std::vector<std::string>{c.message});
        pressOk();
        EXPECT_EQ(top(), screen);
        EXPECT_EQ(screen->contentText().text(), "很好用");
        // The refusal leaves the screen open, so it is closed by hand to start the next case from
        // the root.
        ASSERT_TRUE(tapAction(*screen, "back"));
        finishSlides();
        ASSERT_EQ(top(), root);
    }
}

// A feedback the service had whole and whose answer never came back readable
// (lost after the service kept it, a reply without a body, a server error's
// page, "{}" from a gateway after it kept it): sent once, the screen says it
// may have arrived and keeps the text; its next 提交 asks first: 取消 sends
// nothing, 再次提交 sends it once more.
TEST_F(FeedBackViewControllerTest, AFeedbackWhoseAnswerIsLostSaysItMayHaveArrivedKeepsTheTextAndAsksFirst) {
    struct Case {
        const char* what;
        std::function<void()> script;
        // Zero where the scripted reply stands in for the service's own handling, one where the
        // service did its work and only the answer was spoiled.
        std::size_t kept; // feedback the service kept
    };
    const std::vector<Case> cases = {
        {"answer lost", [&] { server.loseReply(kFeedBackPath, 1); }, 1},
        {"a 200 without a body", [&] { server.replaceReply(kFeedBackPath, "", 1); }, 0},
        {"a 500 without a body", [&] { server.failWithStatus(kFeedBackPath, 500, 1); }, 0},
        {"a server error's page",
         [&] {
             server.replaceReply(
                 kFeedBackPath, booking::ScriptedReply{500, "<html>Server Error</html>", "text/html", {}}, 1);
         },
         0},
        {"500 {} after the service kept it",
         [&] { server.failWith(kFeedBackPath, 500, booking::FailBody::Json, true, 1); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.clearRequests();
        // Clearing the requests leaves the stored feedback alone, so it is counted from here. The
        // first case stores two, and the second therefore starts from 2.
        const std::size_t keptBefore = storedFeedback().size();
        c.script();
        auto screen = pushFeedBack();
        screen->contentText().setText("很好用");
        screen->textField1().setText(screen->YanZhengMa());
        ASSERT_TRUE(tapAction(*screen, "surefeedback")) << ui::test::lastRefusal();
        // Waits for the alert itself, so a case in which none comes fails here and not at a later
        // comparison.
        ASSERT_TRUE(support::spinMainUntil([] { return !ui::test::alerts().empty(); }, 10));
        settleApp();
        EXPECT_EQ(server.requests(kFeedBackPath).size(), 1u);
        EXPECT_EQ(alertMessages(), std::vector<std::string>{FeedBackViewController::kMayHaveArrivedMessage});
        pressOk();
        EXPECT_EQ(top(), screen);
        EXPECT_EQ(screen->contentText().text(), "很好用");
        // The code is still in its field and still the current one, so the next send passes the
        // checks and reaches the question without retyping.
        EXPECT_EQ(screen->textField1().text(), screen->YanZhengMa());
        EXPECT_EQ(storedFeedback().size(), keptBefore + c.kept);

        send(*screen);
        ASSERT_EQ(ui::test::alerts().size(), 1u);
        EXPECT_EQ(ui::test::alerts()[0].message, FeedBackViewController::kOutcomes.askAgain);
        EXPECT_EQ(ui::test::alerts()[0].buttons, (std::vector<std::string>{"取消", "再次提交"}));
        ASSERT_TRUE(ui::test::pressAlertButton("取消"));
        settleApp();
        EXPECT_EQ(server.requests(kFeedBackPath).size(), 1u);
        EXPECT_EQ(screen->contentText().text(), "很好用");

        // Cancelling does not settle the doubt: the same text sent again brings the question once
        // more.
        send(*screen);
        ASSERT_TRUE(ui::test::pressAlertButton("再次提交"));
        ASSERT_TRUE(support::spinMainUntil([] { return !ui::test::alerts().empty(); }, 10));
        settleApp();
        EXPECT_EQ(server.requests(kFeedBackPath).size(), 2u);
        // The script covered one request, so the second is stored normally. After a lost answer
        // the service ends up with two copies (1 + 1), which is why the screen asks first.
        EXPECT_EQ(storedFeedback().size(), keptBefore + c.kept + 1);
        pressOk();
        EXPECT_EQ(top(), root);
    }
}

TEST_F(FeedBackViewControllerTest, AScreenPoppedWhileItsPostIsHeldHearsNothing) {
    server.holdReplies(kFeedBackPath);
    // The test's own strong pointer ends with the inner block, so afterwards the weak one tells
    // whether anything else, such as the stack or the pending request, still holds the screen.
    std::weak_ptr<FeedBackViewController> weak;
    {
        auto screen = pushFeedBack();
        weak = screen;
        screen->contentText().setText("很好用");
        screen->textField1().setText(screen->YanZhengMa());
        ASSERT_TRUE(tapAction(*screen, "surefeedback"));
        // The post must have reached the server before the screen is left; otherwise the test
        // would not cover a reply that is still outstanding.
        ASSERT_TRUE(server.waitForRequests(kFeedBackPath, 1, 10));
        ASSERT_TRUE(tapAction(*screen, "back"));
        ui::test::advance(1);
        ui::test::settle();
    }
    EXPECT_TRUE(weak.expired());
    // The answer is let go only after the screen is gone, and it must bring up no alert and leave
    // the root on top.
    server.releaseReplies(kFeedBackPath);
    settleApp();
    EXPECT_TRUE(alertMessages().empty());
    EXPECT_EQ(top(), root);
}

} // namespace
} // namespace lirvo::testing
