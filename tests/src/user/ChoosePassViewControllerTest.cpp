/*
 * Drives the password-reset screen against the test booking server, from asking for a code,
 * through the button's countdown, to submitting the new password. A full run fills in the number,
 * asks for a code, takes that code from the server and only then submits. Results are read in
 * three places: the alerts on the screen, the requests the server logged and the member's password
 * in the server's state. Lost or unreadable answers are scripted on the server just before the tap
 * that triggers them, and the countdown is moved on with ui::test::advance.
 */
#include "src/user/AccountTestSupport.h"

#include "ui/Button.h"

#include <functional>
#include <string>
#include <vector>

namespace lirvo::testing {
namespace {

constexpr const char* kCodePath = "/v20/sendResetPasswordCode.php";
constexpr const char* kResetPath = "/v20/userResetPassword.php";
constexpr const char* kPassMember = "10012345602";

class ChoosePassViewControllerTest : public AccountScreenTest {
protected:
    std::shared_ptr<ChoosePassViewController> pushReset() {
        return pushScreen<ChoosePassViewController>(ChoosePassViewController::kClassName);
    }

    // The code the stand-in last sent to the number by text message.
    std::string sentCode(const std::string& mobile) { return server.resetCodeFor(mobile); }

    // The title tells the button's state: ready to ask, counting down with the seconds left, or
    // out of chances.
    static std::string title(ChoosePassViewController& screen) { return screen.button0().currentTitle(); }
    static bool takesTouches(ChoosePassViewController& screen) {
        return screen.button0().isUserInteractionEnabled();
    }

    // Taps the code button as a user would and lets the exchange settle, so callers can check
    // title and alerts right away. A failed assertion leaves only this helper; the calling test
    // goes on.
    void askCode(ChoosePassViewController& screen) {
        ASSERT_TRUE(tapAction(screen, "yanZhengMa")) << ui::test::lastRefusal();
        settleApp();
    }
};

// Runs the checks made before a reset is sent. The rows also fix their order: where an input has
// two faults, the expected message names the one that is checked first.
TEST_F(ChoosePassViewControllerTest, EachCheckShowsOneAlertAndSendsNothing) {
    struct Case {
        const char* what;
        const char* mobile;
        const char* password;
        const char* again;
        const char* code;
        const char* message;
    };
    // The last two rows share a number of twelve characters. With an empty code the alert is about
    // the code, and once a code is given it is about the number, so the length is checked after
    // the code.
    const std::vector<Case> cases = {
        {"no mobile", "", "secret1", "secret1", "123456", "手机号不能为空"},
        {"two empty passwords", kPassMember, "", "", "123456", "密码不能为空"},
        {"no repeated password", kPassMember, "secret1", "", "123456", "密码不能为空"},
        {"a space in the mobile", "1001 2345602", "secret1", "secret1", "123456",
         "手机号有误 不能有空格符号"},
        {"a space in the password", kPassMember, "sec ret1", "secret1", "123456", "密码有误 不能有空格符号"},
        {"a space in the repeated password", kPassMember, "secret1", "sec ret1", "123456",
         "密码有误 不能有空格符号"},
        {"a mismatch", kPassMember, "secret1", "secret2", "123456", "两次密码输入不一致！"},
        {"no code, before the length", "100123456021", "secret1", "secret1", "", "验证码不能为空"},
        {"twelve characters, last", "100123456021", "secret1", "secret1", "123456", "您输入的手机号有误！"},
    };
    // One screen serves all cases, so each pass sets all four fields; a value left from the
    // previous case would change which check fails.
    auto screen = pushReset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen->textField0().setText(c.mobile);
        screen->textField1().setText(c.password);
        screen->textField2().setText(c.again);
        screen->textField3().setText(c.code);
        screen->choosePass();
        settleApp();
        EXPECT_EQ(alertMessages(), std::vector<std::string>{c.message});
        EXPECT_EQ(server.requestCount(kResetPath), 0u);
        acknowledgeAlerts();
        EXPECT_EQ(top(), screen);
    }
    // The code button has its own check for an empty number, and it too has to stop before
    // anything is sent.
    screen->textField0().setText("");
    screen->yanZhengMa();
    settleApp();
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"手机号不能为空"});
    EXPECT_EQ(server.requestCount(kCodePath), 0u);
}

TEST_F(ChoosePassViewControllerTest, TheCodeButtonCountsDownOnTheClock) {
    auto screen = pushReset();
    EXPECT_TRUE(screenShowsText("设置新密码"));
    EXPECT_EQ(title(*screen), "获取验证码");
    fill(screen->textField0(), kPassMember);
    askCode(*screen);
    ASSERT_EQ(server.requestCount(kCodePath), 1u);
    EXPECT_EQ(server.requests(kCodePath)[0].query.value("mobile"), kPassMember);
    EXPECT_TRUE(ui::test::alerts().empty());
    EXPECT_EQ(title(*screen), "59秒后\n重新获取") << "the first tick at once";
    EXPECT_FALSE(takesTouches(*screen));
    EXPECT_EQ(screen->button0().currentTitleColor(), ui::Color::blackColor());

    // The count shows 59 at once, so after 58 seconds it is at 59 - 58 = 1, and the next second
    // restores the button instead of showing 0.
    ui::test::advance(58);
    EXPECT_EQ(title(*screen), "1秒后\n重新获取");
    EXPECT_FALSE(takesTouches(*screen));
    ui::test::advance(1);
    EXPECT_EQ(title(*screen), "获取验证码");
    EXPECT_TRUE(takesTouches(*screen));
    EXPECT_FALSE(screen->isCounting());
    // Time beyond the end shows that the timer has stopped: another tick would overwrite the
    // title.
    ui::test::advance(5);
    EXPECT_EQ(title(*screen), "获取验证码") << "no tick after the end";
    EXPECT_EQ(server.requestCount(kCodePath), 1u);
}

TEST_F(ChoosePassViewControllerTest, SubmittingDuringTheCountRestoresTheButtonAtOnce) {
    auto screen = pushReset();
    fill(screen->textField0(), kPassMember);
    askCode(*screen);
    // Ten seconds into the count: 59 - 10 = 49.
    ui::test::advance(10);
    EXPECT_EQ(title(*screen), "49秒后\n重新获取");
    ASSERT_TRUE(tapAction(*screen, "choosePass")); // the passwords are still empty
    // The submission is refused for its empty passwords, yet the count has ended: it is stopped
    // whether or not the reset can be sent.
    EXPECT_EQ(title(*screen), "获取验证码");
    EXPECT_TRUE(takesTouches(*screen));
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"密码不能为空"});
    acknowledgeAlerts();
    // Were the timer still running, the title would have turned back into a number of seconds by
    // now.
    ui::test::advance(3);
    EXPECT_EQ(title(*screen), "获取验证码");
}

TEST_F(ChoosePassViewControllerTest, TheFourthCodeRequestIsRefusedAndTheAlertClosesTheScreen) {
    auto screen = pushReset();
    screen->textField0().setText(kPassMember);
    // Three codes are granted. Each count is run out in full, 59 seconds, because the button takes
    // no touches until then and the next tap would be refused.
    for (int i = 0; i < 3; ++i) {
        askCode(*screen);
        ui::test::advance(59);
        ASSERT_EQ(title(*screen), "获取验证码");
    }
    askCode(*screen);
    // The fourth request does reach the server, so the limit comes from the service's answer and
    // not from a counter in the screen.
    EXPECT_EQ(server.requestCount(kCodePath), 4u);
    EXPECT_EQ(title(*screen), "没机会了");
    EXPECT_FALSE(takesTouches(*screen));
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"获取验证码次数已达上限，请明天再试"});
    // This alert differs from the others here: confirming it also leaves the screen, since the
    // button can no longer be used.
    pressOk();
    EXPECT_EQ(top(), root);
}

TEST_F(ChoosePassViewControllerTest, AnUnknownNumberGetsTheServiceMessageAndAReadyButton) {
    auto screen = pushReset();
    screen->textField0().setText("10099999999");
    askCode(*screen);
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"该手机号未注册"});
    // A refusal must not start the countdown, so the user can correct the number and ask again at
    // once.
    EXPECT_EQ(title(*screen), "获取验证码");
    EXPECT_TRUE(takesTouches(*screen));
    acknowledgeAlerts();
    EXPECT_EQ(top(), screen);
}

TEST_F(ChoosePassViewControllerTest, TheSentCodeSetsTheNewPasswordAndTheAlertLeaves) {
    auto screen = pushReset();
    fill(screen->textField0(), kPassMember);
    askCode(*screen);
    // Taken from the server after the request was answered, in place of the text message a user
    // would read it from.
    const std::string code = sentCode(kPassMember);
    ASSERT_EQ(code.size(), 6u);
    fill(screen->textField1(), "newpass1");
    fill(screen->textField2(), "newpass1");
    fill(screen->textField3(), code);
    ASSERT_TRUE(tapAction(*screen, "choosePass"));
    settleApp();
    const auto sent = server.requests(kResetPath);
    ASSERT_EQ(sent.size(), 1u);
    // The list is compared in order and as a whole, so a renamed, added or missing parameter fails
    // here.
    EXPECT_EQ(sent[0].paramNames(),
              (std::vector<std::string>{"mobile", "password", "repassword", "code", "verifyCode", "os"}));
    EXPECT_EQ(sent[0].form.value("password"), "***");
    // The log keeps the verification code masked, as the password; the reset below shows it was right.
    EXPECT_EQ(sent[0].form.value("verifyCode"), "***");
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"密码重置成功，请使用新密码登录"});
    pressOk();
    EXPECT_EQ(top(), root);
    // The log masks the password, so the server's own member record is what shows that the new one
    // arrived intact.
    EXPECT_TRUE(server.withState([](booking::ServiceState& state) {
        return state.userByMobile(kPassMember)->password == "newpass1";
    }));
    EXPECT_FALSE(MyLirvoObject::sharedMyLirvoObject()->loginBool()) << "the reset signs nobody in";
}

// A reset the service had whole and whose answer says nothing: lost on the way
// back after the service set the password, or a reply without a body or that
// is no answer (no JSON object, no "isok"). Sent once, the screen says the
// password may have been reset and the user should try it before resetting
// again, and stays.
TEST_F(ChoosePassViewControllerTest, AResetWhoseAnswerIsLostSaysThePasswordMayHaveChanged) {
    struct Case {
        const char* what;
        std::function<void()> script;
        bool changed;       // the service set the password
        const char* mobile; // a member each: a number may ask for three codes only
    };
    // Each script affects one reply. With the lost answer the service has done its work and the
    // password is changed; with a replaced or failed reply it is not. The screen cannot tell these
    // apart, which is why one message has to cover them all.
    const std::vector<Case> cases = {
        {"answer lost", [&] { server.loseReply(kResetPath, 1); }, true, "10012345601"},
        {"a 200 without a body", [&] { server.replaceReply(kResetPath, "", 1); }, false, "10012345602"},
        {"a 500 without a body", [&] { server.failWithStatus(kResetPath, 500, 1); }, false, "10012345603"},
        {"a text that is no JSON",
         [&] { server.replaceReply(kResetPath, "<html>502 Bad Gateway</html>", 1); }, false, "10012345604"},
        {"JSON without isok", [&] { server.replaceReply(kResetPath, "{}", 1); }, false, "10012345605"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The server is shared by the cases, so its log is emptied to make the count of one reset
        // below belong to this case alone.
        server.clearRequests();
        auto screen = pushReset();
        fill(screen->textField0(), c.mobile);
        askCode(*screen);
        const std::string password = "newpass9";
        fill(screen->textField1(), password);
        fill(screen->textField2(), password);
        fill(screen->textField3(), sentCode(c.mobile));
        c.script();
        ASSERT_TRUE(tapAction(*screen, "choosePass"));
        // Waits for the alert itself, as an answer that never comes may take longer to be noticed
        // than a normal reply.
        ASSERT_TRUE(support::spinMainUntil([] { return !ui::test::alerts().empty(); }, 10));
        settleApp();
        // One request means that the screen did not repeat the reset by itself after the missing
        // answer.
        EXPECT_EQ(server.requests(kResetPath).size(), 1u);
        EXPECT_EQ(alertMessages(), std::vector<std::string>{ChoosePassViewController::kMayHaveResetMessage});
        acknowledgeAlerts();
        EXPECT_EQ(top(), screen);
        EXPECT_EQ(server.withState([&](booking::ServiceState& state) {
            return state.userByMobile(c.mobile)->password == password;
        }),
                  c.changed);
        // Back to the root, so that the next case starts with a new screen and a ready button.
        stack->popToRootViewControllerAnimated(false);
        settleApp();
    }
}

TEST_F(ChoosePassViewControllerTest, AWrongCodeKeepsTheScreen) {
    auto screen = pushReset();
    screen->textField0().setText(kPassMember);
    askCode(*screen);
    screen->textField1().setText("newpass1");
    screen->textField2().setText("newpass1");
    screen->textField3().setText("000000");
    screen->choosePass();
    settleApp();
    // The service refuses the code in its own words; the screen stays so that the code can be
    // corrected.
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"验证码错误"});
    acknowledgeAlerts();
    EXPECT_EQ(top(), screen);
}

// A code that did not go through says so and keeps the screen: a refusal without words in the
// screen's words, a request that never reached the service (nothing listens) as the service's
// network alert; one the service had whole and did not answer readably (a page, an answer lost)
// as a text that may have gone out, and the countdown runs as after a code sent. Silence would
// have the user ask again and again. (A reset's own table is above.)
TEST_F(ChoosePassViewControllerTest, ACodeThatDidNotGoThroughSaysSo) {
    const booking::ScriptedReply notFound{404, "<html>Not Found</html>", "text/html", {}};
    // The message also decides what is expected of the countdown: it runs for the text that says a
    // code may have been sent, and not for a plain refusal.
    const struct {
        const char* what;
        const char* path;
        std::function<void(booking::BookingServer&)> script;
        const char* message;
    } cases[] = {
        {"a code refused without words", kCodePath,
         [&](booking::BookingServer& s) { s.replaceReply(kCodePath, R"({"isok":0,"msg":""})", 1); },
         ChoosePassViewController::kCodeNotSentMessage},
        {"a code answered by a page", kCodePath,
         [&](booking::BookingServer& s) { s.replaceReply(kCodePath, notFound, 1); },
         ChoosePassViewController::kCodeMayHaveBeenSentMessage},
        {"a code whose answer is lost", kCodePath,
         [](booking::BookingServer& s) { s.loseReply(kCodePath, 1); },
         ChoosePassViewController::kCodeMayHaveBeenSentMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = pushReset();
        fill(screen->textField0(), kPassMember);
        if (std::string(c.path) == kResetPath) {
            askCode(*screen);
            fill(screen->textField1(), "newpass1");
            fill(screen->textField2(), "newpass1");
            fill(screen->textField3(), sentCode(kPassMember));
        }
        // The log is kept from case to case, so the check compares with the count taken just
        // before the tap.
        const std::size_t before = server.requestCount(c.path);
        c.script(server);
        if (std::string(c.path) == kResetPath)
            ASSERT_TRUE(tapAction(*screen, "choosePass"));
        else
            ASSERT_TRUE(tapAction(*screen, "yanZhengMa"));
        settleApp();
        EXPECT_EQ(server.requestCount(c.path), before + 1);
        EXPECT_EQ(alertMessages(), std::vector<std::string>{c.message});
        // A code that may be on its way is treated like one that was sent, so the user waits
        // before asking again. After the refusal the button has to be ready.
        EXPECT_EQ(screen->isCounting(),
                  std::string(c.message) == ChoosePassViewController::kCodeMayHaveBeenSentMessage);
        acknowledgeAlerts();
        EXPECT_EQ(top(), screen);
        stack->popViewControllerAnimated(false);
        settleApp();
    }
}

TEST_F(ChoosePassViewControllerTest, ASignedInUsersNumberIsFilledAndFixed) {
    auto user = MyLirvoObject::sharedMyLirvoObject();
    // The shared user is signed in before the screen is pushed, because the screen is expected to
    // have the number filled in as soon as it appears.
    user->setLoginBool(true);
    user->setUsername(kPassMember);
    auto screen = pushReset();
    EXPECT_EQ(screen->textField0().text(), kPassMember);
    EXPECT_FALSE(ui::test::tapInto(screen->textField0()));
    stack->popViewControllerAnimated(false);
    settleApp();
    // Clears the shared user, so the second screen is opened by somebody not signed in: its field
    // has to be empty and take a touch again.
    user->initializationAll();
    auto typed = pushReset();
    EXPECT_EQ(typed->textField0().text(), "");
    EXPECT_TRUE(ui::test::tapInto(typed->textField0()));
}

TEST_F(ChoosePassViewControllerTest, NoTickReachesAScreenPoppedMidCount) {
    // A weak pointer watches the screen without keeping it alive. The strong one lives in the
    // block below, so after it nothing in the test holds the screen.
    std::weak_ptr<ChoosePassViewController> gone;
    {
        auto screen = pushReset();
        screen->textField0().setText(kPassMember);
        askCode(*screen);
        ASSERT_TRUE(screen->isCounting());
        gone = screen;
        screen->back();
        // Lets the pop finish sliding while the count would still have most of its time left.
        ui::test::advance(1);
    }
    settleApp();
    // A timer that held on to its screen would keep it alive, and this pointer would not have
    // expired.
    EXPECT_TRUE(gone.expired());
    // 61 seconds is longer than a whole count of 59, so a tick left over from the popped screen
    // would have come up in that time.
    EXPECT_EQ(ui::test::advance(61), 0) << "no timer left on the loop";
    EXPECT_EQ(top(), root);
}

} // namespace
} // namespace lirvo::testing
