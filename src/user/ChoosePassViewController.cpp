/*
 * Resets a password from a mobile number, the new password typed twice and a verification code.
 * yanZhengMa asks the service for the code and choosePass sends the reset; both replies arrive at
 * serviceChangeEnded, which passes them to codeEnded or resetEnded by the call they answer. The
 * code button has two looks, ready and waiting, and a repeating timer counts m_timerInt down
 * between them. What is said after a reply, and what happens next, comes from the outcome tables
 * kCodeOutcomes and kResetOutcomes.
 */
#include "user/ChoosePassViewController.h"

#include "core/Timer.h"
#include "core/ValueText.h"
#include "service/MyLirvoObject.h"
#include "service/MyLirvoService.h"
#include "shell/CustomUITextField.h"
#include "shell/LoadingAnimation.h"
#include "shell/ScreenFactory.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/SystemLook.h"
#include "ui/TableView.h"
#include "ui/TextInputTraits.h"

#include <cstdio>

namespace lirvo {

namespace {

using core::Value;

// The four rows built in viewDidLoad take 44 + 43 + 43 + 45 = 175 points of it.
constexpr double kPassTableHeight = 176; // points
constexpr double kFieldX = 10;           // points
constexpr double kFieldWidth = 290;      // points
constexpr double kCodeFieldWidth = 200;  // points

// For 59 the title is "59秒后" over "重新获取". In UTF-8 the fixed text takes 19 bytes, so even an
// eleven-character int and the terminator, 31 bytes in all, fit the buffer.
std::string countdownTitle(int seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%d秒后\n重新获取", seconds);
    return text;
}

} // namespace

std::shared_ptr<ChoosePassViewController> ChoosePassViewController::create() {
    return std::make_shared<ChoosePassViewController>();
}

void ChoosePassViewController::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues&) {
        return std::static_pointer_cast<ui::ViewController>(create());
    });
}

ChoosePassViewController::ChoosePassViewController() = default;

ChoosePassViewController::~ChoosePassViewController() {
    // The timer's callback holds the screen weakly, so the screen can go away in the middle of a
    // countdown; the timer is ended here rather than left ticking for nobody.
    stopTimer();
}

std::vector<std::shared_ptr<CustomUITextField>> ChoosePassViewController::fields() const {
    // The pointers are null until viewDidLoad has made the fields.
    return {m_textField0, m_textField1, m_textField2, m_textField3};
}

void ChoosePassViewController::viewDidLoad() {
    AccountFormViewController::viewDidLoad();
    buildPage("设置新密码", true);
    m_textField0 = makeField({kFieldX, 0, kFieldWidth, 44}, "请输入注册的手机号码");
    m_textField0->setKeyboardType(ui::KeyboardType::NumberPad);
    m_textField0->setTag(kNumberPadTag);
    const MyLirvoObject::Snapshot user = MyLirvoObject::sharedMyLirvoObject()->snapshot();
    // A signed-in user resets the password of the account in use: the number is filled in and
    // cannot be edited.
    if (user.loginBool) {
        m_textField0->setText(user.username);
        m_textField0->setUserInteractionEnabled(false);
    }
    m_textField1 = makeField({kFieldX, 0, kFieldWidth, 44}, "设置新密码");
    m_textField1->setSecureTextEntry(true);
    m_textField1->setReturnKeyType(ui::ReturnKeyType::Done);
    m_textField2 = makeField({kFieldX, 0, kFieldWidth, 44}, "确认新密码");
    m_textField2->setSecureTextEntry(true);
    m_textField2->setReturnKeyType(ui::ReturnKeyType::Done);
    m_textField3 = makeField({kFieldX, 0, kCodeFieldWidth, 44}, "请输入验证码");
    m_textField3->setReturnKeyType(ui::ReturnKeyType::Done);

    m_button0 = ui::Button::buttonWithType(ui::ButtonType::Custom);
    m_button0->setFrame({218, 0, 80, 43});
    m_button0->titleLabel().setFont(ui::Font::systemFontOfSize(14));
    m_button0->titleLabel().setTextAlignment(ui::TextAlignment::Center);
    // Zero lifts the line limit, which the two-line countdown title needs.
    m_button0->titleLabel().setNumberOfLines(0);
    m_button0->setTitleColor(ui::Color::whiteColor(), ui::controlState::kNormal);
    m_button0->addTarget(weak_from_this(), "yanZhengMa", actionOf(&ChoosePassViewController::yanZhengMa),
                         ui::controlEvent::kTouchUpInside);
    // Gives the new button its title and background, so it has to come after the button is made.
    restoreButton();

    buildTable(kPassTableHeight, {
                                     {44, "cell_top.png", "", {m_textField0}},
                                     {43, "cell_middle.png", "", {m_textField1}},
                                     {43, "cell_middle.png", "", {m_textField2}},
                                     {45, "cell_bottom.png", "", {m_textField3, m_button0}},
                                 });

    // Placed from the table's bottom edge, so buildTable must have run.
    makeImageButton({10, tableView()->frame().maxY() + 16 + ui::SystemLook::statusBarInset(), 300, 47},
                    "choose_new_300_47.png", "choosePass", actionOf(&ChoosePassViewController::choosePass));
}

// ===================================================================
// The code and its countdown

void ChoosePassViewController::yanZhengMa() {
    const std::string& mobile = m_textField0->text();
    // Only an empty number is stopped here; the length is checked in choosePass. The countdown
    // does not start with the tap but in codeEnded, once the outcome is known.
    if (mobile.empty()) {
        showAlert("手机号不能为空", false);
        return;
    }
    // The code request and the reset go through the same service, so each sets its own refusal
    // text just before it sends; otherwise the text of the other call could be shown.
    myLirvoService()->setFailureMessage(kCodeOutcomes.textOf(ChangeOutcome::Kind::kRefused));
    myLirvoService()->sendResetPasswordCode(Value::dictionary({{"mobile", Value(mobile)}}),
                                            std::static_pointer_cast<ChoosePassViewController>(formSelf()));
}

bool ChoosePassViewController::isCounting() const {
    return m_timerFire && m_timerFire->isValid();
}

// Can be called with no timer running. Dropping the pointer as well makes isCounting false from
// here on.
void ChoosePassViewController::stopTimer() {
    if (m_timerFire)
        m_timerFire->invalidate();
    m_timerFire.reset();
}

// Undoes everything showWaiting sets: background, title, title colour and touch. A property
// changed in one must be changed in the other.
void ChoosePassViewController::restoreButton() {
    m_button0->setBackgroundImage(ui::Image::imageNamed(kReadyBackground), ui::controlState::kNormal);
    m_button0->setTitle(std::string(kCodeTitle), ui::controlState::kNormal);
    m_button0->setTitleColor(ui::Color::whiteColor(), ui::controlState::kNormal);
    m_button0->setUserInteractionEnabled(true);
}

void ChoosePassViewController::showWaiting(const std::string& title) {
    m_button0->setBackgroundImage(ui::Image::imageNamed(kWaitingBackground), ui::controlState::kNormal);
    m_button0->setTitle(title, ui::controlState::kNormal);
    m_button0->setUserInteractionEnabled(false);
    m_button0->setTitleColor(ui::Color::blackColor(), ui::controlState::kNormal);
}

void ChoosePassViewController::timerFire() {
    // Counts down first, so zero is never shown: from 2, one tick shows 1 and the next restores
    // the button.
    --m_timerInt;
    if (m_timerInt > 0) {
        showWaiting(countdownTitle(m_timerInt));
        return;
    }
    // Put back to the full count so that the next countdown does not begin from zero.
    m_timerInt = kCountdownSeconds;
    stopTimer();
    restoreButton();
}

// ===================================================================
// Submitting

void ChoosePassViewController::choosePass() {
    // Whatever the checks say, the code button is usable again at once.
    stopTimer();
    m_timerInt = kCountdownSeconds;
    restoreButton();

    const std::string& mobile = m_textField0->text();
    const std::string& password = m_textField1->text();
    const std::string& again = m_textField2->text();
    const std::string& code = m_textField3->text();
    // The first problem found is the one told: the shared number and password checks, then an
    // empty code, then the length. A number of 11 characters passes the length test and one of 12
    // does not.
    const char* problem = mobileAndPasswordProblem(mobile, password, again);
    if (problem == nullptr && code.empty())
        problem = "验证码不能为空";
    else if (problem == nullptr && lengthOf(mobile) >= 12)
        problem = "您输入的手机号有误！";
    if (problem != nullptr) {
        showAlert(problem, false);
        return;
    }
    // After a reset that may have gone through, the user first says whether to send it again.
    if (!m_uncertainReset.allowsSending(std::dynamic_pointer_cast<ui::AlertViewDelegate>(formSelf())))
        return;
    myLirvoService()->setFailureMessage(kResetOutcomes.textOf(ChangeOutcome::Kind::kRefused));
    myLirvoService()->userResetPassword(Value::dictionary({{"mobile", Value(mobile)},
                                                           {"password", Value(password)},
                                                           {"repassword", Value(again)},
                                                           {"verifyCode", Value(code)}}),
                                        std::static_pointer_cast<ChoosePassViewController>(formSelf()));
}

// ===================================================================
// Replies

void ChoosePassViewController::serviceStarted(int /*handle*/) {
    loadingAnimation::startLoadingAnimation(*view());
}

void ChoosePassViewController::startCountdown() {
    // Without this a second start would leave two timers both lowering m_timerInt, and the count
    // would run too fast.
    stopTimer();
    // A strong pointer here would let the timer keep the screen alive, and the destructor that
    // stops the timer would not run.
    std::weak_ptr<ui::Responder> weak = weak_from_this();
    m_timerFire = core::Timer::scheduledRepeating(kTickSeconds, [weak](core::Timer&) {
        if (auto screen = std::dynamic_pointer_cast<ChoosePassViewController>(weak.lock()))
            screen->timerFire();
    });
    m_timerInt = kCountdownSeconds;
    // The first step is taken at once, so the button is disabled without waiting for a tick; the
    // first number shown is therefore one less than kCountdownSeconds.
    timerFire();
}

void ChoosePassViewController::serviceChangeEnded(int handle, const ChangeOutcome& outcome) {
    // Stopped before the handle is compared, so a reply that is then ignored still ends the
    // animation.
    loadingAnimation::stopLoadingAnimation(*view());
    // A reply whose handle is not the service's present one is dropped, and so is one for a call
    // other than the two below.
    if (handle != myLirvoService()->handle())
        return;
    if (static_cast<unsigned>(outcome.call) == MyLirvoService::kSendResetPasswordCode)
        codeEnded(outcome);
    else if (static_cast<unsigned>(outcome.call) == MyLirvoService::kUserResetPassword)
        resetEnded(outcome);
}

void ChoosePassViewController::codeEnded(const ChangeOutcome& outcome) {
    const std::string text = kCodeOutcomes.textFor(outcome);
    // A refusal with a zero isok does not enter this branch; it is handled by its table row like
    // the other outcomes.
    if (outcome.refused() && outcome.isok() != 0) {
        // The number may ask no more: the alert's button closes the screen.
        stopTimer();
        // No timer runs behind this title, so no tick brings the button back; within this screen
        // only choosePass would restore it.
        showWaiting(kRefusedTitle);
        showAlert(text, true);
        return;
    }
    // The table row, not the kind of outcome, decides whether to count down. The text is judged
    // separately, so a countdown can start with no alert when the text is empty.
    if (kCodeOutcomes.row(outcome.kind).then == OutcomeStep::kCountsDown)
        startCountdown();
    if (!text.empty())
        showAlert(text, false);
}

// The m_uncertainReset passed on here is the one choosePass asks before sending and the alert's
// answer is given to, so all three must keep using the same object.
void ChoosePassViewController::resetEnded(const ChangeOutcome& outcome) {
    // An unknown reset is said: as nothing, the user would reset again without knowing the
    // password may have changed.
    tellChange(kResetOutcomes, outcome, m_uncertainReset);
}

void ChoosePassViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    // Sending again goes through choosePass, so the fields are read afresh and all the checks run
    // once more.
    answerChangeAlert(alert, buttonIndex, m_uncertainReset, [this] { choosePass(); });
}

} // namespace lirvo
