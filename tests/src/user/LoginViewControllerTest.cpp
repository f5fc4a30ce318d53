#include "src/user/AccountTestSupport.h"

#include "core/FileSystem.h"
#include "service/MyLirvoService.h"
#include "shell/LoadingAnimation.h"
#include "shell/ToggleSwitch.h"
#include "storage/KeychainUtils.h"
#include "ui/Button.h"
#include "ui/Keyboard.h"
#include "ui/TableView.h"
#include "uitest/NotificationRecorder.h"
#include "uitest/Screens.h"

#include <fstream>

namespace lirvo::testing {
namespace {

using core::Value;

constexpr const char* kLoginPath = "/v20/userLogin.php";
constexpr const char* kLoginMember = "10012345601";
constexpr const char* kMemberPassword = "lirvo1234";

// Gives nullopt when no item is kept. The service name has to match the one the screen stores
// under: with a different name, the tests that expect nullopt would pass even though a password
// had been left behind.
std::optional<std::string> keychainPassword(const std::string& mobile) {
    return KeychainUtils::getPasswordForUsername(mobile, std::string("loginService"));
}

// The booking values the hotel detail screen hands to the login.
ScreenValues bookingValues() {
    ScreenValues values;
    // 1 selects the booking road. Without it the screen has no direct button and a sign-in does
    // not lead to the booking form.
    values.set("goIntoInt", Value(1));
    // An object entry carries a std::any along with the text that stands for it in description().
    // The any holds a std::string, and the reader must cast to exactly that type.
    values.setObject("roomItem", std::any(std::string("room 100101")), "<RoomItem 100101>");
    values.set("indexPlan", Value(2));
    values.set("hotelName", Value("曦湾酒店"));
    values.set("hotelAddress", Value("松涛路1号"));
    values.set("hotelId", Value("1001"));
    values.set("days", Value(1));
    values.set("startTime", Value("2013-05-01"));
    values.set("endTime", Value("2013-05-02"));
    values.set("hotelPrice", Value("404"));
    return values;
}

// Adds two steps to the account fixture, opening the screen and signing in. The assertions stay in
// the tests, because the same sign-in is used for accepted, refused and unreadable replies.
class LoginViewControllerTest : public AccountScreenTest {
protected:
    // Without values no "goIntoInt" is passed, and the screen then behaves as for 0: a confirmed
    // sign-in pops it.
    std::shared_ptr<LoginViewController> pushLogin(const ScreenValues& values = {}) {
        return pushScreen<LoginViewController>(LoginViewController::kClassName, values);
    }

    // Taps the control bound to "login" instead of calling the method, so a button that cannot be
    // tapped fails the test. The resulting alert is left open for the caller to check and close. A
    // failed ASSERT here ends only this helper, and the calling test runs on.
    void signIn(LoginViewController& login, const std::string& mobile = kLoginMember,
                const std::string& password = kMemberPassword) {
        fill(login.textField0(), mobile);
        fill(login.textField1(), password);
        ASSERT_TRUE(tapAction(login, "login")) << ui::test::lastRefusal();
        settleApp();
    }
};

// The screen checks in a fixed order and stops at the first failure, so a case that breaks several
// rules still expects one message. The last two cases pass every check and reach the server.
TEST_F(LoginViewControllerTest, EachCheckShowsOneAlertAndSendsNothing) {
    struct Case {
        const char* what;
        const char* mobile;
        const char* password;
        const char* message; // nullptr: sent
    };
    // "1001 2345601" is twelve characters long with its space, so it breaks the length rule as
    // well; expecting the space message pins down which check runs first. "abc" is sent, which
    // shows that a short entry is not refused by the length check.
    const std::vector<Case> cases = {
        {"both empty: only the first check speaks", "", "", "用户名不能为空"},
        {"no password", kLoginMember, "", "密码不能为空"},
        {"a space in the mobile, before its length", "1001 2345601", "lirvo1234",
         "用户名有误 不能有空格符号"},
        {"a space in the password", kLoginMember, "lirvo 1234", "密码有误 不能有空格符号"},
        {"twelve characters", "100123456011", "lirvo1234", "您输入的手机号有误！"},
        {"eleven characters are sent", "10012345609", "lirvo1234", nullptr},
        {"letters are not refused", "abc", "lirvo1234", nullptr},
    };
    auto login = pushLogin();
    // Running total of expected requests, as the server's log is not emptied between cases. It
    // stays 0 through the five refused inputs and ends at 2.
    std::size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        login->textField0().setText(c.mobile);
        login->textField1().setText(c.password);
        login->login();
        settleApp();
        if (c.message != nullptr) {
            EXPECT_EQ(alertMessages(), std::vector<std::string>{c.message});
            ASSERT_EQ(ui::test::alerts().size(), 1u);
            EXPECT_EQ(ui::test::alerts()[0].title, "提示");
            EXPECT_EQ(ui::test::alerts()[0].buttons, std::vector<std::string>{"确定"});
            EXPECT_EQ(server.requestCount(kLoginPath), sent);
        } else {
            ++sent;
            ASSERT_EQ(server.requestCount(kLoginPath), sent);
            EXPECT_EQ(server.requests(kLoginPath).back().form.value("mobile"), c.mobile);
            // Both inputs that are sent belong to accounts the server refuses. That is why the
            // signed-out check at the end of the loop holds for these cases too.
            EXPECT_EQ(alertMessages(), std::vector<std::string>{"手机号或密码错误"})
                << "the service's own alert";
        }
        // The next case compares the complete list of alerts, so one left open here would make it
        // fail.
        acknowledgeAlerts();
        EXPECT_EQ(login->textField0().text(), c.mobile) << "the input stays";
        EXPECT_FALSE(MyLirvoObject::sharedMyLirvoObject()->loginBool());
    }
}

TEST_F(LoginViewControllerTest, ASignInFillsTheUserAndRemembersTheAccount) {
    // Created before the screen, so the count of 1 below covers everything from the push to the
    // finished sign-in.
    ui::test::NotificationRecorder recorder({"LOGIN"});
    auto login = pushLogin();
    EXPECT_EQ(plistAsJson("loginInfo.sav"), "{}") << "made empty by the screen";
    signIn(*login);

    const auto requests = server.requests(kLoginPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    // Compares vectors, so the order of the parameters counts as well as their names.
    EXPECT_EQ(requests[0].paramNames(), (std::vector<std::string>{"mobile", "password", "code", "os"}));
    EXPECT_EQ(requests[0].form.value("password"), "***") << "masked in the stand-in's log";

    const MyLirvoObject::Snapshot user = MyLirvoObject::sharedMyLirvoObject()->snapshot();
    EXPECT_TRUE(user.loginBool);
    EXPECT_EQ(user.userid, "5001");
    EXPECT_EQ(user.username, kLoginMember);
    EXPECT_EQ(user.nickname, "旅行的猫");
    EXPECT_EQ(user.money, "120");
    EXPECT_FALSE(user.key.empty());
    EXPECT_EQ(recorder.count("LOGIN"), 1u);
    EXPECT_EQ(keychainPassword(kLoginMember), std::optional<std::string>(kMemberPassword));
    // The file names the account only; the password is in the keychain. The next start needs both
    // to sign the member in again.
    EXPECT_EQ(plistAsJson("loginInfo.sav"), "{\"userName\": \"10012345601\"}");
    EXPECT_FALSE(loadingAnimation::isLoadingAnimationShown());

    EXPECT_EQ(alertMessages(), std::vector<std::string>{"登录成功"});
    pressOk();
    EXPECT_EQ(top(), root) << "continuation 0 pops the login";
}

// Signs in once to fill the keychain and the account file, then starts the app anew. The second
// login request in the log therefore comes from the start itself, with no screen involved.
TEST_F(LoginViewControllerTest, TheNextStartSignsTheRememberedMemberInAgain) {
    signIn(*pushLogin());
    pressOk();
    auto app = relaunch();
    const auto sent = server.requests(kLoginPath);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].form.value("mobile"), kLoginMember);
    EXPECT_EQ(sent[1].form.value("password"), "***");
    const MyLirvoObject::Snapshot user = MyLirvoObject::sharedMyLirvoObject()->snapshot();
    EXPECT_TRUE(user.loginBool);
    // The log masks the password, so the request cannot show which one was sent. The session key
    // can: it equals the server's key for this member only after an accepted login.
    EXPECT_EQ(user.key, server.loginKeyFor(kLoginMember)) << "the stored password was the right one";
}

// The first sign-in is a real one, so each later start has an account to try. The three replies
// all say "isok" 1 but lack a usable user: an empty result, a blank user id, a blank key.
TEST_F(LoginViewControllerTest, TheNextStartSignsNobodyInOnAReplyNamingNoUser) {
    signIn(*pushLogin());
    pressOk();
    std::size_t sent = 1;
    for (const char* reply : {R"({"isok":1,"msg":"登录成功","result":{}})",
                              R"({"isok":1,"msg":"登录成功","result":{"userid":" ","key":"k"}})",
                              R"({"isok":1,"msg":"登录成功","result":{"userid":"5001","key":" "}})"}) {
        SCOPED_TRACE(reply);
        server.replaceReply(kLoginPath, reply, 1);
        auto app = relaunch();
        // Counts 2, 3 and 4 over the three starts. A reply without a user therefore does not make
        // the app forget the account, since the following start asks again.
        ASSERT_EQ(server.requestCount(kLoginPath), ++sent);
        const MyLirvoObject::Snapshot user = MyLirvoObject::sharedMyLirvoObject()->snapshot();
        EXPECT_FALSE(user.loginBool);
        EXPECT_EQ(user.userid, "");
        EXPECT_EQ(user.key, "");
    }
}

TEST_F(LoginViewControllerTest, WithTheSwitchOffTheRememberedItemIsDeletedAndTheFileStays) {
    // An older password is planted first. Otherwise the nullopt below would only show that nothing
    // was stored, not that the existing item was deleted.
    ASSERT_TRUE(KeychainUtils::storeUsername(std::string(kLoginMember), std::string("old-secret"),
                                             std::string("loginService"), true));
    auto login = pushLogin();
    ASSERT_EQ(login->autoLoginSwitch().tag(), 1002);
    // The switch starts on, so the single tap below turns it off. If the default changed, the tap
    // would turn it on and the test would check the opposite case.
    ASSERT_TRUE(login->autoLoginSwitch().isOn());
    ASSERT_TRUE(ui::test::tap(login->autoLoginSwitch())) << ui::test::lastRefusal();
    settleApp();
    EXPECT_FALSE(login->autoLogin());
    signIn(*login);
    EXPECT_TRUE(MyLirvoObject::sharedMyLirvoObject()->loginBool());
    EXPECT_EQ(keychainPassword(kLoginMember), std::nullopt);
    // The screen made this file empty when it opened, and with the switch off the sign-in does not
    // write the account into it.
    EXPECT_EQ(plistAsJson("loginInfo.sav"), "{}");
}

TEST_F(LoginViewControllerTest, AFailedKeychainStoreSignsInForThisRunOnly) {
    // A regular file is put where the keychain's path needs a folder. Nothing can be created
    // beneath a file, so storing the password fails while the login itself still succeeds.
    const std::string blocker = core::FileSystem::documentsDirectory() + "/not-a-folder";
    std::ofstream(blocker) << "x";
    device::Keychain::setDefaultKeychain(device::Keychain::createWithFile(blocker + "/keychain.db"));
    auto login = pushLogin();
    signIn(*login);
    EXPECT_TRUE(MyLirvoObject::sharedMyLirvoObject()->loginBool());
    EXPECT_EQ(plistAsJson("loginInfo.sav"), "{}") << "no account file without its password";
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"登录成功"});
}

// The account exists and only the password is wrong, so the refusal comes from the server and not
// from the screen's input checks.
TEST_F(LoginViewControllerTest, ARefusedLoginLeavesTheScreenAsItWas) {
    ui::test::NotificationRecorder recorder({"LOGIN"});
    auto login = pushLogin();
    signIn(*login, kLoginMember, "wrong-pass");
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"手机号或密码错误"});
    acknowledgeAlerts();
    EXPECT_EQ(top(), login);
    EXPECT_FALSE(MyLirvoObject::sharedMyLirvoObject()->loginBool());
    EXPECT_EQ(recorder.count("LOGIN"), 0u);
    EXPECT_EQ(keychainPassword(kLoginMember), std::nullopt);
}

// A reply that cannot be read signs nobody in and says so, as a refused one
// does: the screen's own failure text, the screen and its input staying.
TEST_F(LoginViewControllerTest, AnUnreadableReplyShowsTheFailedLogin) {
    struct Case {
        const char* what;
        // Run just before the login of its own case. Each script covers one reply, so setting them
        // all up in advance would mix up the cases.
        std::function<void()> script;
    };
    const std::vector<Case> cases = {
        {"a page that is not JSON",
         [&] {
             booking::ScriptedReply page;
             page.body = "<html>维护中</html>";
             page.contentType = "text/html";
             server.replaceReply(kLoginPath, page, 1);
         }},
        {"JSON that is not an object", [&] { server.replaceReply(kLoginPath, "[1,2]", 1); }},
        {"500 with no body", [&] { server.failWithStatus(kLoginPath, 500, 1); }},
    };
    auto login = pushLogin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new recorder for each case starts its count at zero, so a notification is reported
        // under the case that caused it.
        ui::test::NotificationRecorder recorder({"LOGIN"});
        c.script();
        login->textField0().setText(kLoginMember);
        login->textField1().setText(kMemberPassword);
        ASSERT_TRUE(tapAction(*login, "login")) << ui::test::lastRefusal();
        settleApp();
        EXPECT_EQ(alertMessages(), std::vector<std::string>{"登录失败，请稍后重试"});
        acknowledgeAlerts();
        EXPECT_EQ(top(), login);
        EXPECT_EQ(login->textField0().text(), kLoginMember);
        EXPECT_FALSE(MyLirvoObject::sharedMyLirvoObject()->loginBool());
        EXPECT_EQ(recorder.count("LOGIN"), 0u);
        EXPECT_EQ(keychainPassword(kLoginMember), std::nullopt);
        EXPECT_FALSE(loadingAnimation::isLoadingAnimationShown());
    }
    // One request per case, three in all: a failed or unreadable login is not repeated by itself.
    EXPECT_EQ(server.requestCount(kLoginPath), cases.size());
}

// Follows the values from the login to the form. "goIntoInt" is used up on the way, "roomItem"
// arrives under the key "roomTtem", and "type" = 1 is added to the nine that are handed on.
TEST_F(LoginViewControllerTest, TheBookingRoadGoesOnToTheBookingFormWithTheNineValues) {
    auto login = pushLogin(bookingValues());
    EXPECT_TRUE(ui::test::visibleTexts().size() > 0);
    EXPECT_NE(login->directButton(), nullptr);
    EXPECT_TRUE(screenShowsText(LoginViewController::kDirectHint));
    EXPECT_TRUE(screenShowsText("登录/预订"));
    signIn(*login);
    pressOk();
    auto form = std::dynamic_pointer_cast<PlaceholderScreen>(top());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->className(), "OrderFormViewController");
    // Compares the whole description, so a missing, additional or reordered value fails, as does a
    // number that has become text: days is 1, while hotelId is "1001" in quotes.
    EXPECT_EQ(form->values().description(),
              "roomTtem = <RoomItem 100101>, indexPlan = 2, hotelName = \"曦湾酒店\", hotelAddress = "
              "\"松涛路1号\", "
              "hotelId = \"1001\", days = 1, startTime = \"2013-05-01\", endTime = \"2013-05-02\", "
              "hotelPrice = \"404\", type = 1");
    // The pointer form of any_cast gives null for a different type instead of throwing, so a
    // converted room record shows up as a failed assertion.
    const auto* room = std::any_cast<std::string>(&form->values().find("roomTtem")->object);
    ASSERT_NE(room, nullptr) << "the room record is handed on as it came";
    EXPECT_EQ(*room, "room 100101");
}

// The direct button reaches the same form with the same "type" 1 as a sign-in does. What differs
// is that no login request is sent and the user stays signed out.
TEST_F(LoginViewControllerTest, BookingWithoutAnAccountSignsNobodyIn) {
    auto login = pushLogin(bookingValues());
    ASSERT_TRUE(ui::test::tap(*login->directButton())) << ui::test::lastRefusal();
    settleApp();
    auto form = std::dynamic_pointer_cast<PlaceholderScreen>(top());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->className(), "OrderFormViewController");
    EXPECT_EQ(form->values().value("type").intValue(), 1);
    EXPECT_EQ(form->values().value("hotelId").stringValue(), "1001");
    EXPECT_FALSE(MyLirvoObject::sharedMyLirvoObject()->loginBool());
    EXPECT_EQ(server.requestCount(kLoginPath), 0u);
}

TEST_F(LoginViewControllerTest, TheBookingWithoutAnAccountExistsOnlyOnTheBookingRoad) {
    struct Case {
        int goIntoInt;
        const char* title;
        bool direct;
    };
    // Only 1 brings the button, its hint and the longer title. The camera road, 2, looks the same
    // as the plain login, 0.
    for (const Case& c : {Case{0, "登录", false}, Case{1, "登录/预订", true}, Case{2, "登录", false}}) {
        SCOPED_TRACE(c.goIntoInt);
        auto login = pushLogin(ScreenValues().set("goIntoInt", Value(c.goIntoInt)));
        EXPECT_EQ(login->directButton() != nullptr, c.direct);
        EXPECT_EQ(screenShowsText(LoginViewController::kDirectHint), c.direct);
        EXPECT_TRUE(screenShowsText(c.title));
        EXPECT_TRUE(screenShowsText("忘记密码"));
        // Back to the root, so the text searches of the next case do not meet this case's screen.
        stack->popToRootViewControllerAnimated(false);
        settleApp();
    }
}

TEST_F(LoginViewControllerTest, SystemSevenLaysTheFormLowerUnderTheStatusBar) {
    struct Case {
        const char* system;
        // Expected frames as x, y, width, height. Only y differs between the two systems, and the
        // shift grows down the screen: 20 for the table and the forgot link, 40 for the login
        // button, 60 for registration, 80 for the direct button (310 becomes 390).
        ui::Rect table, forgot, login, registration, direct;
    };
    const std::vector<Case> cases = {
        {"6.1",
         {10, 58, 300, 132},
         {245, 12, 70, 20},
         {10, 204, 300, 47},
         {110, 261, 99, 24},
         {10, 310, 300, 47}},
        {"7.0",
         {10, 78, 300, 132},
         {245, 32, 70, 20},
         {10, 244, 300, 47},
         {110, 321, 99, 24},
         {10, 390, 300, 47}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        // Set before the screen is pushed, because the frames are checked on a screen built under
        // that version.
        ui::test::useSystemVersion(c.system);
        // The booking values are needed here, since the direct button whose frame is checked
        // exists only on that road.
        auto login = pushLogin(bookingValues());
        EXPECT_EQ(login->tableView()->frame(), c.table);
        ASSERT_NE(controlWithAction(*login, "ForgotPassword"), nullptr);
        EXPECT_EQ(controlWithAction(*login, "ForgotPassword")->frame(), c.forgot);
        EXPECT_EQ(controlWithAction(*login, "login")->frame(), c.login);
        EXPECT_EQ(controlWithAction(*login, "tenFastResgist")->frame(), c.registration);
        EXPECT_EQ(controlWithAction(*login, "directResgist")->frame(), c.direct);
        EXPECT_EQ(login->autoLoginSwitch().tag(), LoginViewController::kAutoLoginSwitchTag);
        EXPECT_EQ(login->textField0().tag(), 111);
        EXPECT_EQ(login->textField0().keyboardType(), ui::KeyboardType::NumberPad);
        EXPECT_TRUE(login->textField1().isSecureTextEntry());
        stack->popToRootViewControllerAnimated(false);
        settleApp();
    }
}

// The camera button's way: the login in a modal stack of its own.
class ModalLoginTest : public LoginViewControllerTest {
protected:
    // Builds the login with "goIntoInt" 2 and a block under "bark", then presents it from the root
    // in its own navigation stack. Each call replaces `modal`, so the previous stack should be
    // dismissed first.
    std::shared_ptr<LoginViewController> presentLogin() {
        auto login = std::dynamic_pointer_cast<LoginViewController>(ScreenFactory::shared().create(
            LoginViewController::kClassName,
            ScreenValues().set("goIntoInt", Value(2)).setBlock("bark", [this] {
                // Records the moment as well as the call: if the root still presents something
                // when the block runs, the entry reads "block under the login". A plain "block"
                // therefore proves that the dismissal came first.
                events.push_back(root->presentedViewController() ? "block under the login" : "block");
            })));
        modal = std::make_shared<AppNavigationController>(login);
        modal->setNavigationBarHidden(true);
        root->presentViewController(modal, true);
        settleApp();
        return login;
    }

    std::vector<std::string> events;
    // Kept by the fixture so that a test can still ask whether the stack's view is in a window
    // after it was dismissed.
    std::shared_ptr<AppNavigationController> modal;
};

TEST_F(ModalLoginTest, ASignInDismissesTheStackAndThenRunsTheBlock) {
    auto login = presentLogin();
    signIn(*login);
    // No settleApp before the checks that follow, which look at the state the press leaves. A
    // dismissal that needed a slide to finish would show up there.
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(modal->view()->window()) << "dismissed without animation";
    EXPECT_EQ(events, std::vector<std::string>{"block"});
    settleApp();
}

TEST_F(ModalLoginTest, BackDismissesWithAnimationAndRunsNothing) {
    auto login = presentLogin();
    login->back();
    // An animation end still ahead means the slide has begun and not finished. finishSlides then
    // completes it, and only after that is the root expected to present nothing.
    EXPECT_TRUE(ui::test::secondsUntilNextAnimationEnd().has_value()) << "the slide is running";
    finishSlides();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(events.empty());
}

// "isok" 1 without a "result" dictionary naming the user's id and login key signs nobody in: the screen says
// the login failed, keeps nothing, tells nobody and goes nowhere, on every road.
TEST_F(ModalLoginTest, AnAcceptedReplyWithoutAUserIsAFailedLogin) {
    struct Case {
        const char* name;
        // Chooses the way the screen is opened as well as what would follow a success: 2 uses the
        // modal stack, 0 and 1 a push. An invalid reply must stop all three.
        int goIntoInt;
        const char* reply;
    };
    // The replies all carry "isok" 1 and a success message, so neither is enough to accept the
    // login. The cases vary the shape of the result, then the user id, then the key, with missing,
    // empty, blank and null values.
    const Case cases[] = {
        {"no result, back road", 0, R"({"isok":1,"msg":"登录成功"})"},
        {"no result, booking road", 1, R"({"isok":1,"msg":"登录成功"})"},
        {"no result, camera road", 2, R"({"isok":1,"msg":"登录成功"})"},
        {"a result that is text", 0, R"({"isok":1,"msg":"登录成功","result":"5001"})"},
        {"a result that is a list", 1, R"({"isok":1,"msg":"登录成功","result":[{"userid":"5001"}]})"},
        {"an empty result, back road", 0, R"({"isok":1,"msg":"登录成功","result":{}})"},
        {"an empty result, camera road", 2, R"({"isok":1,"msg":"登录成功","result":{}})"},
        {"an empty user id", 1,
         R"({"isok":1,"msg":"登录成功","result":{"userid":"","username":"10012345601","key":"k","money":"120"}})"},
        {"a null user id", 0, R"({"isok":1,"msg":"登录成功","result":{"userid":null,"key":"k"}})"},
        {"everything but the user id", 2,
         R"({"isok":1,"msg":"登录成功","result":{"username":"10012345601","key":"k","money":"120","nickname":"猫"}})"},
        // Blanks name nobody, and a member's calls need the login key.
        {"a user id of blanks", 0, R"({"isok":1,"msg":"登录成功","result":{"userid":"  \t ","key":"k"}})"},
        {"no key", 1, R"({"isok":1,"msg":"登录成功","result":{"userid":"5001","username":"10012345601"}})"},
        {"an empty key", 2, R"({"isok":1,"msg":"登录成功","result":{"userid":"5001","key":""}})"},
        {"a key of blanks", 0, R"({"isok":1,"msg":"登录成功","result":{"userid":"5001","key":"   "}})"},
        {"a null key", 1, R"({"isok":1,"msg":"登录成功","result":{"userid":"5001","key":null}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::test::NotificationRecorder recorder({"LOGIN"});
        server.replaceReply(kLoginPath, c.reply, 1);
        std::shared_ptr<LoginViewController> login;
        if (c.goIntoInt == 2) {
            login = presentLogin();
        } else {
            ScreenValues values = c.goIntoInt == 1 ? bookingValues() : ScreenValues();
            login = pushLogin(values);
        }
        signIn(*login);
        EXPECT_EQ(alertMessages(), std::vector<std::string>{"登录失败，请稍后重试"});
        EXPECT_EQ(ui::test::alerts().at(0).title, "提示");
        // The alert is closed before the remaining checks because a continuation would start at
        // this point. Checked earlier, an unwanted pop, form or block would go unnoticed.
        pressOk();
        EXPECT_FALSE(MyLirvoObject::sharedMyLirvoObject()->loginBool());
        EXPECT_EQ(MyLirvoObject::sharedMyLirvoObject()->userid(), "");
        EXPECT_EQ(recorder.count("LOGIN"), 0u);
        EXPECT_EQ(keychainPassword(kLoginMember), std::nullopt);
        // Only the modal road passes a block, so this line can fail only for the cases with 2. For
        // the others the check on the top screen below does the work.
        EXPECT_TRUE(events.empty()) << "the block does not run";
        if (c.goIntoInt == 2) {
            EXPECT_NE(modal->view()->window(), nullptr) << "the login stays up";
            // Takes the stack down again, so that the root is free to present or push the login of
            // the next case.
            login->back();
            finishSlides();
        } else {
            EXPECT_EQ(top(), login) << "the login stays on top";
            stack->popToRootViewControllerAnimated(false);
            settleApp();
        }
    }
    EXPECT_EQ(plistAsJson("loginInfo.sav"), "{}") << "no account remembered";
}

TEST_F(LoginViewControllerTest, RegistrationAndResetOpenFromTheLinks) {
    ui::test::NotificationRecorder recorder({"hiddenTabBar"});
    auto login = pushLogin();
    ASSERT_TRUE(ui::test::tapText("忘记密码")) << ui::test::lastRefusal();
    settleApp();
    EXPECT_EQ(top()->className(), "ChoosePassViewController");
    stack->popViewControllerAnimated(false);
    settleApp();
    login->tenFastResgist();
    settleApp();
    EXPECT_EQ(top()->className(), "RegisterViewController");
    // The recorder runs from before the login is pushed, so 1 is the total for the login, the
    // reset screen and the registration together.
    EXPECT_EQ(recorder.count("hiddenTabBar"), 1u);
}

// A number pad has no return key, so the mobile field needs a key of its own to end editing. The
// password field has a normal keyboard and resigns on return.
TEST_F(LoginViewControllerTest, TheNumberPadGetsTheDoneKeyWhichResignsTheMobileField) {
    auto login = pushLogin();
    ASSERT_TRUE(ui::test::tapInto(login->textField0()));
    // Lets the keyboard finish sliding in before the key is looked up and tapped.
    ui::test::advance(ui::Keyboard::kAnimationDurationSeconds);
    auto key = CustomUITextField::doneKey();
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(ui::test::tap(*key)) << ui::test::lastRefusal();
    EXPECT_FALSE(login->textField0().isFirstResponder());
    settleApp();
    EXPECT_EQ(CustomUITextField::doneKey(), nullptr) << "taken off when editing ends";
    ASSERT_TRUE(ui::test::tapInto(login->textField1()));
    ui::test::advance(ui::Keyboard::kAnimationDurationSeconds);
    EXPECT_EQ(CustomUITextField::doneKey(), nullptr) << "not on the password's keyboard";
    EXPECT_TRUE(ui::test::pressReturn(login->textField1()));
    EXPECT_FALSE(login->textField1().isFirstResponder());
}

TEST_F(LoginViewControllerTest, AScreenPoppedWhileItsLoginIsHeldHearsNothing) {
    ui::test::NotificationRecorder recorder({"LOGIN"});
    // Set before the login starts, so the reply cannot arrive while the screen is still there.
    server.holdReplies(kLoginPath);
    auto login = pushLogin();
    // Valid credentials on purpose: the held reply is a success, so staying signed out at the end
    // cannot be put down to a refusal.
    login->textField0().setText(kLoginMember);
    login->textField1().setText(kMemberPassword);
    login->login();
    ui::test::settle();
    // Waits until the request has reached the server. Leaving earlier would test a login that was
    // never sent.
    EXPECT_TRUE(server.waitForRequests(kLoginPath, 1, 5));
    EXPECT_TRUE(support::spinMainUntil([] { return loadingAnimation::isLoadingAnimationShown(); }, 5))
        << "登录中...";
    login->back();
    ui::test::advance(1);
    // Gives up the test's own reference, which would otherwise keep the popped screen alive. The
    // reply is released only after this, when the screen has been left.
    login.reset();
    settleApp();
    EXPECT_EQ(top(), root);
    server.releaseReplies(kLoginPath);
    settleApp();
    // Neither a success nor a failure alert may appear, as the user has already moved away from
    // the login.
    EXPECT_TRUE(ui::test::alerts().empty());
    EXPECT_EQ(recorder.count("LOGIN"), 0u);
    EXPECT_FALSE(MyLirvoObject::sharedMyLirvoObject()->loginBool());
    EXPECT_EQ(top(), root);
}

} // namespace
} // namespace lirvo::testing
