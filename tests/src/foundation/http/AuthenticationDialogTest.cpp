/*
 * Drives the login dialog from end to end: a loopback server or proxy challenges a request, the
 * dialog slides in, and simulated touches and typing answer it. The fixture's ask() starts a
 * request, dialogWith() waits for the dialog and a given number of queued requests, answer() fills
 * in the form, and noDialogLeft() confirms that nothing reopens. Dialog and queue are static state
 * shared between tests, so they are reset before and after each one. Delegates record the
 * outcomes, which lets the tests count them as well as check their kind.
 */
#include "RequestTestSupport.h"

#include "foundation/http/AuthenticationDialog.h"
#include "support/TestHttpAuth.h"
#include "ui/Application.h"
#include "ui/Device.h"
#include "ui/Keyboard.h"
#include "ui/NavigationBar.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/ViewAnimation.h"
#include "ui/Window.h"
#include "uitest/Environment.h"
#include "uitest/Reach.h"
#include "uitest/TextInput.h"
#include "uitest/Touches.h"
#include "uitest/ViewTree.h"

#include <cmath>

namespace lirvo::testing {
namespace {

using support::TestHttpAuth;
using support::TestHttpReply;
using support::TestHttpRequest;

TestHttpReply welcome(const TestHttpRequest&) {
    return TestHttpReply::text("welcome");
}

// Compares whole texts, so "Password" is not found merely because "Password will be sent in the
// clear." is on the screen.
bool shows(const std::string& text) {
    std::vector<std::string> texts = ui::test::visibleTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The angle a view is turned by, in degrees.
double degreesOf(const ui::AffineTransform& transform) {
    // A rotation by t has a = cos t and b = sin t. A quarter turn with a = 0 and b = -1 gives -90,
    // and a half turn with a = -1 gives 180.
    return std::atan2(transform.b, transform.a) * 180 / 3.141592653589793;
}

// Used in failure messages; the brackets show where one visible text ends and the next begins.
std::string screenText() {
    std::string all;
    for (const std::string& text : ui::test::visibleTexts())
        all += "[" + text + "] ";
    return all;
}

// A phone with one window on the manual clock (the dialog slides in and
// out by it), the dialog answering the engine's questions, and the loopback
// server of RequestTest.
class AuthenticationDialogTest : public RequestTest {
protected:
    void SetUp() override {
        RequestTest::SetUp();
        ui::test::resetKit();
        window = std::make_shared<ui::Window>();
        window->makeKeyAndVisible();
        // Clears what an earlier test may have left in the static dialog state before the dialog
        // is registered again.
        AuthenticationDialog::resetForTesting();
        AuthenticationDialog::registerWithEngine();
    }
    void TearDown() override {
        RequestTest::TearDown();
        // The presenter is set on the class, not on a request, so it would outlive this fixture if
        // it were not emptied here.
        HTTPRequest::setAuthenticationDialogPresenter({});
        AuthenticationDialog::resetForTesting();
    }

    // A request that may show the dialog, started with its own delegate.
    std::shared_ptr<HTTPRequest> ask(const std::string& url,
                                     const std::shared_ptr<RecordingDelegate>& delegate) {
        // Both permissions are given before the start, so a server or a proxy challenge can open
        // the dialog. Some tests drop the returned pointer and still expect the request to finish.
        auto req = HTTPRequest::requestWithURL(url);
        req->setShouldPresentAuthenticationDialog(true);
        req->setShouldPresentProxyAuthenticationDialog(true);
        req->setDelegate(delegate);
        req->startAsynchronous();
        return req;
    }
    // Runs the loop until a dialog is on the screen (slid in) and `waiting`
    // requests wait for one.
    std::shared_ptr<AuthenticationDialog> dialogWith(std::size_t waiting = 0) {
        // Animations are finished on each pass because the manual clock does not move by itself
        // and the slide would otherwise stay unfinished. The count must match exactly and leaves
        // out the request whose dialog is open: with one open and two queued, `waiting` is 2.
        bool shown = support::spinMainUntil(
            [&] {
                ui::test::finishAnimations();
                auto dialog = AuthenticationDialog::currentDialog();
                return dialog && dialog->isVisible() &&
                       AuthenticationDialog::waitingRequestCount() == waiting;
            },
            5);
        // A timeout is recorded but does not stop the test, and the returned pointer may then be
        // null. Callers therefore assert on it before using it.
        EXPECT_TRUE(shown) << "waiting " << AuthenticationDialog::waitingRequestCount();
        return AuthenticationDialog::currentDialog();
    }
    // Types into the dialog's fields as a user does and taps a bar button.
    void answer(AuthenticationDialog& dialog, const std::string& user, const std::string& password,
                const std::string& button, std::optional<std::string> domain = std::nullopt) {
        // A failed ASSERT here leaves this helper but not the calling test, which goes on to its
        // own waits and checks.
        ASSERT_TRUE(dialog.usernameField());
        ASSERT_TRUE(ui::test::tapInto(*dialog.usernameField())) << ui::test::lastRefusal();
        ui::test::typeText(user);
        ASSERT_TRUE(ui::test::tapInto(*dialog.passwordField())) << ui::test::lastRefusal();
        ui::test::typeText(password);
        // Passed for the NTLM form, the one in these tests that has a domain field.
        if (domain) {
            ASSERT_TRUE(dialog.domainField());
            ASSERT_TRUE(ui::test::tapInto(*dialog.domainField())) << ui::test::lastRefusal();
            ui::test::typeText(*domain);
        }
        ASSERT_TRUE(ui::test::tapText(button)) << ui::test::lastRefusal() << " on " << screenText();
        // Lets the dialog finish sliding out, which it cannot do while the clock stands still.
        ui::test::finishAnimations();
    }
    // Runs the loop until the dialog has gone and none has come back.
    void noDialogLeft() {
        EXPECT_TRUE(support::spinMainUntil(
            [] {
                ui::test::finishAnimations();
                return !AuthenticationDialog::currentDialog();
            },
            5));
        // An empty screen may just be the gap between two dialogs, so the loop runs a little
        // longer to let a queued request bring up the next one before the checks.
        support::spinMainFor(0.1);
        EXPECT_FALSE(AuthenticationDialog::currentDialog());
        EXPECT_EQ(AuthenticationDialog::waitingRequestCount(), 0u);
    }

    // "/a" behind the "hotels" realm (ann, right), asked with the dialog allowed.
    std::shared_ptr<HTTPRequest> askHotelsRealm(const std::shared_ptr<RecordingDelegate>& delegate) {
        // The route has to exist before ask(), which starts the request at once.
        server.route("/a", hotelsRealm.protect(welcome));
        return ask(server.url("/a"), delegate);
    }

    support::ManualClock clock;
    std::shared_ptr<ui::Window> window;
    TestHttpAuth hotelsRealm{TestHttpAuth::Scheme::Basic, "hotels", "ann", "right"};
};

// Requests a and b share a realm and c has another. One answer must finish a and b together, while
// c keeps waiting for its own dialog.
TEST_F(AuthenticationDialogTest, TwoRequestsForOneRealmShareOneAnswerAndAnotherRealmGetsTheNextDialog) {
    TestHttpAuth hotels(TestHttpAuth::Scheme::Basic, "hotels", "ann", "right");
    TestHttpAuth staff(TestHttpAuth::Scheme::Basic, "staff", "bob", "pw");
    server.route("/a", hotels.protect(welcome));
    server.route("/b", hotels.protect(welcome));
    server.route("/c", staff.protect(welcome));

    auto a = std::make_shared<RecordingDelegate>();
    auto b = std::make_shared<RecordingDelegate>();
    auto c = std::make_shared<RecordingDelegate>();
    auto first = ask(server.url("/a"), a);
    // Waiting here makes sure the first request owns the open dialog before the other two are
    // started; otherwise any of the three could have been first.
    auto dialog = dialogWith(0);
    ASSERT_TRUE(dialog);
    auto second = ask(server.url("/b"), b);
    auto third = ask(server.url("/c"), c);
    // Both later requests are queued, whatever their realm. Sorting by realm shows only after the
    // answer.
    dialog = dialogWith(2);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->request(), first);
    EXPECT_EQ(dialog->type(), AuthenticationDialog::kServerType);

    // What the user sees: prompt, host, realm, the fields, the warning.
    for (const char* text : {"Login to this secure server.", "127.0.0.1", "hotels", "User", "Password",
                             "Password will be sent in the clear.", "Cancel", "Login"}) {
        EXPECT_TRUE(shows(text)) << text << " not in " << screenText();
    }
    EXPECT_FALSE(shows("Domain"));
    EXPECT_TRUE(dialog->usernameField()->isFirstResponder());
    EXPECT_TRUE(dialog->passwordField()->isSecureTextEntry());
    // Capitals or corrections added by the keyboard would change the user name before it is sent.
    EXPECT_EQ(dialog->usernameField()->autocapitalizationType(), ui::AutocapitalizationType::None);
    EXPECT_EQ(dialog->usernameField()->autocorrectionType(), ui::AutocorrectionType::No);
    EXPECT_EQ(a->outcomes() + b->outcomes() + c->outcomes(), 0);

    answer(*dialog, "ann", "right", "Login");
    ASSERT_TRUE(waitForOutcome(*a));
    ASSERT_TRUE(waitForOutcome(*b));
    EXPECT_TRUE(a->has("finished"));
    EXPECT_TRUE(b->has("finished"));
    EXPECT_EQ(first->username(), "ann");
    EXPECT_EQ(second->username(), "ann");
    // One challenge and one accepted answer for each of the two requests. A second try with wrong
    // or missing credentials would raise the first count above 2.
    EXPECT_EQ(hotels.challenges(), 2);
    EXPECT_EQ(hotels.accepted(), 2);
    EXPECT_EQ(c->outcomes(), 0);

    // The other realm has a dialog of its own once the first has gone.
    auto next = dialogWith(0);
    ASSERT_TRUE(next);
    // The test still holds the old dialog, so its address cannot have been reused and differing
    // pointers do mean a new object.
    EXPECT_NE(next, dialog);
    EXPECT_EQ(next->request(), third);
    EXPECT_TRUE(shows("staff")) << screenText();
    EXPECT_FALSE(shows("hotels")) << screenText();
    answer(*next, "bob", "pw", "Login");
    ASSERT_TRUE(waitForOutcome(*c));
    EXPECT_TRUE(c->has("finished"));
    EXPECT_EQ(staff.accepted(), 1);
    noDialogLeft();
    // Each delegate was seen to finish, so a total of three also rules out a second report to any
    // of them.
    EXPECT_EQ(a->outcomes() + b->outcomes() + c->outcomes(), 3);
}

TEST_F(AuthenticationDialogTest, CancelEndsEveryRequestItServesAndEmptyFieldsAreSentAsEmpty) {
    TestHttpAuth hotels(TestHttpAuth::Scheme::Basic, "hotels", "ann", "right");
    server.route("/a", hotels.protect(welcome));
    server.route("/b", hotels.protect(welcome));
    auto a = std::make_shared<RecordingDelegate>();
    auto b = std::make_shared<RecordingDelegate>();
    auto first = ask(server.url("/a"), a);
    ASSERT_TRUE(dialogWith(0));
    // Started once the first dialog is open, so it joins the queue and shares the realm of the
    // request being asked about.
    auto second = ask(server.url("/b"), b);
    auto dialog = dialogWith(1);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(ui::test::tapText("Cancel")) << ui::test::lastRefusal();
    ASSERT_TRUE(waitForOutcome(*a));
    ASSERT_TRUE(waitForOutcome(*b));
    // Code 3 is the error for a login cancelled in the dialog, and the queued request gets it too.
    // Cancelling the request itself gives code 4, as a later test shows.
    for (auto* delegate : {a.get(), b.get()}) {
        ASSERT_EQ(delegate->errors.size(), 1u);
        EXPECT_EQ(delegate->errors[0].code, 3);
    }
    noDialogLeft();
    EXPECT_EQ(hotels.accepted(), 0);

    // Login with nothing typed: empty texts are no credentials, so the
    // request sends nothing and asks again.
    auto c = std::make_shared<RecordingDelegate>();
    auto third = ask(server.url("/a"), c);
    dialog = dialogWith(0);
    ASSERT_TRUE(dialog);
    // Taken after the challenge has arrived, so any further request would come from the empty
    // login.
    const std::size_t sent = server.requests().size();
    ASSERT_TRUE(ui::test::tapText("Login")) << ui::test::lastRefusal();
    ui::test::finishAnimations();
    auto again = dialogWith(0);
    ASSERT_TRUE(again);
    // A new dialog object has to appear, not the first one left on the screen.
    EXPECT_NE(again, dialog);
    EXPECT_EQ(server.requests().size(), sent);
    EXPECT_EQ(third->username(), "");
    answer(*again, "ann", "right", "Login");
    ASSERT_TRUE(waitForOutcome(*c));
    EXPECT_TRUE(c->has("finished"));
    noDialogLeft();
}

TEST_F(AuthenticationDialogTest, TheFormFollowsTheKindOfChallenge) {
    // NTLM: a domain section, the domain goes with the answer, and the
    // password is not sent in the clear.
    {
        TestHttpAuth auth(TestHttpAuth::Scheme::NTLM, "", "user", "Password");
        auth.setDomain("DOMAIN");
        server.route("/ntlm", auth.protect(welcome));
        auto delegate = std::make_shared<RecordingDelegate>();
        auto req = ask(server.url("/ntlm"), delegate);
        auto dialog = dialogWith(0);
        ASSERT_TRUE(dialog);
        // The second section holds the domain, which the Digest form further down does without.
        EXPECT_EQ(dialog->tableView()->numberOfSections(), 2);
        EXPECT_TRUE(shows("Domain")) << screenText();
        EXPECT_TRUE(shows("Password will be sent securely.")) << screenText();
        answer(*dialog, "user", "Password", "Login", "DOMAIN");
        ASSERT_TRUE(waitForOutcome(*delegate));
        EXPECT_TRUE(delegate->has("finished"))
            << (delegate->errors.empty() ? "" : delegate->errors[0].message);
        EXPECT_EQ(req->domain(), "DOMAIN");
        noDialogLeft();
    }
    // Digest over plain http: one section, sent securely.
    {
        // Digest sends a hash made from the password, hence the "securely" text even without TLS.
        TestHttpAuth auth(TestHttpAuth::Scheme::DigestMD5, "vault", "ann", "right");
        server.route("/digest", auth.protect(welcome));
        auto delegate = std::make_shared<RecordingDelegate>();
        ask(server.url("/digest"), delegate);
        auto dialog = dialogWith(0);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->tableView()->numberOfSections(), 1);
        EXPECT_TRUE(shows("vault"));
        EXPECT_TRUE(shows("Password will be sent securely.")) << screenText();
        answer(*dialog, "ann", "right", "Login");
        ASSERT_TRUE(waitForOutcome(*delegate));
        EXPECT_TRUE(delegate->has("finished"));
        noDialogLeft();
    }
    // A proxy: its own prompt, the proxy's host as title, and the answer
    // goes to the proxy credentials.
    {
        support::TestHttpServer proxy;
        TestHttpAuth auth(TestHttpAuth::Scheme::Basic, "gateway", "pat", "pw", true);
        proxy.route("/via", auth.protect(welcome));
        auto delegate = std::make_shared<RecordingDelegate>();
        // The server is named localhost and the proxy 127.0.0.1. Both are the same machine, but
        // the different spellings let the checks below tell whose host the dialog displays.
        auto req = HTTPRequest::requestWithURL("http://localhost:" + std::to_string(server.port()) + "/via");
        req->setProxyHost("127.0.0.1");
        req->setProxyPort(proxy.port());
        // Does not use ask(), so only the proxy permission is set and the proxy has to be in place
        // before the start.
        req->setShouldPresentProxyAuthenticationDialog(true);
        req->setDelegate(delegate);
        req->startAsynchronous();
        auto dialog = dialogWith(0);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->type(), AuthenticationDialog::kProxyType);
        for (const char* text : {"Login to this secure proxy server.", "127.0.0.1", "gateway"}) {
            EXPECT_TRUE(shows(text)) << text << " not in " << screenText();
        }
        EXPECT_FALSE(shows("localhost"));
        answer(*dialog, "pat", "pw", "Login");
        ASSERT_TRUE(waitForOutcome(*delegate));
        EXPECT_TRUE(delegate->has("finished"))
            << (delegate->errors.empty() ? "" : delegate->errors[0].message);
        EXPECT_EQ(req->proxyUsername(), "pat");
        // The answer must fill the proxy credentials alone. The header checks below confirm the
        // same on the wire: Proxy-Authorization is present and Authorization is not.
        EXPECT_EQ(req->username(), "");
        ASSERT_TRUE(proxy.lastRequest());
        EXPECT_FALSE(proxy.lastRequest()->header("Authorization"));
        EXPECT_TRUE(proxy.lastRequest()->header("Proxy-Authorization"));
        noDialogLeft();
    }
}

TEST_F(AuthenticationDialogTest, TurningThePhoneDropsThePromptAndTheKeyboardMakesRoomBelowTheForm) {
    auto delegate = std::make_shared<RecordingDelegate>();
    askHotelsRealm(delegate);
    auto dialog = dialogWith(0);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->didEnableRotationNotifications());
    EXPECT_TRUE(ui::Device::currentDevice().isGeneratingDeviceOrientationNotifications());
    // The user name field has the focus as soon as the dialog opens, so the keyboard is up and the
    // table keeps its height free at the bottom.
    EXPECT_EQ(dialog->tableView()->contentInset().bottom, ui::Keyboard::shared().frame().height());
    // Kept for comparison: without the prompt the table moves up, and in portrait it must return
    // to exactly this position.
    const double tableTop = dialog->tableView()->frame().y();

    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::LandscapeLeft);
    ui::test::settle();
    EXPECT_FALSE(shows("Login to this secure server.")) << screenText();
    EXPECT_LT(dialog->tableView()->frame().y(), tableTop);
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::PortraitUpsideDown);
    ui::test::settle();
    EXPECT_TRUE(shows("Login to this secure server.")) << screenText();
    EXPECT_EQ(dialog->tableView()->frame().y(), tableTop);

    answer(*dialog, "ann", "right", "Login");
    ASSERT_TRUE(waitForOutcome(*delegate));
    noDialogLeft();
    // This pointer would keep the dialog alive, and the check below expects the notifications to
    // be off once the dialog is gone.
    dialog.reset();
    // The dialog turned the notifications on, and off again when it went.
    EXPECT_FALSE(ui::Device::currentDevice().isGeneratingDeviceOrientationNotifications());
}

TEST_F(AuthenticationDialogTest, OnATabletTheDialogIsAFormSheetInTheMiddleOfTheScreenAndStaysUpright) {
    ui::Device::currentDevice().setUserInterfaceIdiom(ui::UserInterfaceIdiom::Pad);
    ui::Screen::mainScreen().configure({768, 1024});
    // The window was created in SetUp, before the screen was given its tablet size, so its frame
    // has to be set again.
    window->setFrame(ui::Screen::mainScreen().bounds());
    auto delegate = std::make_shared<RecordingDelegate>();
    auto req = askHotelsRealm(delegate);
    auto dialog = dialogWith(0);
    ASSERT_TRUE(dialog);

    EXPECT_EQ(dialog->modalPresentationStyle(), ui::ModalPresentationStyle::FormSheet);
    // Centred on the 768 by 1024 screen: (768 - 540) / 2 = 114 and (1024 - 620) / 2 = 202.
    EXPECT_EQ(dialog->view()->frame(), (ui::Rect{114, 202, 540, 620}))
        << dialog->view()->frame().description();
    EXPECT_EQ(dialog->navigationBar()->frame().width(), 540);
    EXPECT_EQ(dialog->tableView()->frame().width(), 540);
    // Measured inside the sheet, whose height is 620, so the table reaches its lower edge.
    EXPECT_EQ(dialog->tableView()->frame().maxY(), 620);
    EXPECT_EQ(dialog->usernameField()->frame().width(), 540 - 2 * AuthenticationDialog::kFieldInset);
    EXPECT_EQ(dialog->tableView()->rectForHeaderInSection(0).height(),
              AuthenticationDialog::kTabletHeaderHeight);
    EXPECT_TRUE(shows("Login to this secure server.")) << screenText();

    // A tablet's dialog follows no turn of the device.
    EXPECT_FALSE(dialog->didEnableRotationNotifications());
    // Status bar and device are both turned, so neither could be the reason that the sheet stays
    // upright. The one-second advance is longer than the 0.3 s a phone's dialog takes to turn.
    ui::Application::shared().setStatusBarOrientation(ui::DeviceOrientation::LandscapeRight);
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::LandscapeRight);
    ui::test::advance(1);
    EXPECT_TRUE(dialog->view()->transform().isIdentity());
    EXPECT_EQ(dialog->view()->frame(), (ui::Rect{114, 202, 540, 620}));

    // The user types into the sheet and logs in.
    answer(*dialog, "ann", "right", "Login");
    ASSERT_TRUE(waitForOutcome(*delegate));
    EXPECT_TRUE(delegate->has("finished"));
    EXPECT_EQ(req->username(), "ann");
    noDialogLeft();
}

TEST_F(AuthenticationDialogTest, OnAPhoneTheDialogTurnsWithTheStatusBar) {
    auto delegate = std::make_shared<RecordingDelegate>();
    askHotelsRealm(delegate);
    auto dialog = dialogWith(0);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->modalPresentationStyle(), ui::ModalPresentationStyle::FullScreen);
    EXPECT_EQ(dialog->view()->frame(), (ui::Rect{0, 0, 320, 480}));

    // The short screen's application frame is (0, 20, 320, 460): the
    // landscape orientations lay the dialog out 460 wide, and every turn
    // ends in that frame.
    struct Case {
        ui::DeviceOrientation statusBar;
        ui::DeviceOrientation device;
        double degrees;
        ui::Size size; // the view's own size
        bool prompt;
    };
    // The order matters: each case starts from the angle the previous one left, and the angles 0,
    // -90, 90, 180, 0, -90 differ at every step. Two equal neighbours would leave the transform
    // unchanged, and the search for its animation would find nothing.
    const Case cases[] = {
        {ui::DeviceOrientation::LandscapeRight,
         ui::DeviceOrientation::LandscapeRight,
         -90,
         {460, 320},
         false},
        {ui::DeviceOrientation::LandscapeLeft, ui::DeviceOrientation::LandscapeLeft, 90, {460, 320}, false},
        {ui::DeviceOrientation::PortraitUpsideDown,
         ui::DeviceOrientation::PortraitUpsideDown,
         180,
         {320, 460},
         true},
        {ui::DeviceOrientation::Portrait, ui::DeviceOrientation::Portrait, 0, {320, 460}, true},
        // Face up: the status bar stays as it was.
        {ui::DeviceOrientation::LandscapeRight, ui::DeviceOrientation::FaceUp, -90, {460, 320}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("status bar " + std::to_string(static_cast<int>(c.statusBar)));
        // Comes before the device turn, because the angle is taken from the status bar. In the
        // last case the device reports face up, and the dialog still has to end at -90.
        ui::Application::shared().setStatusBarOrientation(c.statusBar);
        // Without this the search below could find the transform change of an earlier case.
        ui::ViewAnimation::clearLog();
        ui::Device::currentDevice().setOrientation(c.device);
        ui::test::settle();

        // The turn takes 0.3 s.
        const ui::View* view = dialog->view().get();
        auto turn = std::find_if(ui::ViewAnimation::log().begin(), ui::ViewAnimation::log().end(),
                                 [&](const ui::AnimationRecord& r) { return r.changed(view, "transform"); });
        ASSERT_NE(turn, ui::ViewAnimation::log().end());
        EXPECT_DOUBLE_EQ(turn->duration, AuthenticationDialog::kRotationDurationSeconds);
        // The value is optional and is read in the next line, so a missing animation has to stop
        // the test here.
        ASSERT_TRUE(ui::test::secondsUntilNextAnimationEnd());
        EXPECT_NEAR(*ui::test::secondsUntilNextAnimationEnd(), 0.3, 1e-6);
        // Advancing by exactly the duration has to end the turn, with no other animation still
        // running.
        ui::test::advance(0.3);
        EXPECT_FALSE(ui::test::secondsUntilNextAnimationEnd());

        EXPECT_NEAR(degreesOf(dialog->view()->transform()), c.degrees, 1e-9);
        // The bounds are the view's size before turning and the frame is the box it covers
        // afterwards: 460 by 320 turned a quarter covers 320 by 460. That is why the frame checks
        // below are the same for all cases while the size differs.
        EXPECT_EQ(dialog->view()->bounds().size, c.size) << dialog->view()->bounds().size.description();
        const ui::Rect frame = dialog->view()->frame();
        EXPECT_NEAR(frame.x(), 0, 1e-9);
        EXPECT_NEAR(frame.y(), 20, 1e-9);
        EXPECT_NEAR(frame.width(), 320, 1e-9);
        EXPECT_NEAR(frame.height(), 460, 1e-9);
        // The form is laid out across the turned view.
        EXPECT_EQ(dialog->navigationBar()->frame().width(), c.size.width);
        EXPECT_EQ(dialog->tableView()->frame().width(), c.size.width);
        EXPECT_EQ(dialog->tableView()->frame().maxY(), c.size.height);
        EXPECT_EQ(dialog->usernameField()->frame().width(),
                  c.size.width - 2 * AuthenticationDialog::kFieldInset);
        // (Upside down the prompt lies under the keyboard, which does not turn.)
        EXPECT_EQ(dialog->navigationBar()->topItem()->prompt(),
                  c.prompt ? "Login to this secure server." : "");
    }

    // Still answerable once turned.
    answer(*dialog, "ann", "right", "Login");
    ASSERT_TRUE(waitForOutcome(*delegate));
    EXPECT_TRUE(delegate->has("finished"));
    noDialogLeft();
}

// Goes through three ways a request can drop out: cancelled with its dialog open, destroyed in the
// queue, and destroyed with its dialog open. In each one the dialog must still close normally.
TEST_F(AuthenticationDialogTest, ARequestCancelledOrGoneWhileItsDialogIsOpenTakesNoAnswer) {
    TestHttpAuth hotels(TestHttpAuth::Scheme::Basic, "hotels", "ann", "right");
    server.route("/a", hotels.protect(welcome));
    server.route("/b", hotels.protect(welcome));

    // Cancelled while its own dialog is open: Login sets nothing on it and
    // sends nothing.
    auto a = std::make_shared<RecordingDelegate>();
    auto first = ask(server.url("/a"), a);
    auto dialog = dialogWith(0);
    ASSERT_TRUE(dialog);
    // The delegate is still attached, so it hears of the cancellation at once with code 4, while
    // the dialog stays open for the answer below.
    first->cancel();
    ASSERT_TRUE(waitForOutcome(*a));
    ASSERT_EQ(a->errors.size(), 1u);
    EXPECT_EQ(a->errors[0].code, 4);
    const std::size_t sent = server.requests().size();
    answer(*dialog, "ann", "right", "Login");
    noDialogLeft();
    // Gives a request sent by mistake time to reach the server before the counts are compared.
    support::spinMainFor(0.1);
    EXPECT_EQ(first->username(), "");
    EXPECT_EQ(server.requests().size(), sent);
    EXPECT_EQ(a->outcomes(), 1);

    // Destroyed while it waits behind another dialog: it never gets one,
    // and Cancel on the dialog on the screen reaches only its own request.
    auto b = std::make_shared<RecordingDelegate>();
    auto gone = std::make_shared<RecordingDelegate>();
    auto second = ask(server.url("/b"), b);
    ASSERT_TRUE(dialogWith(0));
    // Same realm as the request on the screen, so the Cancel below would have ended this one too
    // if it were still queued.
    auto doomed = ask(server.url("/a"), gone);
    dialog = dialogWith(1);
    ASSERT_TRUE(dialog);
    std::weak_ptr<HTTPRequest> weakDoomed = doomed;
    doomed->clearDelegatesAndCancel();
    doomed.reset();
    // Resetting the pointer drops just the test's own reference. The loop runs until the last
    // owner lets go, so that Cancel really meets a destroyed request.
    ASSERT_TRUE(support::spinMainUntil([&] { return weakDoomed.expired(); }, 5));
    ASSERT_TRUE(ui::test::tapText("Cancel")) << ui::test::lastRefusal();
    ASSERT_TRUE(waitForOutcome(*b));
    ASSERT_EQ(b->errors.size(), 1u);
    EXPECT_EQ(b->errors[0].code, 3);
    noDialogLeft();
    // The delegate was detached before the cancellation, so it must hear neither of that nor of
    // the Cancel button.
    EXPECT_EQ(gone->outcomes(), 0);

    // Destroyed while its own dialog is open: the buttons still close the
    // dialog and touch nothing.
    auto c = std::make_shared<RecordingDelegate>();
    auto third = ask(server.url("/a"), c);
    dialog = dialogWith(0);
    ASSERT_TRUE(dialog);
    std::weak_ptr<HTTPRequest> weakThird = third;
    third->clearDelegatesAndCancel();
    third.reset();
    ASSERT_TRUE(support::spinMainUntil([&] { return weakThird.expired(); }, 5));
    // The request expired while its dialog was open, so the dialog does not keep it alive and
    // request() has to come back null.
    EXPECT_FALSE(dialog->request());
    const std::size_t before = server.requests().size();
    // Fills in and submits the form with no request behind it; the dialog has to close without
    // sending anything.
    answer(*dialog, "ann", "right", "Login");
    noDialogLeft();
    EXPECT_EQ(server.requests().size(), before);
    EXPECT_EQ(c->outcomes(), 0);
}

} // namespace
} // namespace lirvo::testing
