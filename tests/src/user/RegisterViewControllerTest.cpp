/*
 * Drives the registration form against the test server and checks which alert the user sees, what
 * request goes out and which screen stays on top. Each test pushes the screen, fills mobile,
 * password and repeated password, and triggers register1 directly or by a tap; settleApp then runs
 * before alerts and requests are read. The form's own checks must stop before the service, so the
 * request count separates them from a refusal given by the service. Two tests also steer the
 * reply, one by losing it and one by holding it.
 */
#include "src/user/AccountTestSupport.h"

namespace lirvo::testing {
namespace {

// Requests are counted, lost and held by this path, so it must equal the one the screen posts to;
// with another path the zero counts would pass without checking anything.
constexpr const char* kRegisterPath = "/v20/userRegister.php";

class RegisterViewControllerTest : public AccountScreenTest {
protected:
    std::shared_ptr<RegisterViewController> pushRegister() {
        return pushScreen<RegisterViewController>(RegisterViewController::kClassName);
    }
};

TEST_F(RegisterViewControllerTest, EachCheckShowsOneAlertAndSendsNothing) {
    struct Case {
        const char* what;
        const char* mobile;
        const char* password;
        const char* again;
        const char* message;
    };
    // Several rows break two rules at once and so pin the order of the checks. "100 12345677" has
    // twelve characters, yet the space is reported; "sec ret1" also differs from "secret1", yet
    // the space wins over the mismatch; "1001234567" with two different passwords reports the
    // mismatch before its ten digits.
    const std::vector<Case> cases = {
        {"no mobile", "", "secret1", "secret1", "手机号不能为空"},
        {"two empty passwords, not a mismatch", "10012345677", "", "", "密码不能为空"},
        {"no repeated password", "10012345677", "secret1", "", "密码不能为空"},
        {"a space in the mobile", "100 12345677", "secret1", "secret1", "手机号有误 不能有空格符号"},
        {"a space in the password", "10012345677", "sec ret1", "secret1", "密码有误 不能有空格符号"},
        {"a space in the repeated password", "10012345677", "secret1", "sec ret1", "密码有误 不能有空格符号"},
        {"a mismatch before the length", "1001234567", "secret1", "secret2", "两次密码输入不一致！"},
        {"ten digits once both passwords passed", "1001234567", "secret1", "secret1", "您输入的手机号有误！"},
        {"twelve digits", "100123456777", "secret1", "secret1", "您输入的手机号有误！"},
    };
    // One form serves every row, so each row must rewrite all three fields and close its alert; an
    // alert left open would appear in the next row's list.
    auto screen = pushRegister();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen->textField0().setText(c.mobile);
        screen->textField1().setText(c.password);
        screen->textField2().setText(c.again);
        screen->register1();
        settleApp();
        EXPECT_EQ(alertMessages(), std::vector<std::string>{c.message});
        // The count is never cleared between rows, so a request sent by an earlier row would also
        // fail the later ones.
        EXPECT_EQ(server.requestCount(kRegisterPath), 0u);
        acknowledgeAlerts();
        EXPECT_EQ(top(), screen);
    }
}

TEST_F(RegisterViewControllerTest, ARegistrationShowsTheServiceMessageAndLeavesTheUserSignedOut) {
    auto screen = pushRegister();
    EXPECT_TRUE(screenShowsText("注册"));
    EXPECT_TRUE(screenShowsText(RegisterViewController::kHint));
    fill(screen->textField0(), "10012345677");
    fill(screen->textField1(), "secret12");
    fill(screen->textField2(), "secret12");
    ASSERT_TRUE(tapAction(*screen, "register1")) << ui::test::lastRefusal();
    settleApp();
    const auto sent = server.requests(kRegisterPath);
    ASSERT_EQ(sent.size(), 1u);
    // The names are compared as a whole list, so a missing, extra or reordered parameter fails;
    // "code" and "os" are sent although no field is filled for them.
    EXPECT_EQ(sent[0].paramNames(),
              (std::vector<std::string>{"mobile", "password", "repassword", "code", "os"}));
    EXPECT_EQ(sent[0].form.value("mobile"), "10012345677");
    // The typed password was "secret12" but the log shows stars, so these two lines check the
    // masking and not the text that was sent.
    EXPECT_EQ(sent[0].form.value("password"), "***");
    EXPECT_EQ(sent[0].form.value("repassword"), "***");
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"注册成功"});
    pressOk();
    EXPECT_EQ(top(), root);
    EXPECT_FALSE(MyLirvoObject::sharedMyLirvoObject()->loginBool());
    EXPECT_EQ(MyLirvoObject::sharedMyLirvoObject()->userid(), "");
}

// The service registers the account and the answer is lost on the way back:
// no alert says the connection failed (registering again would answer that
// the number is taken); the alert says the account may exist, and signing
// in with it would work.
TEST_F(RegisterViewControllerTest, ARegistrationWhoseAnswerIsLostSaysTheAccountMayExist) {
    auto screen = pushRegister();
    fill(screen->textField0(), "10012345677");
    fill(screen->textField1(), "secret12");
    fill(screen->textField2(), "secret12");
    // The 1 limits the loss to a single reply.
    server.loseReply(kRegisterPath, 1);
    ASSERT_TRUE(tapAction(*screen, "register1")) << ui::test::lastRefusal();
    ASSERT_TRUE(support::spinMainUntil([] { return !ui::test::alerts().empty(); }, 10));
    settleApp();
    // Exactly one request means that nothing repeated the registration by itself after the answer
    // was lost.
    EXPECT_EQ(server.requests(kRegisterPath).size(), 1u);
    EXPECT_EQ(alertMessages(), std::vector<std::string>{RegisterViewController::kMayBeRegisteredMessage});
    acknowledgeAlerts();
    EXPECT_EQ(top(), screen);

    server.withState([](booking::ServiceState& state) {
        EXPECT_NE(state.userByMobile("10012345677"), nullptr) << "the account exists";
        return 0;
    });
}

TEST_F(RegisterViewControllerTest, ARefusedRegistrationKeepsTheForm) {
    auto screen = pushRegister();
    // The number has eleven digits and the passwords agree, so the form's own checks pass and the
    // message comes from the service.
    screen->textField0().setText("10012345601"); // a member already
    screen->textField1().setText("secret12");
    screen->textField2().setText("secret12");
    screen->register1();
    settleApp();
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"该手机号已注册"});
    acknowledgeAlerts();
    EXPECT_EQ(top(), screen);
    EXPECT_EQ(screen->textField0().text(), "10012345601");
}

TEST_F(RegisterViewControllerTest, AFormLeftWhileItsRegistrationIsHeldHearsNothing) {
    // The hold is set before register1 runs, so the reply cannot arrive while the form is still
    // open.
    server.holdReplies(kRegisterPath);
    auto screen = pushRegister();
    screen->textField0().setText("10012345677");
    screen->textField1().setText("secret12");
    screen->textField2().setText("secret12");
    screen->register1();
    ui::test::settle();
    // The request must have reached the server before the user goes back; otherwise no held reply
    // would be there to release later.
    EXPECT_TRUE(server.waitForRequests(kRegisterPath, 1, 5));
    screen->back();
    ui::test::advance(1);
    // The test drops its own reference as well, so that it does not keep the form alive when the
    // reply is released.
    screen.reset();
    settleApp();
    server.releaseReplies(kRegisterPath);
    settleApp();
    EXPECT_TRUE(ui::test::alerts().empty());
    EXPECT_EQ(top(), root);
}

} // namespace
} // namespace lirvo::testing
